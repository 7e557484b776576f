/* The organisation's parameters that the framework, the main window, the
   administration forms, the online backup, the planning settings and the
   invoicing settings read. The program holds no default of its own: every key
   is delivered here, so that the settings form shows it and an administrator
   can change it. A key that is already there keeps its value (an upgraded
   database keeps the settings its administrators made and the backup its
   sequence number); only a missing value, label or comment is filled.
   db/schema/PARAMETERS.md lists every delivered key.
   Below them, the numbering of new reference rows (REF_SP), which several
   administrators may add to one category at the same time. */

SET SQL DIALECT 3;

SET TERM ^ ;

EXECUTE BLOCK AS
  DECLARE PROCEDURE SEED_PARAM (P_ID VARCHAR(50), P_VALUE VARCHAR(1000), P_NOM VARCHAR(100), P_COMMENT VARCHAR(500))
  AS
  BEGIN
    UPDATE OR INSERT INTO APP_PARAM (ID_PARAM, VALUE_PARAM, NOM_PARAM, COMMENT_PARAM)
    VALUES (:P_ID,
            COALESCE((SELECT VALUE_PARAM FROM APP_PARAM WHERE ID_PARAM = :P_ID), :P_VALUE),
            COALESCE((SELECT NOM_PARAM FROM APP_PARAM WHERE ID_PARAM = :P_ID), :P_NOM),
            COALESCE((SELECT COMMENT_PARAM FROM APP_PARAM WHERE ID_PARAM = :P_ID), :P_COMMENT))
    MATCHING (ID_PARAM);
  END
BEGIN
  /* network and mail */
  EXECUTE PROCEDURE SEED_PARAM ('ETH_PROXY_HOST', '', 'Proxy internet',
    'Adresse du proxy de connexion à internet (vide : connexion directe).');
  EXECUTE PROCEDURE SEED_PARAM ('ETH_ALERT_MAIL', 'NON', 'Alertes par mail',
    'OUI : les alertes sont aussi transmises par mail, par le serveur SMTP ci-dessous.');
  EXECUTE PROCEDURE SEED_PARAM ('ETH_SMTP_HOST', '', 'Serveur SMTP',
    'Adresse du serveur SMTP des alertes et des envois d''états par mail.');
  EXECUTE PROCEDURE SEED_PARAM ('ETH_SMTP_PORT', '25', 'Port SMTP',
    'Port du serveur SMTP (25 par défaut).');
  EXECUTE PROCEDURE SEED_PARAM ('ETH_SMTP_USER', '', 'Utilisateur SMTP',
    'Compte du serveur SMTP (vide : envoi sans authentification) ; une adresse mail est aussi l''expéditeur.');
  EXECUTE PROCEDURE SEED_PARAM ('ETH_SMTP_PASS', '', 'Mot de passe SMTP',
    'Mot de passe du compte SMTP.');
  EXECUTE PROCEDURE SEED_PARAM ('ETH_SMTP_TLS', 'NON', 'SMTP chiffré',
    'OUI : la connexion au serveur SMTP est chiffrée (STARTTLS).');

  /* performance and start-up */
  EXECUTE PROCEDURE SEED_PARAM ('ENV_CITRIX', 'NON', 'Environnement CITRIX / TSE',
    'OUI : le logiciel est utilisé sur un serveur d''applications (CITRIX, TSE).');
  EXECUTE PROCEDURE SEED_PARAM ('OPT_ENREG_REG', 'NON', 'Enregistrement sur le poste',
    'OUI : le logiciel enregistre ses types de fichiers sur le poste à chaque démarrage.');
  EXECUTE PROCEDURE SEED_PARAM ('OPT_RECH_FRAPPE', 'NON', 'Recherche à la frappe',
    'OUI : les listes recherchent au cours de la frappe, après le temps de latence.');
  EXECUTE PROCEDURE SEED_PARAM ('OPT_TIME_FRAPPE', '600', 'Latence de la recherche (ms)',
    'Temps de latence de la recherche à la frappe, en millisecondes.');
  EXECUTE PROCEDURE SEED_PARAM ('OPT_REFRESH_LISTE', 'NON', 'Rafraichissement des listes',
    'OUI : la liste d''origine est relue à la fermeture d''une fiche.');
  EXECUTE PROCEDURE SEED_PARAM ('OPT_MAJ_AUTO', 'NON', 'Mises à jour automatiques',
    'OUI : le logiciel recherche ses mises à jour au démarrage.');
  EXECUTE PROCEDURE SEED_PARAM ('OPT_TASK_ICON_ALERT', 'OUI', 'Alertes dans la zone de notification',
    'NON : une nouvelle alerte ne s''annonce pas dans la zone de notification du poste.');
  EXECUTE PROCEDURE SEED_PARAM ('SQL_PAN_VISIBLE', 'OUI', 'Panneau SQL des requêtes',
    'OUI : le panneau SQL des fenêtres de requêtes est affiché.');

  /* telephony */
  EXECUTE PROCEDURE SEED_PARAM ('TEL_IP_ACTIF', 'NON', 'Téléphonie IP',
    'OUI : les appels de la téléphonie IP ouvrent la fiche de l''appelant.');
  EXECUTE PROCEDURE SEED_PARAM ('TEL_IP_REGISTRE', 'NON', 'Téléphonie IP sur le poste',
    'OUI : la téléphonie IP est enregistrée sur le poste au démarrage.');

  /* directory login */
  EXECUTE PROCEDURE SEED_PARAM ('USE_LDAP', 'NON', 'Connexion par l''annuaire',
    'OUI : les utilisateurs se connectent avec leur compte de l''annuaire LDAP.');
  EXECUTE PROCEDURE SEED_PARAM ('GROUP_LDAP', '', 'Groupe de l''annuaire',
    'Groupe de l''annuaire dont les membres peuvent se connecter.');
  EXECUTE PROCEDURE SEED_PARAM ('SLV_LDAP', '', 'Serveur de l''annuaire',
    'Adresse du serveur LDAP.');
  EXECUTE PROCEDURE SEED_PARAM ('UID_SUPER_LDAP', '', 'Superviseur de l''annuaire',
    'Identifiant du superviseur dans l''annuaire.');

  /* online backup */
  EXECUTE PROCEDURE SEED_PARAM ('BACKUP_ACCEPT', 'NON', 'Conditions de la sauvegarde acceptées',
    'OUI quand les conditions du service de sauvegarde en ligne ont été acceptées.');
  EXECUTE PROCEDURE SEED_PARAM ('BACKUP_AUTO', '0', 'Sauvegarde hebdomadaire',
    'Numéro de l''utilisateur à qui la sauvegarde hebdomadaire est proposée (0 : aucun).');
  EXECUTE PROCEDURE SEED_PARAM ('BACKUP_DATE', '', 'Dernière sauvegarde',
    'Date de la dernière sauvegarde en ligne réussie (vide : jamais).');
  EXECUTE PROCEDURE SEED_PARAM ('BACKUP_SEQUENCE', '1', 'Numéro de la prochaine sauvegarde',
    'Numéro que reçoit la prochaine sauvegarde envoyée au service.');

  /* planning */
  EXECUTE PROCEDURE SEED_PARAM ('PLAN_AM_DEBUT', '08:30', 'Heure matinée début', 'Début de la matinée (hh:mm).');
  EXECUTE PROCEDURE SEED_PARAM ('PLAN_AM_FIN', '12:00', 'Heure matinée fin', 'Fin de la matinée (hh:mm).');
  EXECUTE PROCEDURE SEED_PARAM ('PLAN_PM_DEBUT', '13:30', 'Heure après midi début', 'Début de l''après-midi (hh:mm).');
  EXECUTE PROCEDURE SEED_PARAM ('PLAN_PM_FIN', '17:30', 'Heure après midi fin', 'Fin de l''après-midi (hh:mm).');
  EXECUTE PROCEDURE SEED_PARAM ('PLAN_ACT_DEFAULT', '920001', 'Type d''élément par défaut',
    'Numéro du type d''élément que reçoit un nouvel élément du planning (920001 : rendez-vous).');
  EXECUTE PROCEDURE SEED_PARAM ('PLAN_LABEL_PRGI', 'PRG I', 'Dénomination PRG I',
    'Nom des programmes de niveau I.');
  EXECUTE PROCEDURE SEED_PARAM ('PLAN_LABEL_PRGII', 'PRG II', 'Dénomination PRG II',
    'Nom des programmes de niveau II.');
  EXECUTE PROCEDURE SEED_PARAM ('BLOQUE_FRAIS', 'NON', 'Coefficients de frais bloqués',
    'OUI : les coefficients de frais des agents ne peuvent plus être modifiés.');
  EXECUTE PROCEDURE SEED_PARAM ('PLAN_DATE_LOCK', '01.01.2000', 'Verrouillage du planning',
    'Le planning est verrouillé jusqu''à cette date incluse (01.01.2000 : rien n''est verrouillé en pratique).');

  /* invoicing */
  EXECUTE PROCEDURE SEED_PARAM ('FAC_DECIM_LIGNE', '2', 'Décimales des lignes',
    'Nombre de décimales d''arrondi des montants HT par ligne.');
  EXECUTE PROCEDURE SEED_PARAM ('FAC_DECIM_TOTAL', '2', 'Décimales des totaux',
    'Nombre de décimales d''arrondi des remises et des totaux.');
  EXECUTE PROCEDURE SEED_PARAM ('FAC_DELAIS_REGL', '30', 'Délai de règlement (jours)',
    'Jours entre la date d''émission et la date d''échéance.');
  EXECUTE PROCEDURE SEED_PARAM ('FAC_DELAIS_RELANCE', '0', 'Première relance (jours)',
    'Jours entre la date d''émission et la première relance (0 : pas de relance).');
END^

/* The last number handed out in each category of reference rows, so that two
   administrators adding rows to one category at the same time never get the
   same number. */
CREATE TABLE REF_SP_NUMERO (
  NUM_CAT     INTEGER NOT NULL,
  DERNIER_NUM INTEGER NOT NULL,
  CONSTRAINT PK_REF_SP_NUMERO PRIMARY KEY (NUM_CAT)
)^

/* The next number of a category: after the last one handed out, the highest
   committed row and the highest the caller's list holds (P_LOADED); the
   category's thousand for its first row (233000 for category 233). The
   reservation is committed at once, whatever the caller does next: a number
   is handed out once. Called in a read-committed transaction that waits, so
   that a second caller waits for the first one's reservation and reads it. */
CREATE PROCEDURE P_REF_SP_NEW_NUM (
  P_NUM_CAT INTEGER,
  P_LOADED  INTEGER)
RETURNS (
  O_NUM_REF_SP INTEGER)
AS
DECLARE LAST_NUM INTEGER;
BEGIN
  IN AUTONOMOUS TRANSACTION DO
  BEGIN
    IF (NOT EXISTS (SELECT 1 FROM REF_SP_NUMERO WHERE NUM_CAT = :P_NUM_CAT)) THEN
    BEGIN
      INSERT INTO REF_SP_NUMERO (NUM_CAT, DERNIER_NUM) VALUES (:P_NUM_CAT, 0);
      WHEN SQLCODE -803 DO
        LAST_NUM = NULL; /* made by another caller meanwhile */
    END
    /* The row is taken first: a second caller waits here. */
    UPDATE REF_SP_NUMERO SET DERNIER_NUM = DERNIER_NUM WHERE NUM_CAT = :P_NUM_CAT;
    SELECT DERNIER_NUM FROM REF_SP_NUMERO WHERE NUM_CAT = :P_NUM_CAT INTO :LAST_NUM;
    LAST_NUM = MAXVALUE(COALESCE(LAST_NUM, 0),
                        COALESCE((SELECT MAX(NUM_REF_SP) FROM REF_SP WHERE NUM_CAT_REF_SP = :P_NUM_CAT), 0),
                        COALESCE(P_LOADED, 0));
    O_NUM_REF_SP = IIF(LAST_NUM = 0, P_NUM_CAT * 1000, LAST_NUM + 1);
    UPDATE REF_SP_NUMERO SET DERNIER_NUM = :O_NUM_REF_SP WHERE NUM_CAT = :P_NUM_CAT;
  END
  SUSPEND;
END^

SET TERM ; ^

GRANT SELECT, INSERT, UPDATE ON REF_SP_NUMERO TO PROCEDURE P_REF_SP_NEW_NUM;
GRANT SELECT ON REF_SP TO PROCEDURE P_REF_SP_NEW_NUM;
GRANT EXECUTE ON PROCEDURE P_REF_SP_NEW_NUM TO ROLE USERRUO;

COMMIT;

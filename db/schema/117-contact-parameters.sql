/* The organisation's parameters of the contacts, the mail and the stored
   documents: the validation of new individuals, the rich-text editor's
   default font and the FTP storage of the documents. A key that is already
   there keeps its value; only a missing value, label or comment is filled.
   db/schema/PARAMETERS.md lists every delivered key. */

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
  EXECUTE PROCEDURE SEED_PARAM ('VALIDATION_INDIV', 'NON', 'Validation des individus',
    'OUI : la création d''individus est soumise à validation.');

  /* the rich-text editor of letters and follow-up comments */
  EXECUTE PROCEDURE SEED_PARAM ('FONT_NAME', 'Arial', 'Police de l''éditeur',
    'Police par défaut de l''éditeur de texte RTF.');
  EXECUTE PROCEDURE SEED_PARAM ('FONT_SIZE', '10', 'Taille de police de l''éditeur',
    'Taille de police par défaut de l''éditeur de texte RTF (nombre entier).');

  /* stored documents */
  EXECUTE PROCEDURE SEED_PARAM ('FTP_ACTIF', 'NON', 'Stockage par ftp',
    'OUI : les documents sont stockés sur le serveur ftp ci-dessous au lieu du dossier des ressources.');
  EXECUTE PROCEDURE SEED_PARAM ('FTP_HOST', '', 'Serveur ftp', 'Adresse du serveur ftp des documents.');
  EXECUTE PROCEDURE SEED_PARAM ('FTP_BASE', '', 'Chemin ftp', 'Chemin de base des documents sur le serveur ftp.');
  EXECUTE PROCEDURE SEED_PARAM ('FTP_USER', '', 'Utilisateur ftp', 'Compte du serveur ftp.');
  EXECUTE PROCEDURE SEED_PARAM ('FTP_PASS', '', 'Mot de passe ftp', 'Mot de passe du compte ftp.');
END^

SET TERM ; ^

COMMIT;

/* The mailing lists of the demonstration: the root seen by the supervisors,
   the advisers and the secretariat, a folder, a static list of a few
   contacts and a dynamic list selecting every main address. The elements
   below the root get its rights from the schema's trigger. */

INSERT INTO GEN_PUB_DROIT (NUM_PUB_PDR, NUM_GRP_PDR) VALUES (1, 1);
INSERT INTO GEN_PUB_DROIT (NUM_PUB_PDR, NUM_GRP_PDR) VALUES (1, 3);
INSERT INTO GEN_PUB_DROIT (NUM_PUB_PDR, NUM_GRP_PDR) VALUES (1, 4);

INSERT INTO GEN_PUB_CAT (NUM_PUB, MASTER_PUB, LIBELLE_PUB, ICON_PUB, CONSEILLER_MOD_PUB, CAT_ADR_PUB)
  VALUES (2, 1, 'Réunions techniques', 0, 'Administrateur Tamro', -1);
INSERT INTO GEN_PUB_CAT (NUM_PUB, MASTER_PUB, LIBELLE_PUB, ICON_PUB, CONSEILLER_MOD_PUB, CAT_ADR_PUB, COMMENTAIRE_PUB)
  VALUES (3, 2, 'Invités réunion céréales', 2, 'Administrateur Tamro', -1, 'Liste figée des invités de la réunion de printemps.');
INSERT INTO GEN_PUB_CAT (NUM_PUB, MASTER_PUB, LIBELLE_PUB, ICON_PUB, CONSEILLER_MOD_PUB, CAT_ADR_PUB, CODE_SQL_PUB, COMMENTAIRE_PUB)
  VALUES (4, 1, 'Tous les contacts', 4, 'Administrateur Tamro', -1,
    'SELECT DISTINCT SOCIETE_ADR,NUM_ADR,ADRESSE1_ADR,ADRESSE2_ADR,ADRESSE3_ADR,ADRESSE4_ADR,ADRESSE5_ADR,ADRESSE6_ADR,MAIL_ADR,NUM_TEL_ADR,NUM_FAX_ADR,NUM_PORT_ADR,ADRESSE_POSTAL_ADR'
    || ASCII_CHAR(13) || ASCII_CHAR(10) || 'FROM P_V_GEN_ADRESSE(:pcat_adr) PVGA',
    'Liste dynamique : toutes les adresses principales.');

INSERT INTO GEN_PUB_DETAIL (NUM_PUB_PDET, NUM_ADR_PDET, SEQ_ADR_PDET, EST_SOCIETE_PDET)
  SELECT 3, NUM_INDIV, 0, EST_SOC_INDIV FROM GEN_INDIV WHERE SEQ_INDIV = 0 AND NUM_INDIV BETWEEN 1 AND 6;

SET GENERATOR INC_NUM_PUB_CAT TO 4;

COMMIT;

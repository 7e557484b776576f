/* Documents of the demonstration: two filed with a dossier, one with a
   contact, so that the documents index opens with rows of both kinds. */

INSERT INTO GEN_SUIVI_DOC (NUM_DOC, NUM_SUIVI_DOC, LIBELLE_DOC, EXT_DOC, DATE_DOC, OBS_DOC)
  VALUES (101, 2, 'Plan d''entreprise', '.pdf', TIMESTAMP '2025-01-10 09:30:00', 'Version remise à la banque');
INSERT INTO GEN_SUIVI_DOC (NUM_DOC, NUM_SUIVI_DOC, LIBELLE_DOC, EXT_DOC, DATE_DOC, OBS_DOC)
  VALUES (102, 4, 'Bilan de campagne', '.xlsx', TIMESTAMP '2024-10-08 14:00:00', NULL);
INSERT INTO GEN_SUIVI_DOC (NUM_DOC, NUM_INDIV_DOC, LIBELLE_DOC, EXT_DOC, DATE_DOC, OBS_DOC)
  VALUES (103, 22, 'Courrier de la chambre', '.docx', TIMESTAMP '2024-06-03 11:15:00', NULL);
SET GENERATOR INC_NUM_DOC TO 103;

COMMIT;

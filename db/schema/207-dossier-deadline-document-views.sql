/* The deadline list's other two tabs and the documents index. A deadline is
   coming while it is not done and falls due after today, past once done; the
   reached ones (not done, due today or earlier) and all of them have their
   views already, which the alerts and the home page read. */

SET SQL DIALECT 3;

CREATE VIEW V_GEN_SUIV_ECH_VENIR AS
SELECT * FROM V_GEN_SUIV_ECH_ALL WHERE COALESCE(REALISE_ECH, 0) <> 1 AND DATE_ECH > CURRENT_DATE;

CREATE VIEW V_GEN_SUIV_ECH_PASSE AS
SELECT * FROM V_GEN_SUIV_ECH_ALL WHERE REALISE_ECH = 1;

/* Every document of a dossier or of a contact, with the contact it concerns
   (a dossier's document names the dossier's contact). LINK_DOC says which
   window opens it: 2 the dossier, 1 the contact card. A request's documents
   are listed with their request, not here. */
CREATE VIEW V_GEN_SUIVI_CONS_DOC (NUM_DOC, EXT_DOC, LIBELLE_DOC, DATE_DOC, OBS_DOC, NUM_SUIVI_DOC, LIB_ACT_DOC,
    NUM_INDIV_DOC, NOM_INDIV_DOC, LIB_LINK_DOC, LINK_DOC, EST_SOC_INDIV_DOC)
AS
SELECT D.NUM_DOC, D.EXT_DOC, D.LIBELLE_DOC, D.DATE_DOC, D.OBS_DOC, D.NUM_SUIVI_DOC, A.LIBELLE_REF_SP,
  I.NUM_INDIV,
  CAST(IIF(I.EST_SOC_INDIV = 1, I.RAISON_INDIV,
           TRIM(COALESCE(I.NOM_INDIV, '') || COALESCE(' ' || I.PNOM_INDIV, ''))) AS VARCHAR(81)),
  CAST(IIF(D.NUM_SUIVI_DOC IS NOT NULL, 'Suivi', 'Individu') AS CHAR(14)),
  IIF(D.NUM_SUIVI_DOC IS NOT NULL, 2, 1),
  I.EST_SOC_INDIV
FROM GEN_SUIVI_DOC D
LEFT JOIN GEN_SUIVI_INDIV S ON S.NUM_SUIV = D.NUM_SUIVI_DOC
LEFT JOIN REF_SP A ON A.NUM_REF_SP = S.NUM_ACT_SUIV
LEFT JOIN GEN_INDIV I ON I.NUM_INDIV = COALESCE(S.NUM_INDIV_SUIV, D.NUM_INDIV_DOC)
  AND I.SEQ_INDIV = IIF(S.NUM_SUIV IS NOT NULL, COALESCE(S.SEQ_INDIV_SUIV, 0), 0)
WHERE D.NUM_SUIVI_DOC IS NOT NULL OR D.NUM_INDIV_DOC IS NOT NULL;

GRANT SELECT ON V_GEN_SUIV_ECH_VENIR TO ROLE USERRUO;
GRANT SELECT ON V_GEN_SUIV_ECH_PASSE TO ROLE USERRUO;
GRANT SELECT ON V_GEN_SUIVI_CONS_DOC TO ROLE USERRUO;

COMMIT;

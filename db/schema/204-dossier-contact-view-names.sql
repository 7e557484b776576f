/* A name of 50 characters with a first name of 30 makes 81 with the blank
   between them, as does an adviser's: the follow-ups' name columns of 80 held
   them no longer, and the one follow-up made every dossier list that reads
   these views fail. The columns keep their size; a longer name is shown cut. */

ALTER VIEW V_GEN_SUIV_ALL (NUM_SUIV, NUM_ADM_SUIV, DATE_DEB_SUIV, DATE_FIN_SUIV, NUM_CONS_SUIV, NOM_CONS_SUIV,
    NUM_ACT_SUIV, LIB_ACT_SUIV, NUM_INDIV_SUIV, SEQ_INDIV_SUIV, NOM_INDIV_SUIV)
AS
SELECT S.NUM_SUIV, S.NUM_ADM_SUIV, S.DATE_DEB_SUIV, S.DATE_FIN_SUIV, S.NUM_CONS_SUIV,
  CAST(LEFT(TRIM(COALESCE(C.NOM_CONS, '') || COALESCE(' ' || C.PNOM_CONS, '')), 80) AS VARCHAR(80)),
  S.NUM_ACT_SUIV, A.LIBELLE_REF_SP, S.NUM_INDIV_SUIV, S.SEQ_INDIV_SUIV,
  CAST(LEFT(IIF(I.EST_SOC_INDIV = 1, I.RAISON_INDIV,
                TRIM(COALESCE(I.NOM_INDIV, '') || COALESCE(' ' || I.PNOM_INDIV, ''))), 80) AS VARCHAR(80))
FROM GEN_SUIVI_INDIV S
LEFT JOIN GEN_CONSEILLER C ON C.NUM_CONS = S.NUM_CONS_SUIV
LEFT JOIN REF_SP A ON A.NUM_REF_SP = S.NUM_ACT_SUIV
LEFT JOIN GEN_INDIV I ON I.NUM_INDIV = S.NUM_INDIV_SUIV AND I.SEQ_INDIV = S.SEQ_INDIV_SUIV;

COMMIT;

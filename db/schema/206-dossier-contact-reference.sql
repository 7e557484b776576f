/* A follow-up names the contact version it was made with: that contact can
   no longer be deleted while the follow-up exists (before, the follow-up
   stayed behind with no name in every dossier list).

   A database where such a contact was already deleted keeps its follow-ups:
   the missing version comes back as an archived contact named "Fiche
   supprimée", so that the follow-ups show what happened and the key can be
   laid on. */

SET SQL DIALECT 3;

INSERT INTO GEN_INDIV (NUM_INDIV, SEQ_INDIV, EST_SOC_INDIV, NOM_INDIV, ARCHIVE_INDIV, A_VALID_INDIV)
SELECT DISTINCT S.NUM_INDIV_SUIV, S.SEQ_INDIV_SUIV, 0, 'Fiche supprimée', 1, 0
FROM GEN_SUIVI_INDIV S
WHERE NOT EXISTS (SELECT 1 FROM GEN_INDIV I
                  WHERE I.NUM_INDIV = S.NUM_INDIV_SUIV AND I.SEQ_INDIV = S.SEQ_INDIV_SUIV);

COMMIT;

ALTER TABLE GEN_SUIVI_INDIV ADD CONSTRAINT FK_GEN_SUIVI_INDIV_INDIV
  FOREIGN KEY (NUM_INDIV_SUIV, SEQ_INDIV_SUIV) REFERENCES GEN_INDIV (NUM_INDIV, SEQ_INDIV);

COMMIT;

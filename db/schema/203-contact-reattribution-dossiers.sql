/* The dossiers' part of a contact's reattribution (run by
   P_GEN_REATTRIB_INDIV, which checks the caller's right): the follow-ups
   of the live contact go to the target; those made with a history copy keep
   showing the contact as it was and stay where they are. */

SET TERM ^ ;

CREATE PROCEDURE P_REATTRIB_INDIV_DOSSIERS (PNUM_INDIV_FROM INTEGER, PNUM_INDIV_TO INTEGER)
AS
BEGIN
  UPDATE GEN_SUIVI_INDIV SET NUM_INDIV_SUIV = :PNUM_INDIV_TO
  WHERE NUM_INDIV_SUIV = :PNUM_INDIV_FROM AND SEQ_INDIV_SUIV = 0;
END^

SET TERM ; ^

GRANT SELECT, UPDATE ON GEN_SUIVI_INDIV TO PROCEDURE P_REATTRIB_INDIV_DOSSIERS;
GRANT EXECUTE ON PROCEDURE P_REATTRIB_INDIV_DOSSIERS TO PROCEDURE P_GEN_REATTRIB_INDIV;

COMMIT;

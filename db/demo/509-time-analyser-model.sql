/* A model of the time analyser: the two advisers of the advisory team and
   their field work (farm visits and team meetings), so that loading it in
   the analyser restricts the dashboards to them. */

INSERT INTO STAT_TPS_REF_MOD (NUM_MOD, LIBELLE_MOD)
  VALUES (NEXT VALUE FOR INC_NUM_MOD_STAT_TPS_REF, 'Équipe conseil : visites et réunions');

INSERT INTO STAT_TPS_REF_MOD_DET (NUM_MOD_DET, NUM_TPS_DET, NUM_TYP_DET)
  SELECT M.NUM_MOD, C.NUM_CONS, 'CONS'
  FROM STAT_TPS_REF_MOD M JOIN GEN_CONSEILLER C ON C.NUM_CONS IN (2, 3)
  WHERE M.LIBELLE_MOD = 'Équipe conseil : visites et réunions';

INSERT INTO STAT_TPS_REF_MOD_DET (NUM_MOD_DET, NUM_TPS_DET, NUM_TYP_DET)
  SELECT M.NUM_MOD, R.NUM_REF_SP, 'TYPE'
  FROM STAT_TPS_REF_MOD M JOIN REF_SP R ON R.NUM_REF_SP IN (920001, 920003)
  WHERE M.LIBELLE_MOD = 'Équipe conseil : visites et réunions';

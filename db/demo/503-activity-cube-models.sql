/* Saved analyses of the demonstration: a domain with an axis over the
   follow-ups, a cube definition for a contact axis and for the
   follow-up axis, so that the analysis menu lists models, and a common
   layout of the planning time domain for the activity cube's layout list. */

INSERT INTO STAT_CUBE_DOM (NUM_DOM, LIBELLE_DOM, ORDER_DOM)
  VALUES (NEXT VALUE FOR INC_NUM_CUBE_DOM, 'Suivis', 2);

INSERT INTO STAT_CUBE_AXE (NUM_AXE, LIBELLE_AXE, ORDER_AXE, NUM_DOM_AXE, SQL_AXE)
  SELECT NEXT VALUE FOR INC_NUM_CUBE_AXE, 'Suivis par type', 1, D.NUM_DOM,
    'SELECT T.LIBELLE_REF_SP AS TYPE_SUIVI, S.NUM_ADM_SUIV AS NUMERO, S.DATE_DEB_SUIV AS DEBUT,
  S.DATE_FIN_SUIV AS FIN, TRIM(COALESCE(C.NOM_CONS, '''') || '' '' || COALESCE(C.PNOM_CONS, '''')) AS CONSEILLER
FROM GEN_SUIVI_INDIV S
LEFT JOIN REF_SP T ON T.NUM_REF_SP = S.NUM_ACT_SUIV
LEFT JOIN GEN_CONSEILLER C ON C.NUM_CONS = S.NUM_CONS_SUIV'
  FROM STAT_CUBE_DOM D WHERE D.LIBELLE_DOM = 'Suivis';

INSERT INTO STAT_CUBE_DEF (NUM_CUBE_DEF, NUM_CUBE_AXE_DEF, LIB_CUBE_DEF, SCHEMA_CUBE_DEF)
  SELECT NEXT VALUE FOR INC_NUM_CUBE_DEF, A.NUM_AXE, 'Contacts par commune et nature',
    '{"format":"cube-layout","version":1,"rows":["COMMUNE"],"columns":["NATURE"],"measures":[{"field":"NOM","aggregate":"count"}],"filters":{},"totals":{"rows":true,"columns":true},"subtotals":{"rows":true,"columns":true},"sort":{"rows":{"by":"label","measure":0,"descending":false},"columns":{"by":"label","measure":0,"descending":false}},"collapsed":{"rows":[],"columns":[]},"grid":{},"chart":{}}'
  FROM STAT_CUBE_AXE A WHERE A.LIBELLE_AXE = 'Contacts par commune';

INSERT INTO STAT_CUBE_DEF (NUM_CUBE_DEF, NUM_CUBE_AXE_DEF, LIB_CUBE_DEF, SCHEMA_CUBE_DEF)
  SELECT NEXT VALUE FOR INC_NUM_CUBE_DEF, A.NUM_AXE, 'Suivis par conseiller',
    '{"format":"cube-layout","version":1,"rows":["CONSEILLER"],"columns":["TYPE_SUIVI"],"measures":[{"field":"NUMERO","aggregate":"count"}],"filters":{},"totals":{"rows":true,"columns":true},"subtotals":{"rows":true,"columns":true},"sort":{"rows":{"by":"label","measure":0,"descending":false},"columns":{"by":"label","measure":0,"descending":false}},"collapsed":{"rows":[],"columns":[]},"grid":{},"chart":{}}'
  FROM STAT_CUBE_AXE A WHERE A.LIBELLE_AXE = 'Suivis par type';

INSERT INTO STAT_CUBE_SCHEMA (NUM_CUBE, ID_DOM_CUBE, LIBELLE_CUBE, NIVEAU_CUBE, SCHEMA_CUBE)
  VALUES (NEXT VALUE FOR INC_NUM_CUBE, 'ACT_TPS', 'Temps par agent et action', 1,
    '{"format":"cube-layout","version":1,"rows":["FULL_NOM_CONS_TPS"],"columns":["LIB_ACTION_PLAN_TPS"],"measures":[{"field":"TEMPS_TPS","aggregate":"sum"}],"filters":{},"totals":{"rows":true,"columns":true},"subtotals":{"rows":true,"columns":true},"sort":{"rows":{"by":"label","measure":0,"descending":false},"columns":{"by":"label","measure":0,"descending":false}},"collapsed":{"rows":[],"columns":[]},"grid":{},"chart":{"marks":false}}');

COMMIT;

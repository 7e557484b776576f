/* The planning rows the time analyser and its dashboard reports read: those
   whose start day lies in the shared period (STAT_DATE row 1), kept by each
   category of STAT_TPS_REF that has rows. An empty category restricts
   nothing: 1 advisers, 2 the dossier item the time was booked on, 3 action
   types, 4 individuals, 5 the programme items (either of the two a row may
   carry). The period is compared on the timestamp itself, from the first
   day's midnight to the day after the last, so that a start late on the last
   day still counts and the comparison can use the start's index. A period
   with an empty bound selects nothing. */

SET SQL DIALECT 3;

CREATE VIEW V_GEN_PLAN_STAT_TPS AS
SELECT S.*
FROM V_GEN_PLAN_STAT S
JOIN STAT_DATE D ON D.NUM_DATE = 1
WHERE S.DATE_TIME_DEB_PLAN_TPS >= CAST(D.DEB_DATE AS TIMESTAMP)
  AND S.DATE_TIME_DEB_PLAN_TPS < CAST(DATEADD(1 DAY TO D.FIN_DATE) AS TIMESTAMP)
  AND (NOT EXISTS (SELECT 1 FROM STAT_TPS_REF R WHERE R.NUM_CAT_TPS_REF = 1)
       OR EXISTS (SELECT 1 FROM STAT_TPS_REF R WHERE R.NUM_CAT_TPS_REF = 1 AND R.NUM_TPS_REF = S.NUM_CONS_TPS))
  AND (NOT EXISTS (SELECT 1 FROM STAT_TPS_REF R WHERE R.NUM_CAT_TPS_REF = 2)
       OR EXISTS (SELECT 1 FROM STAT_TPS_REF R WHERE R.NUM_CAT_TPS_REF = 2
                  AND R.NUM_TPS_REF = S.NUM_REEL_TPS_PLAN_TPS))
  AND (NOT EXISTS (SELECT 1 FROM STAT_TPS_REF R WHERE R.NUM_CAT_TPS_REF = 3)
       OR EXISTS (SELECT 1 FROM STAT_TPS_REF R WHERE R.NUM_CAT_TPS_REF = 3 AND R.NUM_TPS_REF = S.NUM_ACTION_PLAN_TPS))
  AND (NOT EXISTS (SELECT 1 FROM STAT_TPS_REF R WHERE R.NUM_CAT_TPS_REF = 4)
       OR EXISTS (SELECT 1 FROM STAT_TPS_REF R WHERE R.NUM_CAT_TPS_REF = 4 AND R.NUM_TPS_REF = S.NUM_INDIV_PLAN_TPS))
  AND (NOT EXISTS (SELECT 1 FROM STAT_TPS_REF R WHERE R.NUM_CAT_TPS_REF = 5)
       OR EXISTS (SELECT 1 FROM STAT_TPS_REF R WHERE R.NUM_CAT_TPS_REF = 5
                  AND (R.NUM_TPS_REF = S.NUM_REEL_PRG_PLAN_TSP OR R.NUM_TPS_REF = S.NUM_REEL_PRG2_PLAN_TPS)));

GRANT SELECT ON V_GEN_PLAN_STAT_TPS TO ROLE USERRUO;

COMMIT;

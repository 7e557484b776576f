/* The time analyser's selection: one row per chosen adviser, individual or
   action type, by category (4: individuals); an empty category restricts
   nothing. The query assistant adds individuals to category 4. */

SET SQL DIALECT 3;

CREATE TABLE STAT_TPS_REF (
  NUM_CAT_TPS_REF INTEGER NOT NULL,
  NUM_TPS_REF     INTEGER NOT NULL,
  CONSTRAINT PK_STAT_TPS_REF PRIMARY KEY (NUM_CAT_TPS_REF, NUM_TPS_REF)
);

GRANT SELECT, INSERT, UPDATE, DELETE ON STAT_TPS_REF TO ROLE USERRUO;

COMMIT;

/* Shared services of the main application: the settings of each follow-up
   type, whose codes are read with the types the user may see (the follow-up
   menus and the shared follow-up types query). */

SET SQL DIALECT 3;

/* The settings of a follow-up type (REF_SP category 900), at most one row
   per type: the pages its window shows, its departmental, regional and
   national codes (name parts of its attribute views; empty: the type number
   is used), a description and the labels of its ten comment fields. A type
   without a row has empty codes. */
CREATE TABLE REF_SUIVI (
  NUM_ACT_SUIV      INTEGER NOT NULL,
  ONG_DONNEE        SMALLINT DEFAULT 1,
  ONG_DOSSIER       SMALLINT DEFAULT 1,
  ONG_COMMISSION    SMALLINT DEFAULT 0,
  ONG_COMMENTAIRE   SMALLINT DEFAULT 1,
  ONG_ECHEANCE      SMALLINT DEFAULT 1,
  ONG_DOCUMENT      SMALLINT DEFAULT 1,
  CODE_REG_SUIV     VARCHAR(15),
  CODE_NAT_SUIV     VARCHAR(15),
  CODE_DEP_SUIV     VARCHAR(15),
  OBS_SUIV          VARCHAR(500),
  LIB_COMM_1_SUIV VARCHAR(50),
  LIB_COMM_2_SUIV VARCHAR(50),
  LIB_COMM_3_SUIV VARCHAR(50),
  LIB_COMM_4_SUIV VARCHAR(50),
  LIB_COMM_5_SUIV VARCHAR(50),
  LIB_COMM_6_SUIV VARCHAR(50),
  LIB_COMM_7_SUIV VARCHAR(50),
  LIB_COMM_8_SUIV VARCHAR(50),
  LIB_COMM_9_SUIV VARCHAR(50),
  LIB_COMM_10_SUIV VARCHAR(50),
  CONSTRAINT PK_REF_SUIVI PRIMARY KEY (NUM_ACT_SUIV),
  CONSTRAINT FK_REF_SUIVI_REF_SP FOREIGN KEY (NUM_ACT_SUIV)
    REFERENCES REF_SP (NUM_REF_SP) ON DELETE CASCADE
);

GRANT SELECT, INSERT, UPDATE, DELETE ON REF_SUIVI TO ROLE USERRUO;

COMMIT;

/* Shared services of the main application: the regional, national and
   departmental codes of each follow-up type, read with the types the user
   may see (the follow-up menus and the shared follow-up types query). */

SET SQL DIALECT 3;

/* One row per follow-up type (REF_SP category 900) that carries codes; a
   type without a row simply has none. */
CREATE TABLE REF_SUIVI (
  NUM_ACT_SUIV  INTEGER NOT NULL,
  CODE_REG_SUIV VARCHAR(20),
  CODE_NAT_SUIV VARCHAR(20),
  CODE_DEP_SUIV VARCHAR(20),
  CONSTRAINT PK_REF_SUIVI PRIMARY KEY (NUM_ACT_SUIV),
  CONSTRAINT FK_REF_SUIVI_REF_SP FOREIGN KEY (NUM_ACT_SUIV)
    REFERENCES REF_SP (NUM_REF_SP) ON DELETE CASCADE
);

GRANT SELECT, INSERT, UPDATE, DELETE ON REF_SUIVI TO ROLE USERRUO;

COMMIT;

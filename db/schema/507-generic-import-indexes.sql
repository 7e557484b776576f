/* The duplicate search of the generic import runs once per imported row over
   the whole contacts table: an individual by name, first name and birth date,
   a company by its upper-cased name; the follow-ups find their contact by the
   import identifier, which every opening of the wizard also clears. */

CREATE INDEX IX_GEN_INDIV_NOM_PNOM_NAISS ON GEN_INDIV (NOM_INDIV, PNOM_INDIV, DAT_NAISS_INDIV);
CREATE INDEX IX_GEN_INDIV_NOM_UPPER ON GEN_INDIV COMPUTED BY (UPPER(NOM_INDIV));
CREATE INDEX IX_GEN_INDIV_ID_IMPORT ON GEN_INDIV (ID_IMPORT_INDIV);

COMMIT;

/* The view the HILDA export reads its dossiers from. Its real definition is
   the maker's and comes with the national dictionary: the export window
   downloads it and replaces this one at its first opening. Until then the
   view gives the columns the export uses by name, typed, and no row, so the
   window opens on a database where the dossier tables are still empty or
   absent. */

SET SQL DIALECT 3;

CREATE VIEW V_EXPORT_HILDA_JA (NUM_DOSSIER_JA, VERSION_EXPORT, NUM_DJA, NOM_INDIV, DATE_REFERENCE_DOSSIER, DATE_CDOA)
AS SELECT CAST(NULL AS INTEGER), CAST(NULL AS VARCHAR(10)), CAST(NULL AS VARCHAR(20)), CAST(NULL AS VARCHAR(50)),
  CAST(NULL AS DATE), CAST(NULL AS DATE)
FROM RDB$DATABASE
WHERE 1 = 0;

GRANT SELECT ON V_EXPORT_HILDA_JA TO ROLE PELMOR;
GRANT SELECT ON V_EXPORT_HILDA_JA TO PUBLIC;
GRANT SELECT ON V_EXPORT_HILDA_JA TO USER USERPUBLIC;
GRANT SELECT ON V_EXPORT_HILDA_JA TO ROLE USERRUO;

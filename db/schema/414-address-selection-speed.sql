/* The addresses a mailing list selects from, read in one pass. A dynamic
   list over the whole file reads every live contact, and the earlier form
   looked each contact up again per row: once for its address of the
   category, once for its commune and once more, with the address again,
   inside P_ADRESSE_POSTAL for the postal lines. Here the address of the
   category and the commune come with the contact in the same statement, and
   the postal lines are written from what has been read, as P_ADRESSE_POSTAL
   writes them: the addressee (or the contact's name), each part of the
   address not blank, then the postal code and commune, one per line.

   The rows and columns stay those of the earlier form: one row per live
   contact (archived ones left out); PCAT_ADR -1 (or no category) is the main
   address; a contact without an address of the category keeps its main
   address, postal lines included. */

SET SQL DIALECT 3;

SET TERM ^ ;

CREATE OR ALTER PROCEDURE P_V_GEN_ADRESSE (PCAT_ADR INTEGER = -1)
RETURNS (
  SOCIETE_ADR           INTEGER,
  NUM_ADR               INTEGER,
  SEQ_ADR               INTEGER,
  NOM_ADR               VARCHAR(80),
  ADRESSE1_ADR          VARCHAR(140),
  ADRESSE2_ADR          VARCHAR(50),
  ADRESSE3_ADR          VARCHAR(50),
  ADRESSE4_ADR          VARCHAR(50),
  ADRESSE5_ADR          VARCHAR(50),
  ADRESSE6_ADR          VARCHAR(60),
  MAIL_ADR              VARCHAR(320),
  NUM_TEL_ADR           VARCHAR(25),
  NUM_FAX_ADR           VARCHAR(25),
  NUM_PORT_ADR          VARCHAR(25),
  ADRESSE_POSTAL_ADR    VARCHAR(255),
  NUM_INSEE_COMMUNE_ADR VARCHAR(5))
AS
DECLARE VARIABLE CRLF CHAR(2);
DECLARE VARIABLE LINES VARCHAR(600);
DECLARE VARIABLE CATEGORY INTEGER;
BEGIN
  CRLF = ASCII_CHAR(13) || ASCII_CHAR(10);
  /* The join on the category finds nothing for the main address, so that
     every column below falls back on the contact's own. */
  CATEGORY = IIF(PCAT_ADR IS NOT NULL AND PCAT_ADR <> -1, PCAT_ADR, NULL);
  FOR SELECT I.EST_SOC_INDIV, I.NUM_INDIV, I.SEQ_INDIV,
        CAST(LEFT(IIF(I.EST_SOC_INDIV = 1, I.RAISON_INDIV,
                      TRIM(COALESCE(I.NOM_INDIV, '') || COALESCE(' ' || I.PNOM_INDIV, ''))), 80) AS VARCHAR(80)),
        /* The addressee entered on the address of the category, else the
           contact's name. */
        IIF(A.NUM_INDIV_ADR IS NOT NULL AND TRIM(COALESCE(A.IDENTITE_DEST_ADR, '')) <> '', A.IDENTITE_DEST_ADR,
            LEFT(IIF(I.EST_SOC_INDIV = 1, I.RAISON_INDIV,
                     COALESCE(T.LIBELLE_REF_SP || ' ', '') || COALESCE(NULLIF(I.PNOM_INDIV, '') || ' ', '')
                     || COALESCE(I.NOM_INDIV, '')), 140)),
        /* An address of the category replaces the main one part by part,
           empty parts included. */
        IIF(A.NUM_INDIV_ADR IS NULL, I.IDENTIFICATION_ADR_INDIV, A.IDENTIFICATION_ADR),
        IIF(A.NUM_INDIV_ADR IS NULL, I.CPLT_IDENT_ADR_INDIV, A.CPLT_IDENT_ADR),
        IIF(A.NUM_INDIV_ADR IS NULL, I.RUE_INDIV, A.NUM_ET_RUE_ADR),
        IIF(A.NUM_INDIV_ADR IS NULL, I.LIEU_DIT_INDIV, A.CPLT_RUE_ADR),
        TRIM(COALESCE(IIF(A.NUM_INDIV_ADR IS NULL, I.COD_POS_INDIV, A.COD_POS_ADR), '') || ' '
             || COALESCE(C.LIBELLE_COM, '')),
        I.MAIL_INDIV, I.NUM_TEL_INDIV, I.NUM_FAX_INDIV, I.NUM_PORT_INDIV,
        IIF(A.NUM_INDIV_ADR IS NULL, I.NUM_INSEE_COMMUNE_INDIV, A.NUM_INSEE_COMMUNE_ADR)
      FROM GEN_INDIV I
      /* Only a person's name line carries a title; the conditions on the
         kind of contact and on the category spare the lookups that would
         find nothing of use. */
      LEFT JOIN REF_SP T ON I.EST_SOC_INDIV IS DISTINCT FROM 1 AND T.NUM_REF_SP = I.NUM_TITRE_INDIV
      LEFT JOIN GEN_INDIV_ADRESSE A
        ON :CATEGORY IS NOT NULL AND A.NUM_CAT_ADR = :CATEGORY AND A.NUM_INDIV_ADR = I.NUM_INDIV
          AND A.SEQ_INDIV_ADR = I.SEQ_INDIV
      LEFT JOIN REF_COMMUNE C
        ON C.NUM_INSEE_COM = IIF(A.NUM_INDIV_ADR IS NULL, I.NUM_INSEE_COMMUNE_INDIV, A.NUM_INSEE_COMMUNE_ADR)
      WHERE I.SEQ_INDIV = 0 AND COALESCE(I.ARCHIVE_INDIV, 0) = 0
      INTO :SOCIETE_ADR, :NUM_ADR, :SEQ_ADR, :NOM_ADR, :ADRESSE1_ADR, :ADRESSE2_ADR, :ADRESSE3_ADR,
           :ADRESSE4_ADR, :ADRESSE5_ADR, :ADRESSE6_ADR, :MAIL_ADR, :NUM_TEL_ADR, :NUM_FAX_ADR, :NUM_PORT_ADR,
           :NUM_INSEE_COMMUNE_ADR
  DO
  BEGIN
    LINES = TRIM(COALESCE(ADRESSE1_ADR, ''));
    IF (TRIM(COALESCE(ADRESSE2_ADR, '')) <> '') THEN LINES = LINES || CRLF || TRIM(ADRESSE2_ADR);
    IF (TRIM(COALESCE(ADRESSE3_ADR, '')) <> '') THEN LINES = LINES || CRLF || TRIM(ADRESSE3_ADR);
    IF (TRIM(COALESCE(ADRESSE4_ADR, '')) <> '') THEN LINES = LINES || CRLF || TRIM(ADRESSE4_ADR);
    IF (TRIM(COALESCE(ADRESSE5_ADR, '')) <> '') THEN LINES = LINES || CRLF || TRIM(ADRESSE5_ADR);
    IF (ADRESSE6_ADR <> '') THEN LINES = LINES || CRLF || ADRESSE6_ADR;
    IF (LINES STARTING WITH CRLF) THEN
      LINES = SUBSTRING(LINES FROM 3);
    ADRESSE_POSTAL_ADR = SUBSTRING(LINES FROM 1 FOR 255);
    SUSPEND;
  END
END^

SET TERM ; ^

COMMIT;

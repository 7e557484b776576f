/* The directory login. A database named by the parameter SLV_LDAP holds the
   directory settings (APP_LDAP, first row) and, in V_GEN_CONSEILLER, each
   adviser's directory identity: UID_CONS, the groups GROUPS_CONS (entries
   separated by ";", "," or line breaks, an entry being a name or a
   distinguished name whose CN= value is the group) and the distinguished name
   DN_CONS the bind uses. TYPE_LDAP 0 is an LDAP directory bound with DN_CONS;
   any other value a Windows domain bound with UID_CONS. */

CREATE TABLE APP_LDAP (
  TYPE_LDAP INTEGER DEFAULT 0 NOT NULL,
  HOST_LDAP VARCHAR(255)
);

ALTER TABLE GEN_CONSEILLER ADD GROUPS_CONS VARCHAR(2000);
ALTER TABLE GEN_CONSEILLER ADD DN_CONS VARCHAR(500);

COMMIT;

/* The view takes the new columns (C.* is expanded when it is created). */
CREATE OR ALTER VIEW V_GEN_CONSEILLER AS
SELECT C.*,
       CAST(C.NOM_CONS || ' ' || C.PNOM_CONS AS VARCHAR(81)) AS FULL_NOM_CONS,
       A.NOM_ANT AS LIB_ANTENNE_CONS
FROM GEN_CONSEILLER C
LEFT JOIN APP_ENTREPRISE_ANTENNE A ON A.NUM_ANT = C.NUM_ANTENNE_CONS;

GRANT SELECT ON APP_LDAP TO ROLE USERRUO;

COMMIT;

/* The communes, by INSEE number. The organisation's branch sites name their
   commune by it (APP_ENTREPRISE_ANTENNE.NUM_INSEE_COMMUNE_ANT) and show its
   name. The contact addresses' postal-code views add their own columns. */

CREATE TABLE REF_COMMUNE (
  NUM_INSEE_COM VARCHAR(5) NOT NULL,
  LIBELLE_COM   VARCHAR(50),
  CONSTRAINT PK_REF_COMMUNE PRIMARY KEY (NUM_INSEE_COM)
);

GRANT SELECT ON REF_COMMUNE TO ROLE USERRUO;

COMMIT;

/* The home page's sales chart and the documents list read one type's
   documents over a period of issue dates: one index serves both. */

CREATE INDEX IDX_FAC_COMMANDE_TYPE_EMI ON FAC_COMMANDE (TYPE_COM, DATE_EMI_COM);

COMMIT;

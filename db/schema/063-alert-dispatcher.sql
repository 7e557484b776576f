/* The users' alerts, whatever area raises them. Each area that raises alerts
   ships a selectable procedure named P_ALERT_ followed by its domain code,
   taking the user number and returning the thirteen alert columns below; the
   dispatcher finds them by name, so that no area's file ever rewrites it and
   new and upgraded databases keep the same body.
   The alerts of the users whose alerts are passed on to the user
   (LIA_CONS_ECH: user 2's alerts go to user 1 too) come with his own.
   A domain procedure that fails gives no rows and leaves the others': its
   name goes to the session context variable ALERT_DOMAINS_FAILED, which the
   application reads after the pass to log the fault. */

SET TERM ^ ;

CREATE PROCEDURE P_VIEW_APP_MSG_ALERT_EC (NUM_CONS INTEGER)
RETURNS (
  DATE_SHOW_ALERT            DATE,
  DATE_ECHEANCE_ALERT        DATE,
  FULL_NOM_CONS_ORIGIN_ALERT VARCHAR(80),
  FULL_NOM_CONS_ALERT        VARCHAR(80),
  FULL_NOM_INDIV_ALERT       VARCHAR(150),
  MESSAGE_ALERT              VARCHAR(500),
  ORIGIN_DOMAINE_ALERT       VARCHAR(10),
  NUM_ALERT                  INTEGER,
  FULL_HTML_MESSAGE_ALERT    VARCHAR(2000),
  ORIGIN_NUM_ALERT           INTEGER,
  ORIGIN_NUM_FICHE_ALERT     INTEGER,
  NUM_CONS_ALERT             INTEGER,
  LIBELLE_DOMAINE_ALERT      VARCHAR(50))
AS
DECLARE VARIABLE DOMAIN_PROC VARCHAR(63);
DECLARE VARIABLE FOR_CONS INTEGER;
DECLARE VARIABLE FAILED VARCHAR(1000);
BEGIN
  FAILED = '';
  FOR SELECT TRIM(P.RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES P
      WHERE P.RDB$PROCEDURE_NAME STARTING WITH 'P_ALERT_' AND P.RDB$PACKAGE_NAME IS NULL
        AND P.RDB$PROCEDURE_TYPE = 1
      ORDER BY P.RDB$PROCEDURE_NAME
      INTO :DOMAIN_PROC
  DO
  BEGIN
    FOR SELECT :NUM_CONS FROM RDB$DATABASE
        UNION
        SELECT L.NUM_CONS2_ECH FROM LIA_CONS_ECH L WHERE L.NUM_CONS1_ECH = :NUM_CONS
        INTO :FOR_CONS
    DO
    BEGIN
      FOR EXECUTE STATEMENT ('SELECT DATE_SHOW_ALERT, DATE_ECHEANCE_ALERT, FULL_NOM_CONS_ORIGIN_ALERT, '
                             || 'FULL_NOM_CONS_ALERT, FULL_NOM_INDIV_ALERT, MESSAGE_ALERT, ORIGIN_DOMAINE_ALERT, '
                             || 'NUM_ALERT, FULL_HTML_MESSAGE_ALERT, ORIGIN_NUM_ALERT, ORIGIN_NUM_FICHE_ALERT, '
                             || 'NUM_CONS_ALERT, LIBELLE_DOMAINE_ALERT FROM "'
                             || REPLACE(DOMAIN_PROC, '"', '""') || '" (?)')
          (FOR_CONS)
          WITH CALLER PRIVILEGES
          INTO :DATE_SHOW_ALERT, :DATE_ECHEANCE_ALERT, :FULL_NOM_CONS_ORIGIN_ALERT, :FULL_NOM_CONS_ALERT,
               :FULL_NOM_INDIV_ALERT, :MESSAGE_ALERT, :ORIGIN_DOMAINE_ALERT, :NUM_ALERT,
               :FULL_HTML_MESSAGE_ALERT, :ORIGIN_NUM_ALERT, :ORIGIN_NUM_FICHE_ALERT, :NUM_CONS_ALERT,
               :LIBELLE_DOMAINE_ALERT
      DO
        SUSPEND;
      WHEN ANY DO
        IF (POSITION(DOMAIN_PROC IN FAILED) = 0) THEN
          FAILED = SUBSTRING(TRIM(FAILED || ' ' || DOMAIN_PROC) FROM 1 FOR 1000);
    END
  END
  RDB$SET_CONTEXT('USER_SESSION', 'ALERT_DOMAINS_FAILED', NULLIF(FAILED, ''));
END^

SET TERM ; ^

COMMIT;

GRANT SELECT ON LIA_CONS_ECH TO PROCEDURE P_VIEW_APP_MSG_ALERT_EC;
GRANT EXECUTE ON PROCEDURE P_VIEW_APP_MSG_ALERT_EC TO ROLE USERRUO;

COMMIT;

SET TERM ^ ;

/* The domains that stand already (an upgraded database) may be called now;
   those of later files grant themselves when they land. */
EXECUTE BLOCK AS
DECLARE VARIABLE DOMAIN_PROC VARCHAR(63);
BEGIN
  FOR SELECT TRIM(P.RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES P
      WHERE P.RDB$PROCEDURE_NAME STARTING WITH 'P_ALERT_' AND P.RDB$PACKAGE_NAME IS NULL
      INTO :DOMAIN_PROC
  DO
    EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE "' || REPLACE(DOMAIN_PROC, '"', '""')
                      || '" TO PROCEDURE P_VIEW_APP_MSG_ALERT_EC';
END^

SET TERM ; ^

COMMIT;

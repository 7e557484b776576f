/* A record lock whose holder died is free. A client killed while it held a
   lock leaves its APP_VERROU row; the lock is then known dead by the server
   itself, for any user's account: the holding attachment keeps, in a
   transaction it never commits, a row of APP_VERROU_VIE under the lock's
   identifier (P_APP_KEEP_VERROU). While that attachment lives, nobody else
   can insert the same row; when it is gone, the server has rolled its
   transaction back and the row can be inserted again. The monitoring tables
   cannot tell: they show an ordinary account only its own attachments.

   ATTACHMENT_VER is the holding attachment (CURRENT_CONNECTION), set once
   its keeper row is in place; a lock without it (taken by a client that keeps
   no row) is never taken as dead. */

ALTER TABLE APP_VERROU ADD ATTACHMENT_VER BIGINT;

CREATE TABLE APP_VERROU_VIE (
  ID_VER     VARCHAR(50) NOT NULL,
  SUB_ID_VER VARCHAR(50) NOT NULL,
  CONSTRAINT PK_APP_VERROU_VIE PRIMARY KEY (ID_VER, SUB_ID_VER)
);

CREATE EXCEPTION E_APP_VERROU_LIBRE 'Verrou libre';

COMMIT;

SET TERM ^ ;

/* True when the attachment that keeps the lock is gone. The probe insert is
   undone in every case. Asked in a transaction that does not wait (NOWAIT),
   which the autonomous transaction inherits, a living keeper answers at once. */
CREATE OR ALTER PROCEDURE P_APP_VERROU_MORT (
  P_ID_VER     VARCHAR(50),
  P_SUB_ID_VER VARCHAR(50))
RETURNS (
  O_MORT SMALLINT)
AS
BEGIN
  O_MORT = 0;
  BEGIN
    IN AUTONOMOUS TRANSACTION DO
    BEGIN
      INSERT INTO APP_VERROU_VIE (ID_VER, SUB_ID_VER) VALUES (:P_ID_VER, :P_SUB_ID_VER);
      EXCEPTION E_APP_VERROU_LIBRE;
    END
    WHEN EXCEPTION E_APP_VERROU_LIBRE DO
      O_MORT = 1;
    WHEN GDSCODE UNIQUE_KEY_VIOLATION, GDSCODE LOCK_CONFLICT,
         GDSCODE DEADLOCK, GDSCODE UPDATE_CONFLICT DO
      O_MORT = 0;
  END
  SUSPEND;
END^

/* Run by the holder in the transaction that keeps the lock alive: the keeper
   row first, then the lock marked with the attachment (committed at once),
   so that no one ever sees a marked lock without its keeper. A keeper row
   already held by another attachment of the same user is left to it. */
CREATE OR ALTER PROCEDURE P_APP_KEEP_VERROU (
  P_ID_VER     VARCHAR(50),
  P_SUB_ID_VER VARCHAR(50))
AS
DECLARE SUB_ID VARCHAR(50);
DECLARE KEPT SMALLINT = 1;
BEGIN
  SUB_ID = COALESCE(P_SUB_ID_VER, '');
  BEGIN
    INSERT INTO APP_VERROU_VIE (ID_VER, SUB_ID_VER) VALUES (:P_ID_VER, :SUB_ID);
    WHEN GDSCODE UNIQUE_KEY_VIOLATION, GDSCODE LOCK_CONFLICT,
         GDSCODE DEADLOCK, GDSCODE UPDATE_CONFLICT DO
      KEPT = 0;
  END
  IF (KEPT = 1) THEN
    IN AUTONOMOUS TRANSACTION DO
      UPDATE APP_VERROU SET ATTACHMENT_VER = CURRENT_CONNECTION
      WHERE ID_VER = :P_ID_VER AND SUB_ID_VER = :SUB_ID;
END^

/* As before (the lock, or its holder's names), and a lock whose keeping
   attachment is gone is removed and granted to the asking user. */
CREATE OR ALTER PROCEDURE P_APP_GET_VERROU (
  P_NUM_CONS   INTEGER,
  P_SUB_ID_VER VARCHAR(50),
  P_ID_VER     VARCHAR(50))
RETURNS (
  O_NOM_CONS  VARCHAR(50),
  O_PNOM_CONS VARCHAR(30))
AS
DECLARE SUB_ID VARCHAR(50);
DECLARE HOLDER INTEGER;
DECLARE HOLDER_ATTACHMENT BIGINT;
DECLARE DEAD SMALLINT = 0;
DECLARE LOST_RACE SMALLINT = 0;
BEGIN
  SUB_ID = COALESCE(P_SUB_ID_VER, '');
  O_NOM_CONS = NULL;
  O_PNOM_CONS = NULL;
  SELECT FIRST 1 NUM_CONS_VER, ATTACHMENT_VER FROM APP_VERROU
  WHERE ID_VER = :P_ID_VER AND SUB_ID_VER = :SUB_ID
  INTO :HOLDER, :HOLDER_ATTACHMENT;
  /* Only a caller that does not wait can probe: a waiting one would wait
     for as long as the holder lives. */
  IF (HOLDER IS NOT NULL AND HOLDER_ATTACHMENT IS NOT NULL
      AND HOLDER_ATTACHMENT <> CURRENT_CONNECTION
      AND RDB$GET_CONTEXT('SYSTEM', 'LOCK_TIMEOUT') <> '-1') THEN
  BEGIN
    SELECT O_MORT FROM P_APP_VERROU_MORT(:P_ID_VER, :SUB_ID) INTO :DEAD;
    IF (DEAD = 1) THEN
    BEGIN
      DELETE FROM APP_VERROU
      WHERE ID_VER = :P_ID_VER AND SUB_ID_VER = :SUB_ID AND ATTACHMENT_VER = :HOLDER_ATTACHMENT;
      HOLDER = NULL;
    END
  END
  IF (HOLDER IS NULL) THEN
  BEGIN
    BEGIN
      INSERT INTO APP_VERROU (NUM_CONS_VER, ID_VER, SUB_ID_VER, DATE_VER)
      VALUES (:P_NUM_CONS, :P_ID_VER, :SUB_ID, CURRENT_TIMESTAMP);
      WHEN GDSCODE UNIQUE_KEY_VIOLATION, GDSCODE LOCK_CONFLICT,
           GDSCODE DEADLOCK, GDSCODE UPDATE_CONFLICT DO
        LOST_RACE = 1;
    END
    IF (LOST_RACE = 1) THEN
    BEGIN
      IN AUTONOMOUS TRANSACTION DO
        SELECT FIRST 1 NUM_CONS_VER FROM APP_VERROU
        WHERE ID_VER = :P_ID_VER AND SUB_ID_VER = :SUB_ID
        INTO :HOLDER;
      /* The winner has not committed yet: its name cannot be read. */
      IF (HOLDER IS NULL) THEN
      BEGIN
        O_NOM_CONS = 'un autre poste';
        O_PNOM_CONS = '';
      END
    END
  END
  IF (HOLDER IS NOT NULL AND HOLDER <> P_NUM_CONS) THEN
  BEGIN
    SELECT NOM_CONS, PNOM_CONS FROM GEN_CONSEILLER WHERE NUM_CONS = :HOLDER
    INTO :O_NOM_CONS, :O_PNOM_CONS;
    /* An empty surname would read as "granted" to the caller. */
    IF (COALESCE(O_NOM_CONS, '') = '') THEN
      O_NOM_CONS = 'N°' || HOLDER;
    O_PNOM_CONS = COALESCE(O_PNOM_CONS, '');
  END
  SUSPEND;
END^

SET TERM ; ^

GRANT EXECUTE ON PROCEDURE P_APP_KEEP_VERROU TO ROLE USERRUO;
GRANT EXECUTE ON PROCEDURE P_APP_VERROU_MORT TO PROCEDURE P_APP_GET_VERROU;
GRANT INSERT ON APP_VERROU_VIE TO PROCEDURE P_APP_VERROU_MORT;
GRANT USAGE ON EXCEPTION E_APP_VERROU_LIBRE TO PROCEDURE P_APP_VERROU_MORT;
GRANT INSERT ON APP_VERROU_VIE TO PROCEDURE P_APP_KEEP_VERROU;
GRANT SELECT, UPDATE ON APP_VERROU TO PROCEDURE P_APP_KEEP_VERROU;
GRANT DELETE ON APP_VERROU TO PROCEDURE P_APP_GET_VERROU;

COMMIT;

/* The two date and number functions the attribute views compute a contact's
   age with: whole days between two dates, and the whole part of a division.
   They compute from their arguments only. */

SET SQL DIALECT 3;

SET TERM ^ ;

CREATE FUNCTION DAYSBETWEEN (D1 TIMESTAMP, D2 TIMESTAMP) RETURNS INTEGER
AS
BEGIN
  RETURN DATEDIFF(DAY FROM CAST(D1 AS DATE) TO CAST(D2 AS DATE));
END^

/* Truncates toward zero, as integer division does; a zero divisor is the
   server's division error. */
CREATE FUNCTION DIV (N1 BIGINT, N2 BIGINT) RETURNS BIGINT
AS
BEGIN
  RETURN N1 / N2;
END^

SET TERM ; ^

GRANT EXECUTE ON FUNCTION DAYSBETWEEN TO PUBLIC;
GRANT EXECUTE ON FUNCTION DIV TO PUBLIC;

COMMIT;

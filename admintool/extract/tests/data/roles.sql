/* Grant Roles for this database */


/* Role: "Auditor", Owner: SYSDBA */

CREATE ROLE "Auditor";
CREATE ROLE "CLERK";
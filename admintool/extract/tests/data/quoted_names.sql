DECLARE EXTERNAL FUNCTION "my udf" INTEGER RETURNS INTEGER BY VALUE ENTRY_POINT 'my_udf' MODULE_NAME 'tamro_no_such_module';
DECLARE FILTER "my filter" INPUT_TYPE 1 OUTPUT_TYPE -4 ENTRY_POINT 'my_filter' MODULE_NAME 'tamro_no_such_module';
CREATE DOMAIN "lower domain" AS VARCHAR(20);
CREATE DOMAIN "none domain" AS VARCHAR(5) CHARACTER SET NONE;
CREATE TABLE "lower table" (
  "Mixed Key" INTEGER NOT NULL,
  "blank col" VARCHAR(10),
  "none col" VARCHAR(10) CHARACTER SET NONE,
  TOTAL NUMERIC(18, 2),
  CALC NUMERIC(18, 2) COMPUTED BY (TOTAL * 2),
  "none calc" COMPUTED BY ("none col" || "none col"),
  CONSTRAINT "unique first" UNIQUE ("blank col"),
  UNIQUE (TOTAL),
  PRIMARY KEY ("Mixed Key")
);
CREATE TABLE "Mixed Table" (
  ID INTEGER NOT NULL,
  CODE VARCHAR(5) NOT NULL,
  UNIQUE (CODE),
  PRIMARY KEY (ID)
);
CREATE GENERATOR "lower gen";
CREATE EXCEPTION "mixed Exception" 'went wrong';
SET TERM ^ ;
CREATE PROCEDURE "mixed Proc" ("in Param" INTEGER)
RETURNS ("out value" INTEGER)
AS
BEGIN
  -- the author's note stays with the body
  "out value" = "in Param"; /* and this one */
  SUSPEND;
END^
CREATE TRIGGER "lower trigger" FOR "lower table" ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  NEW.TOTAL = COALESCE(NEW.TOTAL, 0);
END^
SET TERM ; ^
CREATE VIEW "lower view" AS SELECT "Mixed Key", CALC FROM "lower table";
CREATE INDEX "lower index" ON "lower table" ("none col");
CREATE ROLE "mixed Role";
CREATE ROLE "lower role";
GRANT SELECT ON "lower table" TO "mixed User";
GRANT INSERT ON "lower table" TO "blank user" WITH GRANT OPTION;
GRANT EXECUTE ON PROCEDURE "mixed Proc" TO "lower user";
GRANT "mixed Role" TO "mixed User";
GRANT "lower role" TO "blank user" WITH ADMIN OPTION;
COMMENT ON DOMAIN "lower domain" IS 'a domain';
COMMENT ON TABLE "lower table" IS 'a table''s note';
COMMENT ON COLUMN "lower table"."blank col" IS 'a column';
COMMENT ON VIEW "lower view" IS 'a view';
COMMENT ON PROCEDURE "mixed Proc" IS 'a procedure';
COMMENT ON PROCEDURE PARAMETER "mixed Proc"."in Param" IS 'an input';
COMMENT ON PROCEDURE PARAMETER "mixed Proc"."out value" IS 'an output';
COMMENT ON TRIGGER "lower trigger" IS 'a trigger';
COMMENT ON GENERATOR "lower gen" IS 'a generator';
COMMENT ON EXCEPTION "mixed Exception" IS 'an exception';
COMMENT ON INDEX "lower index" IS 'an index';
COMMENT ON ROLE "mixed Role" IS 'a role';
COMMENT ON EXTERNAL FUNCTION "my udf" IS 'a function';
COMMENT ON FILTER "my filter" IS 'a filter';
COMMIT;

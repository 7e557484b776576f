/*
 * Holds SQL text as compile-time constants, which the callers run through SystemQuery. A bound
 * statement needs exactly as many parameters as it has question marks, even when they repeat one
 * name. Where %s stands for the description column it comes last in the select list and has no
 * comma before it: ",RDB$DESCRIPTION" brings its own, and an empty text leaves a valid list. The
 * other columns therefore keep their positions, which matters to code that reads by index, as
 * CatalogueLookups does with column 0.
 */
#pragma once
// Every catalogue statement of the data module and the object explorer, one
// constant per statement. Names are bound parameters (?); "%s" stands only
// where the description column or a quoted identifier is inserted as text.
// Where the catalogue of Firebird 3 differs from older servers (packaged
// routines, identity generators, PSQL function arguments) the statement says so.

namespace wyn::MetadataSql {

// Lookups.
inline constexpr char IsView[] =
    "SELECT RDB$RELATION_NAME from RDB$RELATIONS where (RDB$VIEW_SOURCE is not NULL) and RDB$RELATION_NAME=?";
// The counterpart of IsView: a relation without view source counts as a table. The system flag is
// not tested, so RDB$RELATIONS itself also answers as a table.
inline constexpr char IsTable[] =
    "SELECT RDB$RELATION_NAME from RDB$RELATIONS where (RDB$VIEW_SOURCE is NULL) and RDB$RELATION_NAME=?";
// A packaged procedure is no standalone procedure of that name.
inline constexpr char IsProcedure[] =
    "SELECT RDB$PROCEDURE_NAME from RDB$PROCEDURES where RDB$PROCEDURE_NAME=? and RDB$PACKAGE_NAME is NULL";
// %s: the quoted identifier.
inline constexpr char RecordCount[] = "SELECT count(*) from %s";
// A step of 0 returns the current value without advancing it: a generator at 41 answers 41 and
// stays there. RDB$DATABASE serves as the source because it holds a single row.
inline constexpr char GenValue[] = "SELECT gen_id(%s,0) from rdb$database";
// 0 for a PSQL function, 1 for a declared external one.
inline constexpr char FunctionLegacyFlag[] =
    "SELECT RDB$LEGACY_FLAG from RDB$FUNCTIONS where RDB$FUNCTION_NAME = ? and RDB$PACKAGE_NAME is NULL";

// Descriptions by kind.
inline constexpr char DatabaseDescription[] = "select RDB$DESCRIPTION from RDB$DATABASE";
// RDB$FIELDS is where the server keeps domains; the columns of tables are in RDB$RELATION_FIELDS.
inline constexpr char DomainDescription[] = "select RDB$DESCRIPTION from RDB$FIELDS where RDB$FIELD_NAME=?";
// Serves both tables and views, since the server keeps the two in one catalogue table under unique
// names.
inline constexpr char RelationDescription[] = "select RDB$DESCRIPTION from RDB$RELATIONS where RDB$RELATION_NAME=?";
inline constexpr char ProcedureDescription[] = "select RDB$DESCRIPTION from RDB$PROCEDURES where RDB$PROCEDURE_NAME=?";
inline constexpr char TriggerDescription[] = "select RDB$DESCRIPTION from RDB$TRIGGERS where RDB$TRIGGER_NAME=?";
// A catalogue without this column rejects the statement, and GetDescription then returns an empty
// string.
inline constexpr char GeneratorDescription[] = "select RDB$DESCRIPTION from RDB$GENERATORS where RDB$GENERATOR_NAME=?";
inline constexpr char ExceptionDescription[] = "select RDB$DESCRIPTION from RDB$EXCEPTIONS where RDB$EXCEPTION_NAME=?";
inline constexpr char FunctionDescription[] = "select RDB$DESCRIPTION from RDB$FUNCTIONS where RDB$FUNCTION_NAME=?";
inline constexpr char RoleDescription[] = "select RDB$DESCRIPTION from RDB$ROLES where RDB$ROLE_NAME=?";

// Privileges.
inline constexpr char GrantList[] =
    "SELECT RDB$PRIVILEGE,RDB$GRANT_OPTION,RDB$USER, RDB$USER_TYPE FROM RDB$USER_PRIVILEGES WHERE (RDB$RELATION_NAME = "
    "?) ORDER BY RDB$USER_TYPE, RDB$USER";
// A grantee is its name and its kind (RDB$USER_TYPE): a user and a procedure
// of one name hold different privileges.
inline constexpr char GrantListForUser[] =
    "SELECT RDB$PRIVILEGE,RDB$GRANT_OPTION,RDB$RELATION_NAME FROM "
    "RDB$USER_PRIVILEGES WHERE (RDB$USER = ?) AND (RDB$USER_TYPE = ?) ORDER BY RDB$RELATION_NAME";
// A grantee's privileges with the kind of each object, in one pass: the
// relation's kind (0 table, 1 view; NULL when the object is no relation) and
// whether it is a standalone procedure (object type 5).
inline constexpr char GrantsWithKindsForUser[] =
    "SELECT p.RDB$PRIVILEGE, p.RDB$GRANT_OPTION, p.RDB$RELATION_NAME, "
    "iif(r.RDB$RELATION_NAME is NULL, NULL, iif(r.RDB$VIEW_SOURCE is NULL, 0, 1)), "
    "iif(p.RDB$OBJECT_TYPE = 5, 1, 0) FROM RDB$USER_PRIVILEGES p LEFT JOIN RDB$RELATIONS r ON "
    "p.RDB$OBJECT_TYPE = 0 AND r.RDB$RELATION_NAME = p.RDB$RELATION_NAME WHERE p.RDB$USER = ? AND p.RDB$USER_TYPE = ? "
    "ORDER BY p.RDB$RELATION_NAME";
// The places follow the grammar of GRANT: privileges, word for the object's kind, object, grantee
// and an optional ending such as WITH GRANT OPTION. GRANT and REVOKE take no bound parameters, so
// names must be quoted before they are inserted. A filled statement looks like GRANT SELECT ON
// TABLE T1 TO U1.
inline constexpr char GrantStatement[] = "GRANT %s ON %s %s TO %s %s";
// One place fewer than GrantStatement, as nothing follows the grantee. Revoking a privilege takes
// its grant option away too.
inline constexpr char RevokeStatement[] = "REVOKE %s ON %s %s FROM %s";
// Has the ending fixed in the text, so it takes four values. The privilege itself is granted along
// with the option.
inline constexpr char GrantOptionStatement[] = "GRANT %s ON %s %s TO %s WITH GRANT OPTION";
// Takes back only the right to pass the privilege on; the grantee keeps the privilege.
inline constexpr char RevokeGrantOptionStatement[] = "REVOKE GRANT OPTION FOR %s ON %s %s FROM %s";

// Object details. The first %s of DomainInfo, IndexInfo and ProcParams is the description column.
inline constexpr char DomainInfo[] =
    "SELECT "
    "F.RDB$FIELD_NAME,F.RDB$FIELD_TYPE,F.RDB$FIELD_LENGTH,F.RDB$FIELD_SCALE,F.RDB$FIELD_SUB_TYPE,F.RDB$FIELD_PRECISION,"
    "F.RDB$SEGMENT_LENGTH,F.RDB$VALIDATION_SOURCE,F.RDB$DEFAULT_SOURCE,F.RDB$DIMENSIONS,fs.rdb$dimension,fs.rdb$lower_"
    "bound,fs.rdb$upper_bound,F.RDB$NULL_FLAG,CR.RDB$CHARACTER_SET_NAME,CO.RDB$COLLATION_NAME,F.RDB$CHARACTER_LENGTH,"
    "CR.RDB$DEFAULT_COLLATE_NAME %s FROM RDB$FIELDS F LEFT JOIN RDB$CHARACTER_SETS CR ON F.RDB$CHARACTER_SET_ID = "
    "CR.RDB$CHARACTER_SET_ID left join rdb$field_dimensions fs on f.rdb$field_name = fs.rdb$field_name LEFT JOIN "
    "RDB$COLLATIONS CO ON ((F.RDB$COLLATION_ID = CO.RDB$COLLATION_ID) AND (F.RDB$CHARACTER_SET_ID = "
    "CO.RDB$CHARACTER_SET_ID)) WHERE F.RDB$FIELD_NAME IN (?) ORDER BY F.RDB$FIELD_NAME, FS.RDB$DIMENSION";
// Joins a column (f) to the domain it is based on (fs). The null flag and the default are selected
// from both, because either the column or its domain may set them. An array column gives one row
// per dimension, so two dimensions mean two rows that differ only in the d columns; a plain column
// gives one row with those columns NULL. The collation is matched together with the character set,
// since a collation number is unique only within its set.
inline constexpr char FieldInfo[] =
    "SELECT "
    "f.rdb$field_name,f.rdb$field_source,f.rdb$null_flag,f.rdb$default_source,fs.rdb$null_flag,fs.rdb$field_name,fs."
    "rdb$field_type,fs.rdb$field_length,fs.rdb$field_scale,fs.rdb$field_sub_type,fs.rdb$segment_length,fs.rdb$"
    "dimensions,d.rdb$dimension,d.rdb$lower_bound,d.rdb$upper_bound,fs.rdb$character_set_id,f.rdb$collation_id,cr.rdb$"
    "character_set_name,co.rdb$collation_name,f.rdb$field_position,fs.rdb$computed_source,fs.rdb$character_length,fs."
    "rdb$default_source,fs.rdb$field_precision from rdb$relation_fields f left join rdb$fields fs on fs.rdb$field_name "
    "= f.rdb$field_source left join rdb$field_dimensions d on d.rdb$field_name = fs.rdb$field_name left join "
    "rdb$character_sets cr on fs.rdb$character_set_id = cr.rdb$character_set_id left join rdb$collations co on "
    "((f.rdb$collation_id = co.rdb$collation_id) and (fs.rdb$character_set_id = co.rdb$character_set_id)) where "
    "f.rdb$relation_name = ? and f.rdb$field_name = ? order by f.rdb$field_position, d.rdb$dimension";
// Needs only the table's name, as a table has at most one primary key. Each key column is a row in
// key order: a key on A and B gives A at position 0, then B at position 1.
inline constexpr char PrimaryKeyOfTable[] =
    "SELECT rc.rdb$constraint_name,rc.rdb$relation_name,i.rdb$field_name,i.rdb$field_position,rc.rdb$constraint_type "
    "from rdb$relation_constraints rc, rdb$index_segments i where (i.rdb$index_name = rc.rdb$index_name) and "
    "(rc.rdb$constraint_type = 'PRIMARY KEY') and (rc.rdb$relation_name = ?) order by rc.rdb$relation_name, "
    "i.rdb$field_position";
// One row per indexed column. The left join keeps an index that has no segments, as one on an
// expression, with a NULL column name. Both the table and the index must match, so an index of
// another table gives no row.
inline constexpr char IndexInfo[] =
    "SELECT "
    "i.rdb$index_name,i.rdb$relation_name,i.rdb$unique_flag,i.rdb$index_inactive,i.rdb$index_type,isg.rdb$field_name,"
    "isg.rdb$field_position %s from rdb$indices i left join rdb$index_segments isg on isg.rdb$index_name = "
    "i.rdb$index_name where (i.rdb$relation_name = ?) and (i.rdb$index_name = ?) order by i.rdb$index_name, "
    "isg.rdb$field_position";
// A is the foreign key constraint, B its reference entry with the update and delete rules, and C
// the primary or unique constraint it points to. D supplies column names on the referenced side
// and E those on the table's own side. The parameters are, in order, the table holding the key and
// the constraint's name.
inline constexpr char ForeignInfo[] =
    "SELECT "
    "A.RDB$RELATION_NAME,A.RDB$CONSTRAINT_NAME,A.RDB$CONSTRAINT_TYPE,B.RDB$CONST_NAME_UQ,B.RDB$UPDATE_RULE,B.RDB$"
    "DELETE_RULE,C.RDB$RELATION_NAME as FK_Table,A.RDB$INDEX_NAME,D.RDB$FIELD_NAME as FK_Field,E.RDB$FIELD_NAME as "
    "OnField from RDB$REF_CONSTRAINTS B, RDB$RELATION_CONSTRAINTS A, RDB$RELATION_CONSTRAINTS C, RDB$INDEX_SEGMENTS D, "
    "RDB$INDEX_SEGMENTS E where (A.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY') and (A.RDB$CONSTRAINT_NAME = "
    "B.RDB$CONSTRAINT_NAME) and (B.RDB$CONST_NAME_UQ=C.RDB$CONSTRAINT_NAME) and (C.RDB$INDEX_NAME=D.RDB$INDEX_NAME) "
    "and (A.RDB$INDEX_NAME=E.RDB$INDEX_NAME) and (A.RDB$RELATION_NAME = ?) and (A.RDB$CONSTRAINT_NAME=?) order by "
    "A.RDB$RELATION_NAME, A.RDB$CONSTRAINT_NAME, D.RDB$FIELD_POSITION, E.RDB$FIELD_POSITION";
// Like PrimaryKeyOfTable but for a named constraint. The columns are reached through the
// constraint's index name, because the index need not be called the same as the constraint.
inline constexpr char PKInfo[] =
    "SELECT rc.rdb$constraint_name,rc.rdb$relation_name,i.rdb$field_name,i.rdb$field_position,rc.rdb$constraint_type "
    "from rdb$relation_constraints rc, rdb$index_segments i where (i.rdb$index_name = rc.rdb$index_name) and "
    "(rc.rdb$constraint_type = 'PRIMARY KEY') and (rc.rdb$relation_name = ?) and (rc.rdb$constraint_name = ?) order by "
    "rc.rdb$relation_name, i.rdb$field_position";
// Differs from PKInfo in the constraint type alone. That test is strict: the name of a primary key
// finds nothing here.
inline constexpr char UniqueInfo[] =
    "SELECT rc.rdb$constraint_name,rc.rdb$relation_name,i.rdb$field_name,i.rdb$field_position,rc.rdb$constraint_type "
    "from rdb$relation_constraints rc, rdb$index_segments i where (i.rdb$index_name = rc.rdb$index_name) and "
    "(rc.rdb$constraint_type = 'UNIQUE') and (rc.rdb$relation_name = ?) and (rc.rdb$constraint_name = ?) order by "
    "rc.rdb$relation_name, i.rdb$field_position";
// The server enforces a check with two triggers, one before insert and one before update, and both
// are linked to the constraint. Keeping type 1, before insert, returns the check's source once
// instead of twice.
inline constexpr char CheckInfo[] =
    "SELECT A.RDB$CONSTRAINT_NAME,A.RDB$CONSTRAINT_TYPE,A.RDB$RELATION_NAME,C.RDB$TRIGGER_SOURCE from "
    "RDB$RELATION_CONSTRAINTS A, RDB$CHECK_CONSTRAINTS B, RDB$TRIGGERS C where (A.RDB$CONSTRAINT_TYPE = 'CHECK') and "
    "(A.RDB$CONSTRAINT_NAME = B.RDB$CONSTRAINT_NAME) and (B.RDB$TRIGGER_NAME = C.RDB$TRIGGER_NAME) and "
    "(C.RDB$TRIGGER_TYPE = 1) and (A.RDB$RELATION_NAME = ?) and (A.RDB$CONSTRAINT_NAME = ?)";
// The flag is tested for 0 and for NULL separately because a comparison with NULL is never true in
// SQL. Triggers with another flag give no row, even when their name is passed.
inline constexpr char TriggerInfo[] =
    "SELECT "
    "t.rdb$trigger_name,t.rdb$trigger_source,t.rdb$relation_name,t.rdb$trigger_sequence,t.rdb$trigger_type,t.rdb$"
    "trigger_inactive from rdb$triggers t where ((t.rdb$system_flag = 0) or (t.rdb$system_flag is null)) and "
    "(t.rdb$trigger_name in (?)) order by t.rdb$trigger_name";
// The star returns the columns in the order of the server's own catalogue, so nothing in this text
// fixes their positions.
inline constexpr char FileInfo[] = "SELECT * from rdb$files where rdb$file_name=?";
// Parameters of the standalone procedure only: a packaged one of the same name
// keeps its own.
inline constexpr char ProcParams[] =
    "SELECT "
    "pr.rdb$procedure_name,pr.rdb$procedure_source,pp.rdb$parameter_name,pp.rdb$parameter_type,fs.rdb$field_name,fs."
    "rdb$field_type,fs.rdb$field_length,fs.rdb$field_scale,fs.rdb$field_sub_type,FS.RDB$FIELD_PRECISION,fs.rdb$segment_"
    "length,fs.rdb$dimensions,cr.rdb$character_set_name,co.rdb$collation_name,pp.rdb$parameter_number,fs.rdb$character_"
    "length,FS.RDB$FIELD_PRECISION %s from rdb$procedures pr left join rdb$procedure_parameters pp on "
    "pp.rdb$procedure_name = pr.rdb$procedure_name and pp.rdb$package_name is null left join rdb$fields fs on "
    "fs.rdb$field_name = pp.rdb$field_source left join rdb$character_sets cr on fs.rdb$character_set_id = "
    "cr.rdb$character_set_id left join rdb$collations co on ((fs.rdb$collation_id = co.rdb$collation_id) and "
    "(fs.rdb$character_set_id = co.rdb$character_set_id)) where pr.rdb$procedure_name = ? and pr.rdb$package_name is "
    "null order by pp.rdb$parameter_type, pp.rdb$parameter_number";
// Arguments of the standalone function; a PSQL function's arguments have no
// type of their own and take it from their field source, and carry a name.
inline constexpr char FuncParams[] =
    "SELECT "
    "f.rdb$function_name,f.rdb$module_name,f.rdb$entrypoint,f.rdb$return_argument,fa.rdb$argument_position,fa.rdb$"
    "mechanism,fa.rdb$field_type,fa.rdb$field_scale,fa.rdb$field_length,fa.rdb$field_sub_type,fa.rdb$field_precision,"
    "fa.rdb$argument_name,fs.rdb$field_type,fs.rdb$field_scale,fs.rdb$field_length,fs.rdb$field_sub_type,fs.rdb$field_"
    "precision,fs.rdb$character_length from rdb$functions f left join rdb$function_arguments fa on f.rdb$function_name "
    "= fa.rdb$function_name and fa.rdb$package_name is null left join rdb$fields fs on fs.rdb$field_name = "
    "fa.rdb$field_source where (f.rdb$function_name = ?) and f.rdb$package_name is null order by "
    "fa.rdb$argument_position";

// Groups of the explorer; %s is the description column.
inline constexpr char GroupDomains[] = "SELECT distinct RDB$FIELD_NAME %s from RDB$FIELDS where RDB$FIELD_NAME not "
                                       "starting 'RDB$' order by RDB$FIELD_NAME";
// Shares the tables with GroupSysTables by system flag: 0 is listed here, 1 there. Views are kept
// out by the test on the source.
inline constexpr char GroupTables[] = "SELECT RDB$RELATION_NAME %s from RDB$RELATIONS where (RDB$VIEW_SOURCE is NULL) "
                                      "and RDB$SYSTEM_FLAG = 0 order by RDB$RELATION_NAME";
// Has no test of the system flag and no counterpart among the system groups, so views are listed
// here whatever their flag.
inline constexpr char GroupViews[] =
    "SELECT RDB$RELATION_NAME %s from RDB$RELATIONS where (RDB$VIEW_SOURCE is not NULL) order by RDB$RELATION_NAME";
// Uses the same package test as IsProcedure, so a name listed here is also one that lookup
// accepts.
inline constexpr char GroupProcedures[] =
    "SELECT RDB$PROCEDURE_NAME %s from RDB$PROCEDURES where RDB$PACKAGE_NAME is NULL order by RDB$PROCEDURE_NAME";
// The left join with the test for NULL keeps only triggers that have no entry in
// RDB$CHECK_CONSTRAINTS. Those that enforce a check are left to GroupSysTriggers, even though a
// user's constraint caused them.
inline constexpr char GroupTriggers[] =
    "SELECT T.RDB$TRIGGER_NAME %s from RDB$TRIGGERS T left join RDB$CHECK_CONSTRAINTS C ON C.RDB$TRIGGER_NAME = "
    "T.RDB$TRIGGER_NAME where (T.RDB$SYSTEM_FLAG=0 or T.RDB$SYSTEM_FLAG is NULL) and C.RDB$TRIGGER_NAME is NULL order "
    "by T.RDB$TRIGGER_NAME";
// Identity generators (system flag 6) belong with the system generators.
inline constexpr char GroupGenerators[] = "SELECT RDB$GENERATOR_NAME %s from RDB$GENERATORS where (RDB$SYSTEM_FLAG is "
                                          "NULL) or (RDB$SYSTEM_FLAG = 0) order by RDB$GENERATOR_NAME";
// Not filtered at all, so this group shows every exception in the catalogue.
inline constexpr char GroupExceptions[] =
    "SELECT RDB$EXCEPTION_NAME %s from RDB$EXCEPTIONS order by RDB$EXCEPTION_NAME";
// Lists PSQL and external functions together; FunctionLegacyFlag tells one from the other.
// Packaged functions are left out because the lookup and FuncParams also deal with standalone
// ones.
inline constexpr char GroupUDFs[] = "SELECT RDB$FUNCTION_NAME %s from RDB$FUNCTIONS where RDB$SYSTEM_FLAG = 0 and "
                                    "RDB$PACKAGE_NAME is NULL order by RDB$FUNCTION_NAME";
// Has no place for the description column, so the text is complete as it stands. Roles the server
// defines itself are listed as well.
inline constexpr char GroupRoles[] = "SELECT RDB$ROLE_NAME FROM RDB$ROLES ORDER BY RDB$ROLE_NAME";
// The exact complement of GroupDomains, split by the name's prefix and not by the system flag. The
// domains the server makes for columns declared without one are named like RDB$12, so they land
// here although they belong to user tables.
inline constexpr char GroupSysDomains[] =
    "SELECT distinct RDB$FIELD_NAME %s from RDB$FIELDS where RDB$FIELD_NAME starting 'RDB$' order by RDB$FIELD_NAME";
// The same statement as GroupTables with the flag set to 1 in place of 0.
inline constexpr char GroupSysTables[] = "SELECT RDB$RELATION_NAME %s from RDB$RELATIONS where (RDB$VIEW_SOURCE is "
                                         "NULL) and RDB$SYSTEM_FLAG = 1 order by RDB$RELATION_NAME";
// Mirrors GroupTriggers: a trigger comes here when its flag is 1 or when it belongs to a check
// constraint. The second condition must stay an alternative, or the check triggers would appear in
// neither group.
inline constexpr char GroupSysTriggers[] =
    "SELECT T.RDB$TRIGGER_NAME %s from RDB$TRIGGERS T left join RDB$CHECK_CONSTRAINTS C ON C.RDB$TRIGGER_NAME = "
    "T.RDB$TRIGGER_NAME where T.RDB$SYSTEM_FLAG=1 or C.RDB$TRIGGER_NAME is not NULL order by T.RDB$TRIGGER_NAME";
// Any flag other than 0 qualifies, so 1 and the 6 of identity generators both end up here. Without
// a place for the description column, this group lists names alone.
inline constexpr char GroupSysGenerators[] = "SELECT RDB$GENERATOR_NAME from RDB$GENERATORS where (RDB$SYSTEM_FLAG is "
                                             "not NULL) and (RDB$SYSTEM_FLAG<>0) order by RDB$GENERATOR_NAME";
// Lists the standalone functions with flag 1, where GroupUDFs lists those with flag 0; the package
// test is the same in both.
inline constexpr char GroupSysUDFs[] = "SELECT RDB$FUNCTION_NAME %s from RDB$FUNCTIONS where RDB$SYSTEM_FLAG = 1 and "
                                       "RDB$PACKAGE_NAME is NULL order by RDB$FUNCTION_NAME";
// Ordered by sequence and not by name, so that the files appear in the order the database
// continues through them.
inline constexpr char GroupDataFiles[] = "SELECT RDB$FILE_NAME FROM RDB$FILES ORDER BY RDB$FILE_SEQUENCE";

// Inner groups of an expanded object; the first %s of Fields and Indices is the description column.
inline constexpr char ExpandFields[] =
    "SELECT distinct f.rdb$field_name,f.rdb$null_flag, fs.rdb$null_flag %s from rdb$relation_fields f left join "
    "rdb$fields fs on fs.rdb$field_name = f.rdb$field_source left join rdb$field_dimensions d on d.rdb$field_name = "
    "fs.rdb$field_name left join rdb$character_sets cr on fs.rdb$character_set_id = cr.rdb$character_set_id left join "
    "rdb$collations co on ((f.rdb$collation_id = co.rdb$collation_id) and (fs.rdb$character_set_id = "
    "co.rdb$character_set_id)) where f.rdb$relation_name = ? order by f.rdb$field_position, d.rdb$dimension";
// An index on two columns gives two rows with the same index name. Ordering by that name first
// keeps the rows of one index together, so a reader can join the columns while walking the result.
// Indices that support key constraints are included, as nothing filters them out.
inline constexpr char ExpandIndices[] =
    "SELECT "
    "i.rdb$index_name,isg.rdb$field_name,i.rdb$relation_name,i.rdb$unique_flag,i.rdb$index_inactive,i.rdb$index_type,"
    "isg.rdb$field_position %s from rdb$indices i left join rdb$index_segments isg on isg.rdb$index_name = "
    "i.rdb$index_name where (i.rdb$relation_name = ?) order by i.rdb$index_name, isg.rdb$field_position";
// The key and unique constraints of a table. Written as an inner join, the
// server reads every index segment of the database and looks each one up among
// the constraints. A left join is never reordered, so the table's constraints
// come first (by relation name) and their segments by index name; the "is not
// null" keeps exactly the inner join's rows, which go through the same
// DISTINCT and ORDER BY as before.
inline constexpr char ExpandPrimaryKeys[] =
    "SELECT distinct rc.rdb$constraint_name,rc.rdb$constraint_type from rdb$relation_constraints rc left join "
    "rdb$index_segments i on i.rdb$index_name = rc.rdb$index_name where (i.rdb$index_name is not null) and "
    "(rc.rdb$constraint_type = 'PRIMARY KEY') and (rc.rdb$relation_name = ?) order by rc.rdb$relation_name, "
    "i.rdb$field_position";
// Built like ExpandPrimaryKeys, and the left join with its NULL test must be kept for the same
// reason. A key on two columns matches two segments, but as neither segment column is selected,
// DISTINCT reduces them to one row.
inline constexpr char ExpandForeignKeys[] =
    "SELECT distinct rc.rdb$constraint_name,rc.rdb$constraint_type from rdb$relation_constraints rc left join "
    "rdb$index_segments i on i.rdb$index_name = rc.rdb$index_name where (i.rdb$index_name is not null) and "
    "(rc.rdb$constraint_type = 'FOREIGN KEY') and (rc.rdb$relation_name = ?) order by rc.rdb$relation_name, "
    "i.rdb$field_position";
// Finds declared UNIQUE constraints. A unique index created on its own has no entry in
// RDB$RELATION_CONSTRAINTS, so it shows up in ExpandIndices but not here.
inline constexpr char ExpandUniques[] =
    "SELECT distinct rc.rdb$constraint_name,rc.rdb$constraint_type from rdb$relation_constraints rc left join "
    "rdb$index_segments i on i.rdb$index_name = rc.rdb$index_name where (i.rdb$index_name is not null) and "
    "(rc.rdb$constraint_type = 'UNIQUE') and (rc.rdb$relation_name = ?) order by rc.rdb$relation_name, "
    "i.rdb$field_position";
// The list behind CheckInfo, with the same restriction to trigger type 1, so a constraint name
// found here also gives a row there. No ORDER BY is given, so callers should not count on an
// order.
inline constexpr char ExpandChecks[] =
    "SELECT distinct A.RDB$CONSTRAINT_NAME,A.RDB$CONSTRAINT_TYPE from RDB$RELATION_CONSTRAINTS A, "
    "RDB$CHECK_CONSTRAINTS B, RDB$TRIGGERS C where (A.RDB$CONSTRAINT_TYPE = 'CHECK') and (A.RDB$CONSTRAINT_NAME = "
    "B.RDB$CONSTRAINT_NAME) and (B.RDB$TRIGGER_NAME = C.RDB$TRIGGER_NAME) and (C.RDB$TRIGGER_TYPE = 1) and "
    "(A.RDB$RELATION_NAME = ?)";
// Covers every foreign key the table holds, each row naming the referenced table, the referenced
// column and the table's own column. The constant 0 is the code of a table, which
// DependencyCodes::kindOf turns into otTable. Two columns are called Typ, so they have to be told
// apart by position; the final ordering also goes by position, on referenced table and column.
inline constexpr char FkTargets[] =
    "select C.RDB$RELATION_NAME as Objname,D.RDB$FIELD_NAME as Field, 0 as Typ, E.RDB$FIELD_NAME as OnField, "
    "A.RDB$CONSTRAINT_TYPE as Typ from RDB$REF_CONSTRAINTS B, RDB$RELATION_CONSTRAINTS A, RDB$RELATION_CONSTRAINTS C, "
    "RDB$INDEX_SEGMENTS D, RDB$INDEX_SEGMENTS E, RDB$INDICES I where (A.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY') and "
    "(A.RDB$CONSTRAINT_NAME = B.RDB$CONSTRAINT_NAME) and (B.RDB$CONST_NAME_UQ=C.RDB$CONSTRAINT_NAME) and "
    "(C.RDB$INDEX_NAME=D.RDB$INDEX_NAME) and (A.RDB$INDEX_NAME=E.RDB$INDEX_NAME) and "
    "(A.RDB$INDEX_NAME=I.RDB$INDEX_NAME) and (A.RDB$RELATION_NAME = ?) order by 1,2";
// Three parameters, all the table's name. The relations once left-joined to
// both dependency branches matched at most one row each (the relation name is
// unique) and gave no column, so they changed no row; the second one made the
// server scan every column of the database before it looked at the
// dependencies. Without them each branch starts from the dependencies of the
// table, by name.
inline constexpr char TableDependents[] =
    "select D1.RDB$DEPENDENT_NAME, D1.RDB$FIELD_NAME, D1.RDB$DEPENDENT_TYPE from RDB$DEPENDENCIES D1 where "
    "(D1.RDB$DEPENDED_ON_TYPE = 0) and (D1.RDB$DEPENDENT_TYPE <> 3) and (D1.RDB$DEPENDED_ON_NAME = ?) union select "
    "distinct f2.rdb$relation_name, d2.rdb$field_name, d2.rdb$dependent_type from rdb$dependencies d2, "
    "rdb$relation_fields f2 where (d2.rdb$dependent_type = 3) and (d2.rdb$dependent_name = f2.rdb$field_source) and "
    "(d2.rdb$depended_on_name = ?) union select A.RDB$RELATION_NAME, E.RDB$FIELD_NAME, d.RDB$FIELD_POSITION from "
    "RDB$REF_CONSTRAINTS B, RDB$RELATION_CONSTRAINTS A, RDB$RELATION_CONSTRAINTS C, RDB$INDEX_SEGMENTS D, "
    "RDB$INDEX_SEGMENTS E where (A.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY') and (A.RDB$CONSTRAINT_NAME = "
    "B.RDB$CONSTRAINT_NAME) and (B.RDB$CONST_NAME_UQ=C.RDB$CONSTRAINT_NAME) and (C.RDB$INDEX_NAME=D.RDB$INDEX_NAME) "
    "and (A.RDB$INDEX_NAME=E.RDB$INDEX_NAME) and (C.RDB$RELATION_NAME = ?)order by 3,1,2";
// Two parameters, both the object's name.
inline constexpr char ViewDepends[] =
    "SELECT RDB$DEPENDED_ON_NAME as Relation, RDB$FIELD_NAME, RDB$DEPENDED_ON_TYPE from RDB$DEPENDENCIES where "
    "(RDB$DEPENDENT_NAME = ?) and (RDB$DEPENDENT_TYPE = 1) union all SELECT DISTINCT d.rdb$depended_on_name as "
    "Relation, d.rdb$field_name, d.RDB$DEPENDED_ON_TYPE from rdb$dependencies d, rdb$relation_fields f where "
    "(d.rdb$dependent_type = 3) and (d.rdb$dependent_name = f.rdb$field_source) and (f.rdb$relation_name = ?) order by "
    "1,2";
// Takes two parameters like ViewDepends, with 5, the code of a procedure, as the dependent's type.
// The third column is the type of the object depended on, in the codes that kindOf reads: 0 for a
// table, 14 for a generator.
inline constexpr char ProcDepends[] =
    "SELECT RDB$DEPENDED_ON_NAME as Relation, RDB$FIELD_NAME, RDB$DEPENDED_ON_TYPE from RDB$DEPENDENCIES where "
    "(RDB$DEPENDENT_NAME = ?) and (RDB$DEPENDENT_TYPE = 5) union all SELECT DISTINCT d.rdb$depended_on_name as "
    "Relation, d.rdb$field_name, d.RDB$DEPENDED_ON_TYPE from rdb$dependencies d, rdb$relation_fields f where "
    "(d.rdb$dependent_type = 3) and (d.rdb$dependent_name = f.rdb$field_source) and (f.rdb$relation_name = ?) order by "
    "1,2";
// The trigger form of the same query, with dependent type 2. A trigger that uses three columns of
// one table gives three rows, since each column is a dependency of its own.
inline constexpr char TriggerDepends[] =
    "SELECT RDB$DEPENDED_ON_NAME as Relation, RDB$FIELD_NAME, RDB$DEPENDED_ON_TYPE from RDB$DEPENDENCIES where "
    "(RDB$DEPENDENT_NAME = ?) and (RDB$DEPENDENT_TYPE = 2) union all SELECT DISTINCT d.rdb$depended_on_name as "
    "Relation, d.rdb$field_name, d.RDB$DEPENDED_ON_TYPE from rdb$dependencies d, rdb$relation_fields f where "
    "(d.rdb$dependent_type = 3) and (d.rdb$dependent_name = f.rdb$field_source) and (f.rdb$relation_name = ?) order by "
    "1,2";
// Looks the other way: who uses the procedure. Type 3 stands for a computed column, recorded under
// the name of its internal domain, so the first branch leaves it out and the second one replaces
// that name with the relation owning the column. The fourth column is filled only when the
// dependent is a view, otherwise NULL. Both parameters are the procedure's name, and UNION drops
// rows that occur twice.
inline constexpr char ProcDependents[] =
    "SELECT D.RDB$DEPENDENT_NAME as Relation, D.RDB$FIELD_NAME, D.RDB$DEPENDENT_TYPE, R.rdb$relation_name from "
    "RDB$DEPENDENCIES D left join rdb$relations r on ((D.RDB$DEPENDENT_NAME = r.rdb$relation_name) and (not "
    "(r.Rdb$View_Blr is null))) where (D.RDB$DEPENDED_ON_TYPE = 5) and (D.RDB$DEPENDENT_TYPE <> 3) and "
    "(D.RDB$DEPENDED_ON_NAME = ?) union SELECT DISTINCT f.rdb$relation_name as Relation, d.rdb$field_name, "
    "d.rdb$dependent_type, r.rdb$relation_name from rdb$dependencies d, rdb$relation_fields f left join rdb$relations "
    "r on ((f.rdb$relation_name = r.rdb$relation_name) and (not (r.Rdb$View_Blr is null))) where (d.rdb$dependent_type "
    "= 3)and (d.rdb$dependent_name = f.rdb$field_source) and (d.rdb$depended_on_name = ?) order by 1, 2";
// The same construction for an exception, with 7 as the type depended on. As in ProcDependents, a
// name in the fourth column marks the dependent as a view.
inline constexpr char ExceptionDependents[] =
    "SELECT D.RDB$DEPENDENT_NAME as Relation, D.RDB$FIELD_NAME, D.RDB$DEPENDENT_TYPE, R.rdb$relation_name from "
    "RDB$DEPENDENCIES D left join rdb$relations r on ((D.RDB$DEPENDENT_NAME = r.rdb$relation_name) and (not "
    "(r.Rdb$View_Blr is null))) where (D.RDB$DEPENDED_ON_TYPE = 7) and (D.RDB$DEPENDENT_TYPE <> 3) and "
    "(D.RDB$DEPENDED_ON_NAME = ?) union SELECT DISTINCT f.rdb$relation_name as Relation, d.rdb$field_name, "
    "d.rdb$dependent_type, r.rdb$relation_name from rdb$dependencies d, rdb$relation_fields f left join rdb$relations "
    "r on ((f.rdb$relation_name = r.rdb$relation_name) and (not (r.Rdb$View_Blr is null))) where (d.rdb$dependent_type "
    "= 3)and (d.rdb$dependent_name = f.rdb$field_source) and (d.rdb$depended_on_name = ?) order by 1, 2";
// Two parameters, both the domain's name.
inline constexpr char DomainColumns[] =
    "SELECT rf.RDB$RELATION_NAME as Relation, rf.RDB$FIELD_NAME, 0 from RDB$RELATION_FIELDS rf join RDB$RELATIONS r on "
    "r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME where (r.RDB$VIEW_BLR is null) and (rf.RDB$FIELD_SOURCE = ?) union all "
    "SELECT rf.RDB$RELATION_NAME as Relation, rf.RDB$FIELD_NAME, 1 from RDB$RELATION_FIELDS rf join RDB$RELATIONS r on "
    "r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME where (r.RDB$VIEW_BLR is not null) and (rf.RDB$FIELD_SOURCE = ?)";
// Four parameters, all the function's name followed by "(".
inline constexpr char FunctionUsers[] =
    "select rdb$procedure_name as Relation, null as RDB$FIELD_NAME, 5 from rdb$procedures where rdb$procedure_source "
    "containing ? union all select  rdb$trigger_name as Relation, null as RDB$FIELD_NAME, 2 from rdb$triggers where "
    "rdb$trigger_source containing ? union all select rdb$relation_name as Relation, null as RDB$FIELD_NAME, 1 from "
    "rdb$relations where rdb$view_source containing ? union all select rf.rdb$relation_name as Relation, null as "
    "RDB$FIELD_NAME, 0 from rdb$relation_fields rf, rdb$fields f where (f.rdb$field_name = rf.rdb$field_source) and "
    "(f.rdb$computed_source containing  ?)";

// Probes of the description column at connection.
inline constexpr char ProbeIndexDescription[] = "select RDB$DESCRIPTION from RDB$INDICES where RDB$INDEX_ID=1";
// What counts is whether the server accepts the column, not what comes back: a result without rows
// passes as well. It runs after the index probe, and both must succeed before the column is used.
inline constexpr char ProbeGeneratorDescription[] =
    "select RDB$DESCRIPTION from RDB$GENERATORS where RDB$GENERATOR_ID=1";

} // namespace wyn::MetadataSql

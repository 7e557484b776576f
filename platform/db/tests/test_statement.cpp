/*
 * Tests statements from parsing to results, mostly on a temporary database made for the test.
 * NamedParams turns named parameters into positions; Statement prepares the result, converts bound
 * values to the types the server describes, executes, and decodes rows into QVariant. Most tests
 * build a Fixture, create tables through temp and get prepared statements from its helper. The
 * statements of a test share the fixture's one transaction, so a select sees rows inserted just
 * before without a commit. Errors are expected as DatabaseError, raised while preparing, binding,
 * executing or reading.
 */
#include "platform/db/tests/test_support.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/decimal.h"
#include "platform/db/named_params.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <ibase.h>

#include <ctime>

using namespace db;
using db::test::TempDatabase;

namespace {

// The order of the members matters: the transaction is built from the database in temp and, being
// declared later, is destroyed before it.
struct Fixture {
    TempDatabase temp;
    Transaction transaction{&temp.database()};

    // Returns a prepared statement; an SQL error throws from here, which several tests rely on.
    // The statement points at members of the fixture, so it must not outlive it.
    std::unique_ptr<Statement> statement(const QString& sql)
    {
        auto result = std::make_unique<Statement>(&temp.database(), &transaction);
        result->prepare(sql);
        return result;
    }
};

QVariant singleValue(Database& database, Transaction& transaction, const QString& sql)
{
    Statement statement(&database, &transaction);
    statement.prepare(sql);
    statement.execute();
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void and this one
    // returns the value.
    EXPECT_TRUE(statement.fetch());
    return statement.value(0);
}

} // namespace

TEST(NamedParams, NamesBecomePositionsOutsideLiteralsAndComments)
{
    struct Case {
        QString sql;
        QString serverSql;
        std::vector<QString> names;
    };
    // Names come out in upper case, one entry per position, so a repeated :V is listed twice, and
    // a plain "?" has an empty name. In "create procedure" and "execute block" the colons belong
    // to the procedural code and stay, yet a "?" in the block's header still counts. An
    // unterminated literal reaches to the end of the text, so the :A in it is no parameter.
    const std::vector<Case> cases{
        {"select * from T where A = :A and B = :b", "select * from T where A = ? and B = ?", {"A", "B"}},
        {"select '08:30', :HEURE from T", "select '08:30', ? from T", {"HEURE"}},
        {"select 1 /* a:b */ from T where X = :X -- :Y\n and Z = ?",
         "select 1 /* a:b */ from T where X = ? -- :Y\n and Z = ?",
         {"X", ""}},
        {"select \"A:B\" from T where C = 'l''a:n' and D = :D",
         "select \"A:B\" from T where C = 'l''a:n' and D = ?",
         {"D"}},
        {"update T set A = :V where OLD_A = :OLD_A and B = :V",
         "update T set A = ? where OLD_A = ? and B = ?",
         {"V", "OLD_A", "V"}},
        {"select a::b, :1 from T", "select a::b, :1 from T", {}},
        {"select :NUM_INDIV2$ from T", "select ? from T", {"NUM_INDIV2$"}},
        {"create procedure P (A integer) as declare v integer; begin select 1 from rdb$database into :v; end",
         "create procedure P (A integer) as declare v integer; begin select 1 from rdb$database into :v; end",
         {}},
        {"execute block (X integer = ?) as begin :X = 1; end",
         "execute block (X integer = ?) as begin :X = 1; end",
         {""}},
        {"select 'unterminated :A", "select 'unterminated :A", {}},
        {"select * from T where A = :\"Ma var\" and B = :\"x\"\"y\" and C = :c",
         "select * from T where A = ? and B = ? and C = ?",
         {"MA VAR", "X\"Y", "C"}},
        {"execute block as declare \"v\" integer; begin :\"v\" = 1; end",
         "execute block as declare \"v\" integer; begin :\"v\" = 1; end",
         {}},
    };
    for (const Case& item : cases) {
        const NamedParams parsed = NamedParams::parse(item.sql);
        EXPECT_EQ(parsed.serverSql, item.serverSql) << item.sql.toStdString();
        EXPECT_EQ(parsed.positionNames, item.names) << item.sql.toStdString();
    }
}

TEST(Statement, NamedParametersBesideLiteralsContainingColons)
{
    Fixture f;
    f.temp.execute({"create table PLAN_T (ID integer, HEURE varchar(5), NOTE varchar(40))"});
    // The colons in '08:30' and in the comment must not be counted, which leaves two parameters.
    auto insert = f.statement("insert into PLAN_T (ID, HEURE, NOTE) values (:ID, '08:30', /* x:y */ :NOTE)");
    EXPECT_EQ(insert->paramCount(), 2);
    EXPECT_EQ(insert->paramNames(), (QStringList{"ID", "NOTE"}));
    // Parameter names are matched whatever their case: "id" binds :ID.
    insert->setParam("id", 7);
    insert->setParam("NOTE", "rendez-vous à 10:15");
    insert->execute();
    EXPECT_EQ(insert->rowsAffected(), 1);

    auto select = f.statement("select HEURE, NOTE from PLAN_T where ID = :ID and HEURE <> '09:00' and ID = :ID");
    // The same name stands at two positions, and the single setParam below fills both.
    EXPECT_EQ(select->paramPositions("ID"), (std::vector<int>{0, 1}));
    select->setParam("ID", 7);
    select->execute();
    ASSERT_TRUE(select->fetch());
    EXPECT_EQ(select->value("HEURE").toString(), "08:30");
    EXPECT_EQ(select->value(1).toString(), QStringLiteral("rendez-vous à 10:15"));
    EXPECT_FALSE(select->fetch());
    // An unknown name throws; ignoring it would leave a misspelt parameter unbound without a sign.
    EXPECT_THROW(select->setParam("NOPE", 1), DatabaseError);
}

// A parameter written with a quoted name is bound by that name.
TEST(Statement, AQuotedParameterNameIsBoundByItsName)
{
    Fixture f;
    f.temp.execute({"create table QUOTED_T (ID integer, NOTE varchar(40))"});
    auto insert = f.statement("insert into QUOTED_T (ID, NOTE) values (:\"Numéro\", :\"La note\")");
    // Names are folded to upper case even when quoted, accented letters included, so "Numéro" and
    // "numéro" bind the same parameter.
    EXPECT_EQ(insert->paramNames(), (QStringList{"NUMÉRO", "LA NOTE"}));
    insert->setParam("Numéro", 3);
    insert->setParam("La note", "écrite");
    insert->execute();
    auto select = f.statement("select NOTE from QUOTED_T where ID = :\"Numéro\"");
    select->setParam("numéro", 3);
    select->execute();
    ASSERT_TRUE(select->fetch());
    EXPECT_EQ(select->value(0).toString(), QStringLiteral("écrite"));
}

// A colon and a quote inside q'{...}' are text: :ID is the one parameter.
TEST(Statement, AlternativeQuotingLiteralHoldsNoParameter)
{
    const NamedParams parsed = NamedParams::parse("select q'{it's :x}' from RDB$DATABASE where ID = :ID");
    EXPECT_EQ(parsed.serverSql, "select q'{it's :x}' from RDB$DATABASE where ID = ?");
    EXPECT_EQ(parsed.positionNames, std::vector<QString>{"ID"});

    Fixture f;
    f.temp.execute({"create table PROBE (ID integer)", "insert into PROBE values (4)"});
    auto select = f.statement("select q'{it's :x}', ID from PROBE where ID = :ID");
    EXPECT_EQ(select->paramNames(), QStringList{"ID"});
    select->setParam("ID", 4);
    select->execute();
    ASSERT_TRUE(select->fetch());
    // The server itself must read the q literal as the lexer does: the value comes back without
    // its delimiters and with the quote and colon inside.
    EXPECT_EQ(select->value(0).toString(), "it's :x");
    EXPECT_EQ(select->value(1).toInt(), 4);
}

TEST(Statement, Numeric15x2RoundTripsWithoutLoss)
{
    Fixture f;
    f.temp.execute({"create table AMOUNTS (ID integer, AMOUNT numeric(15,2), RATE decimal(9,4), SMALL numeric(4,1))"});
    struct Case {
        QVariant given;
        QString stored;
    };
    // The column keeps two decimals. As a double 0.285 lies slightly below its decimal value, so
    // rounding its binary form would give 0.28; the expected 0.29 shows that the decimal digits
    // are what is rounded. Text may use a comma as decimal separator, and an integer gains two
    // zeros.
    const std::vector<Case> cases{
        {QVariant::fromValue(Decimal::fromString("9999999999999.99")), "9999999999999.99"},
        {QVariant::fromValue(Decimal::fromString("-9999999999999.99")), "-9999999999999.99"},
        {QVariant::fromValue(Decimal::fromString("0.01")), "0.01"},
        {QVariant::fromValue(Decimal::fromString("1234567.895")), "1234567.90"}, // half away from zero
        {QVariant::fromValue(Decimal::fromString("-0.005")), "-0.01"},
        {QVariant(0.285), "0.29"},
        {QVariant(1234567890123.45), "1234567890123.45"},
        {QVariant("12,5"), "12.50"},
        {QVariant(42), "42.00"},
    };
    auto insert = f.statement("insert into AMOUNTS (ID, AMOUNT) values (:ID, :AMOUNT)");
    // One prepared insert serves all the rows. The index goes in as ID so that "order by ID"
    // returns the values in the order of the table.
    for (size_t i = 0; i < cases.size(); ++i) {
        insert->setParam("ID", int(i));
        insert->setParam("AMOUNT", cases[i].given);
        insert->execute();
    }
    auto select = f.statement("select AMOUNT from AMOUNTS order by ID");
    select->execute();
    for (const Case& item : cases) {
        ASSERT_TRUE(select->fetch());
        const QVariant value = select->value(0);
        // The value must arrive as Decimal; a double could not be told apart by its digits and
        // might hide a loss.
        ASSERT_EQ(value.typeId(), qMetaTypeId<Decimal>());
        EXPECT_EQ(value.value<Decimal>().toString(), item.stored) << item.given.toString().toStdString();
        EXPECT_EQ(value.value<Decimal>().scale(), 2);
    }
    // The server's descriptor gives the scale as a negative power of ten, -2, while
    // Decimal::scale() above gives the count of decimals, 2. The column is held as a 64-bit
    // integer, so 0.01 is stored as 1.
    EXPECT_EQ(select->column(0).scale, -2);
    EXPECT_EQ(select->column(0).sqlType, SQL_INT64);

    auto overflow = f.statement("insert into AMOUNTS (ID, SMALL) values (99, :V)");
    try {
        // The value is too big for numeric(4,1). The try block covers binding and execution, as
        // the test does not care which of them raises the error, just that its code is the
        // expected one.
        overflow->setParam("V", QVariant::fromValue(Decimal::fromString("99999999999")));
        overflow->execute();
        // ADD_FAILURE records the failure and goes on, so the last check still runs.
        ADD_FAILURE() << "overflow accepted";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.firebirdCode(), 335544321L);
    }
    // Text that is no number is refused at binding, before anything reaches the server.
    EXPECT_THROW(overflow->setParam("V", "douze"), DatabaseError);
}

TEST(Statement, ValuesOfEveryTypeRoundTrip)
{
    Fixture f;
    f.temp.execute({"create table ALLTYPES (S smallint, I integer, B bigint, F float, D double precision, "
                    "DT date, TM time, TS timestamp, C char(5), V varchar(20), BO boolean, N18 numeric(18,4))"});
    const QDateTime stamp(QDate(2026, 3, 29), QTime(14, 5, 6, 789));
    auto insert = f.statement("insert into ALLTYPES values (:S, :I, :B, :F, :D, :DT, :TM, :TS, :C, :V, :BO, :N18)");
    insert->setParam("S", -12);
    insert->setParam("I", 2000000000);
    // Close to the upper limit of 64 bits, about 9.22e18, and beyond what a double holds exactly
    // in general.
    insert->setParam("B", qlonglong(9000000000000000000LL));
    insert->setParam("F", 1.5);
    insert->setParam("D", 3.141592653589793);
    // This is day zero of Firebird's date count, a value that must not be confused with a missing
    // date.
    insert->setParam("DT", QDate(1858, 11, 17));
    insert->setParam("TM", QTime(23, 59, 58, 123));
    insert->setParam("TS", stamp);
    insert->setParam("C", "ab");
    insert->setParam("V", QStringLiteral("élève"));
    insert->setParam("BO", true);
    insert->setParam("N18", QVariant::fromValue(Decimal::fromString("-12345678901234.5678")));
    insert->execute();

    auto select = f.statement("select * from ALLTYPES");
    select->execute();
    ASSERT_TRUE(select->fetch());
    EXPECT_EQ(select->value("S"), QVariant(-12));
    EXPECT_EQ(select->value("I"), QVariant(2000000000));
    EXPECT_EQ(select->value("B"), QVariant(qlonglong(9000000000000000000LL)));
    // A FLOAT column is delivered as double. 1.5 has an exact binary form, so the narrower column
    // loses nothing.
    EXPECT_EQ(select->value("F").typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(select->value("F").toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(select->value("D").toDouble(), 3.141592653589793);
    EXPECT_EQ(select->value("DT"), QVariant(QDate(1858, 11, 17)));
    EXPECT_EQ(select->value("TM"), QVariant(QTime(23, 59, 58, 123)));
    // Date and time are compared apart, so the check does not depend on the time zone attached to
    // the QDateTime. Milliseconds must survive.
    EXPECT_EQ(select->value("TS").toDateTime().date(), stamp.date());
    EXPECT_EQ(select->value("TS").toDateTime().time(), stamp.time());
    EXPECT_EQ(select->value("C"), QVariant("ab   ")); // CHAR keeps Firebird's padding
    EXPECT_EQ(select->value("V"), QVariant(QStringLiteral("élève")));
    EXPECT_EQ(select->value("BO"), QVariant(true));
    EXPECT_EQ(select->value("N18").value<Decimal>().toString(), "-12345678901234.5678");

    auto nulls = f.statement("insert into ALLTYPES (S, I, V) values (:S, :I, :V)");
    // An invalid QVariant binds NULL. TS is not in the insert's column list, so it is NULL without
    // being bound.
    nulls->setParam("S", QVariant());
    nulls->setParam("I", 5);
    nulls->setParam("V", QVariant());
    nulls->execute();
    // I = 5 picks the second row; the first one has 2000000000 there.
    auto selectNulls = f.statement("select S, V, TS from ALLTYPES where I = 5");
    selectNulls->execute();
    ASSERT_TRUE(selectNulls->fetch());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(selectNulls->isNull(i));
        EXPECT_TRUE(selectNulls->value(i).isNull());
    }
}

TEST(Statement, TextParametersConvertToTheirColumnTypes)
{
    Fixture f;
    f.temp.execute({"create table CONV (DT date, TS timestamp, TM time, I integer, BO boolean, V varchar(10))"});
    auto insert = f.statement("insert into CONV values (:DT, :TS, :TM, :I, :BO, :V)");
    // Text is converted by the type of the target column: dates may be written day first with dots
    // or year first with dashes, seconds may be missing, blanks around a number are dropped and
    // "OUI" is true. The other way round, a date bound to a text column is written year first.
    insert->setParam("DT", "21.12.2026");
    insert->setParam("TS", "2026-12-21 08:30");
    insert->setParam("TM", "08:30");
    insert->setParam("I", " 42 ");
    insert->setParam("BO", "OUI");
    insert->setParam("V", QDate(2026, 12, 21));
    insert->execute();
    auto select = f.statement("select * from CONV");
    select->execute();
    ASSERT_TRUE(select->fetch());
    EXPECT_EQ(select->value(0), QVariant(QDate(2026, 12, 21)));
    EXPECT_EQ(select->value(1).toDateTime().time(), QTime(8, 30));
    EXPECT_EQ(select->value(2), QVariant(QTime(8, 30)));
    EXPECT_EQ(select->value(3), QVariant(42));
    EXPECT_EQ(select->value(4), QVariant(true));
    EXPECT_EQ(select->value(5), QVariant("2026-12-21"));

    struct Refused {
        QString name;
        QVariant value;
    };
    // Each value is malformed or out of range: 31 February does not exist, and 1 shifted by 40 is
    // 1099511627776, above the INTEGER limit of 2147483647. setParam itself must throw, so the
    // statement is not executed with them.
    for (const Refused& item : std::vector<Refused>{{"DT", "31.02.2026"},
                                                    {"TS", "demain"},
                                                    {"TM", "25:00"},
                                                    {"I", "4x"},
                                                    {"I", qlonglong(1) << 40},
                                                    {"BO", "peut-être"}}) {
        EXPECT_THROW(insert->setParam(item.name, item.value), DatabaseError) << item.name.toStdString();
    }
}

TEST(Statement, LongTextIsRefusedByTheServerNotCut)
{
    Fixture f;
    f.temp.execute({"create table SHORTTEXT (V varchar(5))"});
    auto insert = f.statement("insert into SHORTTEXT values (:V)");
    // Six characters go to a column of five. The expected code is the one the numeric overflow
    // test expects as well.
    try {
        insert->setParam("V", "123456");
        insert->execute();
        FAIL() << "a too long text was stored";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.firebirdCode(), 335544321L);
    }
    // The first :P is compared with no column and so has no type to take over, while the second
    // has that of V. One setParam must serve both positions. count(*) gives a row even when
    // nothing matches, so the fetch must succeed.
    auto isNull = f.statement("select count(*) from SHORTTEXT where :P is null or V = :P");
    isNull->setParam("P", "x");
    isNull->execute();
    ASSERT_TRUE(isNull->fetch());
}

TEST(Statement, Iso8859RoundTripAndClearErrorForCharactersItCannotHold)
{
    Fixture f;
    f.temp.execute({"create table LATIN (V varchar(20))"});
    auto insert = f.statement("insert into LATIN values (:V)");
    insert->setParam("V", QStringLiteral("é à ç"));
    insert->execute();
    EXPECT_EQ(singleValue(f.temp.database(), f.transaction, "select V from LATIN"), QVariant(QStringLiteral("é à ç")));
    // ISO 8859-1 has no œ. The message must name both the character and the character set, so a
    // user can tell what to change; a substitute character would damage the text silently.
    try {
        insert->setParam("V", QStringLiteral("cœur"));
        insert->execute();
        FAIL() << "œ accepted by ISO8859_1";
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("œ"))) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QStringLiteral("ISO8859_1")));
    }
    // The statement's own text goes through the same conversion, so the error already comes when
    // it is prepared.
    EXPECT_THROW(f.statement(QStringLiteral("select 'œ' from rdb$database")), DatabaseError);
}

TEST(Statement, OtherAttachmentCharactersSetsConvertText)
{
    // The samples stay within what each set can hold: œ and € exist in WIN1252, Cyrillic in
    // WIN1251, and UTF8 also takes the Japanese characters.
    const std::vector<std::pair<QString, QString>> cases{
        {"UTF8", QStringLiteral("cœur € é 日本")},
        {"WIN1252", QStringLiteral("cœur € é")},
        {"WIN1251", QStringLiteral("Привет")},
    };
    for (const auto& [charset, text] : cases) {
        // A new database for each set, since the character set is given when the TempDatabase is
        // made.
        TempDatabase temp(charset);
        temp.execute({"create table T (V varchar(20))"});
        Transaction transaction(&temp.database());
        Statement insert(&temp.database(), &transaction);
        insert.prepare("insert into T values (?)");
        // A plain "?" has no name and is bound by its position, counted from 0.
        insert.setParam(0, text);
        insert.execute();
        EXPECT_EQ(singleValue(temp.database(), transaction, "select V from T"), QVariant(text))
            << charset.toStdString();
    }
}

TEST(Statement, KindsAreReportedForEachStatement)
{
    Fixture f;
    f.temp.execute({"create table K (ID integer)", "create generator G_K",
                    "create procedure PK returns (R integer) as begin R = 1; end"});
    struct Case {
        QString sql;
        StatementKind kind;
    };
    const std::vector<Case> cases{
        {"select ID from K", StatementKind::Select},
        {"insert into K values (1)", StatementKind::Insert},
        {"update K set ID = 2", StatementKind::Update},
        {"delete from K", StatementKind::Delete},
        {"create table K2 (ID integer)", StatementKind::Ddl},
        {"execute procedure PK", StatementKind::ExecProcedure},
        {"select ID from K for update", StatementKind::SelectForUpdate},
        {"set generator G_K to 5", StatementKind::SetGenerator},
        {"savepoint S1", StatementKind::Savepoint},
        {"commit", StatementKind::Commit},
        {"rollback", StatementKind::Rollback},
    };
    for (const Case& item : cases) {
        // The statements are prepared but not executed, so "commit" and "rollback" do not end the
        // fixture's transaction and K2 is not created.
        auto statement = f.statement(item.sql);
        EXPECT_EQ(statement->kind(), item.kind) << item.sql.toStdString();
    }
    // K has no index, so the plan has to read the table in natural order.
    EXPECT_TRUE(f.statement("select ID from K where ID = 1")->plan().contains("NATURAL"));
    EXPECT_THROW(f.statement("select from where"), DatabaseError);
}

TEST(Statement, AffectedRowsCountEachKindOfChange)
{
    Fixture f;
    f.temp.execute({"create table R (ID integer)", "insert into R values (1)", "insert into R values (2)",
                    "insert into R values (3)"});
    // Of the IDs 1, 2 and 3, two are at least 2 and become 12 and 13. For this update
    // rowsAffected() equals the count of updated rows.
    auto update = f.statement("update R set ID = ID + 10 where ID >= :FROM");
    update->setParam("FROM", 2);
    update->execute();
    EXPECT_EQ(update->affectedRows().updated, 2);
    EXPECT_EQ(update->rowsAffected(), 2);
    auto remove = f.statement("delete from R");
    remove->execute();
    // All three rows are deleted, the two changed ones included, because both statements run in
    // the same transaction.
    EXPECT_EQ(remove->affectedRows().deleted, 3);
    auto insert = f.statement("insert into R select 1 from rdb$database");
    insert->execute();
    EXPECT_EQ(insert->affectedRows().inserted, 1);
}

TEST(Statement, ColumnDescriptorsNameFieldRelationAliasAndType)
{
    Fixture f;
    f.temp.execute({"create table GEN_T (NUM_INDIV integer not null, NOM_INDIV varchar(40) character set ISO8859_1, "
                    "MEMO blob sub_type text, DATA blob sub_type binary, PRIX numeric(15,2))"});
    // The columns cover an alias, plain text, both kinds of blob, a scaled number and an
    // expression that belongs to no table but is still counted.
    auto select = f.statement("select NUM_INDIV as NUMERO, NOM_INDIV, MEMO, DATA, PRIX, 1 + 1 from GEN_T");
    ASSERT_EQ(select->columnCount(), 6);
    const ColumnInfo& numero = select->column(0);
    // name is the field in the table, alias the name given in the query; the two differ when AS is
    // used.
    EXPECT_EQ(numero.name, "NUM_INDIV");
    EXPECT_EQ(numero.alias, "NUMERO");
    EXPECT_EQ(numero.relation, "GEN_T");
    EXPECT_EQ(numero.owner, "SYSDBA");
    EXPECT_EQ(numero.sqlType, SQL_LONG);
    EXPECT_FALSE(numero.nullable);
    const ColumnInfo& nom = select->column(1);
    EXPECT_EQ(nom.sqlType, SQL_VARYING);
    // The length equals the declared 40 characters; ISO8859_1 takes one byte for each.
    EXPECT_EQ(nom.length, 40u);
    EXPECT_EQ(nom.charSet, 21);
    EXPECT_TRUE(nom.nullable);
    EXPECT_TRUE(select->column(2).isTextBlob());
    EXPECT_TRUE(select->column(3).isBlob());
    EXPECT_FALSE(select->column(3).isTextBlob());
    EXPECT_EQ(select->column(4).scale, -2);
    // The lookup goes by alias and ignores case. An absent column gives -1 here, whereas value()
    // with an unknown name throws.
    EXPECT_EQ(select->columnIndex("numero"), 0);
    EXPECT_EQ(select->columnIndex("NOM_INDIV"), 1);
    EXPECT_EQ(select->columnIndex("ABSENT"), -1);

    auto insert = f.statement("insert into GEN_T (NUM_INDIV, PRIX) values (:N, :P)");
    ASSERT_EQ(insert->paramCount(), 2);
    // A parameter is described by the column it goes to, which is what setParam needs to convert
    // and scale the value.
    EXPECT_EQ(insert->paramInfo(0).sqlType, SQL_LONG);
    EXPECT_EQ(insert->paramInfo(1).scale, -2);
}

TEST(Statement, ProceduresGiveTheirOutputsAsARow)
{
    Fixture f;
    f.temp.execute({"create table SEQ (ID integer generated by default as identity, NAME varchar(10))",
                    "create procedure P_SUM (A integer, B integer) returns (TOTAL integer, LABEL varchar(20)) as "
                    "begin TOTAL = A + B; LABEL = 'somme'; end",
                    "create procedure P_RANGE (N integer) returns (I integer) as "
                    "begin I = 1; while (I <= N) do begin suspend; I = I + 1; end end"});
    auto exec = f.statement("execute procedure P_SUM(:A, :B)");
    exec->setParam("A", 2);
    exec->setParam("B", 40);
    exec->execute();
    // EXECUTE PROCEDURE has no cursor: its outputs are there right after execute(), without a
    // fetch.
    ASSERT_TRUE(exec->hasRow());
    EXPECT_EQ(exec->value("TOTAL"), QVariant(42));
    EXPECT_EQ(exec->value("LABEL"), QVariant("somme"));
    EXPECT_TRUE(exec->fetch()); // the one row, for callers that fetch
    EXPECT_FALSE(exec->fetch());

    // A procedure with SUSPEND is read like a table; for N = 3 it gives 1, 2 and 3, hence the sum
    // of 6.
    auto range = f.statement("select I from P_RANGE(:N)");
    range->setParam("N", 3);
    range->execute();
    int sum = 0;
    while (range->fetch())
        sum += range->value(0).toInt();
    EXPECT_EQ(sum, 6);

    // INSERT with RETURNING behaves like the procedure call: its row can be read straight after
    // execute().
    auto returning = f.statement("insert into SEQ (NAME) values (:NAME) returning ID");
    returning->setParam("NAME", "a");
    returning->execute();
    EXPECT_EQ(returning->value("ID"), QVariant(1));
    // The second run reuses the bound NAME. The identity must have moved on to 2, which shows that
    // the row was replaced and not left over from the first run.
    returning->execute();
    EXPECT_EQ(returning->value(0), QVariant(2));
}

TEST(Statement, RowBufferCopiesDecodeLaterThroughTheLayout)
{
    Fixture f;
    f.temp.execute({"create table ROWS_T (ID integer, NAME varchar(10), AMOUNT numeric(15,2))",
                    "insert into ROWS_T values (1, 'un', 1.10)", "insert into ROWS_T values (2, null, 2.20)"});
    auto select = f.statement("select ID, NAME, AMOUNT from ROWS_T order by ID");
    select->execute();
    std::vector<QByteArray> copies;
    // Each row is copied out before the next fetch. QByteArray makes its own copy of the given
    // number of bytes, so zero bytes in the buffer do no harm.
    while (select->fetch())
        copies.emplace_back(select->rowBuffer(), int(select->rowBufferSize()));
    ASSERT_EQ(copies.size(), 2u);
    // The layout is held by reference and belongs with the statement, which must stay alive and
    // prepared while the copies are decoded.
    const RowLayout& layout = select->rowLayout();
    EXPECT_EQ(layout.columnCount(), 3);
    EXPECT_EQ(layout.bufferSize(), select->rowBufferSize());
    EXPECT_EQ(layout.value(copies[0].constData(), 1), QVariant("un"));
    // The second row has no NAME. The null state is read from the copied bytes, so a copy is
    // complete without the statement's current row.
    EXPECT_TRUE(layout.isNull(copies[1].constData(), 1));
    EXPECT_EQ(layout.value(copies[1].constData(), 2).value<Decimal>().toString(), "2.20");
    EXPECT_EQ(layout.value(copies[1].constData(), 0), QVariant(2));
}

TEST(Statement, PreparedStatementsSurviveAReconnect)
{
    Fixture f;
    f.temp.execute({"create table RC (ID integer)", "insert into RC values (5)"});
    auto select = f.statement("select ID from RC where ID = :ID");
    select->setParam("ID", 5);
    f.temp.database().disconnect();
    // Disconnecting ends the prepared state, but the object keeps the SQL text and the value 5
    // that was bound before.
    EXPECT_FALSE(select->prepared());
    f.temp.database().connect();
    select->execute(); // prepared again, parameter values kept
    ASSERT_TRUE(select->fetch());
    EXPECT_EQ(select->value(0), QVariant(5));
}

TEST(Statement, MisuseRaisesInsteadOfCrashing)
{
    Fixture f;
    Statement unprepared(&f.temp.database(), &f.transaction);
    EXPECT_THROW(unprepared.execute(), DatabaseError);
    auto select = f.statement("select 1 from rdb$database");
    // The statement is prepared but has not run, so there is no row to read from.
    EXPECT_THROW(select->value(0), DatabaseError); // no row yet
    select->execute();
    ASSERT_TRUE(select->fetch());
    // The query has one column, so index 3 is out of range. The setParam below fails in the same
    // way, as there is no parameter 0.
    EXPECT_THROW(select->value(3), DatabaseError);
    EXPECT_THROW(select->value("NONE"), DatabaseError);
    EXPECT_THROW(select->setParam(0, 1), DatabaseError);
    // A missing transaction is tolerated by the constructor and reported when the statement is
    // prepared.
    Statement noTransaction(&f.temp.database(), nullptr);
    EXPECT_THROW(noTransaction.prepare("select 1 from rdb$database"), DatabaseError);
}

TEST(Statement, TimestampInADaylightSavingGapKeepsItsStoredFields)
{
    // A null array means that TZ was not set, which differs from set but empty; the end of the
    // test needs this to put back the right state.
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", "Europe/Paris");
    // The C library reads TZ again on this call, so it follows both changes of the variable.
    tzset();
    {
        // The block destroys the fixture while the Paris zone is still in force, before the old
        // one is put back.
        Fixture f;
        f.temp.execute({"create table GAP (TS timestamp)", "insert into GAP values ('2026-03-29 02:30:00')"});
        const QDateTime read = singleValue(f.temp.database(), f.transaction, "select TS from GAP").toDateTime();
        // In Paris the clocks go from 02:00 to 03:00 on this day, so 02:30 does not exist as local
        // time. A QDateTime in local time would be shifted or invalid, but the stored fields must
        // come back as they are.
        EXPECT_TRUE(read.isValid());
        EXPECT_EQ(read.date(), QDate(2026, 3, 29));
        EXPECT_EQ(read.time(), QTime(2, 30));
        auto update = f.statement("update GAP set TS = :TS");
        // Writing the value back must not shift it either: a second read has to give 02:30 again.
        update->setParam("TS", read);
        update->execute();
        EXPECT_EQ(singleValue(f.temp.database(), f.transaction, "select TS from GAP").toDateTime().time(),
                  QTime(2, 30));
    }
    if (previous.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", previous);
    tzset();
}

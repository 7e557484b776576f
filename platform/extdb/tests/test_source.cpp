// The outside-data layer on SQLite files made by the test and read back
// through the ODBC driver: the catalogue without system tables, odd names
// through the quoting, values (booleans, dates, nulls, accented text) as
// they were written, and every failure a SourceError with the driver's text.

#include "platform/extdb/connection_string.h"
#include "platform/extdb/data_sources.h"
#include "platform/extdb/source.h"
#include "sqlite_fixture.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the global
// namespace beside QString. A failed comparison then shows readable text in quotes.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// The user odbc.ini of the whole program, set before any ODBC call since the
// driver manager reads it once.
QString& odbcIniFolder()
{
    // The folder is static so that odbc.ini and dsn.db stay on disk for the whole run; the
    // directory is removed when the program exits.
    static QTemporaryDir folder;
    return *new QString(folder.path());
}

// Runs once before the first test. It makes the application object that Qt SQL expects, then
// writes a private odbc.ini and points the driver manager at it.
class ExtdbEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so all
        // three have to be static rather than locals of SetUp().
        static int argc = 1;
        static char name[] = "platform_extdb_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        const QString folder = odbcIniFolder();
        const QString ini = folder + QStringLiteral("/odbc.ini");
        {
            // The inner block closes the database before anything opens it through ODBC.
            extdbtest::SqliteFile file(folder + QStringLiteral("/dsn.db"));
            file.exec(QStringLiteral("create table CONTACTS (NOM text)"));
            file.exec(QStringLiteral("insert into CONTACTS values ('Martin')"));
        }
        QFile out(ini);
        out.open(QIODevice::WriteOnly);
        // TamroEssai leads to the dsn.db made above and can be opened. TamroAutre names a file
        // that is not made here, so the tests look for it only in the list.
        out.write(QStringLiteral("[TamroEssai]\nDescription=Source d'essai\nDriver=SQLite3\nDatabase=%1/dsn.db\n\n"
                                 "[TamroAutre]\nDriver=SQLite3\nDatabase=%1/absent.db\n")
                      .arg(folder)
                      .toUtf8());
        out.close();
        // The driver manager takes the user's data sources from the file ODBCINI names, so the
        // tests do not depend on the odbc.ini of whoever runs them.
        qputenv("ODBCINI", ini.toLocal8Bit());
    }
};

// Initialised before main(), so the environment is registered by the time the tests start.
// GoogleTest takes ownership of the object and deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new ExtdbEnvironment);

// Decides by opening a real, empty database rather than by searching the list of drivers. A
// SourceError of whatever cause counts as no driver, and the warning keeps its text.
bool sqliteDriverPresent()
{
    try {
        QTemporaryDir folder;
        {
            // The file must exist first, because the connection string carries NoCreat=1. The
            // unnamed object creates it and closes it within this one statement.
            extdbtest::SqliteFile(folder.path() + QStringLiteral("/probe.db"));
        }
        extdb::Source source(extdb::sqliteConnectionString(folder.path() + QStringLiteral("/probe.db")));
        return true;
    } catch (const extdb::SourceError& error) {
        qWarning("no SQLite source: %s", qPrintable(error.message()));
        return false;
    }
}

// A macro because GTEST_SKIP() returns from the function that holds it: inside a helper function
// it would leave the helper and the test body would go on. Use it directly in a test body.
#define SKIP_WITHOUT_SQLITE_DRIVER()                                                                                   \
    if (!sqliteDriverPresent())                                                                                        \
    GTEST_SKIP() << "no SQLite ODBC driver (libsqliteodbc) registered"

// GoogleTest builds a new fixture for each test, so each one gets its own folder and database, and
// a row added by one test is not seen by the next.
class SourceTest : public ::testing::Test {
protected:
    // Writes through the sqlite3 library, so it works without the ODBC driver and runs before a
    // test can skip. The file is closed when the constructor ends, ahead of the Source the test
    // opens.
    SourceTest()
    {
        extdbtest::SqliteFile file(path());
        // The declared types boolean, date and datetime matter: SQLite stores plain integers and
        // text here, and the declaration is what tells the driver how to describe a column.
        file.exec(QStringLiteral("create table INDIV (ID integer primary key autoincrement, NOM text, \"Prénom\" "
                                 "text, SOCIETE boolean, NAISS date, MODIF datetime, MONTANT real)"));
        file.exec(QStringLiteral("insert into INDIV (NOM, \"Prénom\", SOCIETE, NAISS, MODIF, MONTANT) values "
                                 "('Lefèvre', 'Éléonore', 0, '2009-03-07', '2009-03-07 10:11:12', 2.5)"));
        // Only NOM and SOCIETE are filled, so this second row checks nulls in a text, a date, a
        // datetime and a real column at once.
        file.exec(QStringLiteral("insert into INDIV (NOM, \"Prénom\", SOCIETE, NAISS, MODIF, MONTANT) values "
                                 "('GAEC DU PRÉ', null, 1, null, null, null)"));
        // Inside a quoted SQL name a doubled quote stands for one, so the table is really called
        // Suivi d'O"Neil.
        file.exec(QStringLiteral("create table \"Suivi d'O\"\"Neil\" (NUM integer, OBS text)"));
        file.exec(QStringLiteral("insert into \"Suivi d'O\"\"Neil\" values (7, 'ok')"));
        file.exec(QStringLiteral("create table VIDE (A integer)"));
        file.exec(QStringLiteral("create view V_INDIV as select NOM from INDIV"));
    }
    QString path() const { return m_folder.path() + QStringLiteral("/source.db"); }
    QString connection() const { return extdb::sqliteConnectionString(path()); }

    QTemporaryDir m_folder;
};

TEST_F(SourceTest, ListsTablesAndViewsWithoutSystemTables)
{
    SKIP_WITHOUT_SQLITE_DRIVER();
    extdb::Source source(connection());
    QStringList tables = source.tables();
    // Sorted so that the test does not depend on the catalogue's order. The comparison goes by
    // character code, which puts VIDE before V_INDIV, since "I" comes before "_".
    tables.sort();
    // sqlite_sequence (made by autoincrement) is a system table.
    EXPECT_EQ(tables,
              (QStringList{QStringLiteral("INDIV"), QStringLiteral("Suivi d'O\"Neil"), QStringLiteral("VIDE"),
                           QStringLiteral("V_INDIV")}));
    EXPECT_EQ(source.identifierQuote(), QLatin1Char('"'));
}

TEST_F(SourceTest, ReadsATableWhoseNameHoldsABlankAndAQuote)
{
    SKIP_WITHOUT_SQLITE_DRIVER();
    extdb::Source source(connection());
    const QString table = QStringLiteral("Suivi d'O\"Neil");
    // The apostrophe and the blank pass unchanged; only the inner double quote is doubled.
    EXPECT_EQ(source.quotedTableName(table), QStringLiteral("\"Suivi d'O\"\"Neil\""));
    EXPECT_EQ(source.columnNames(table), (QStringList{QStringLiteral("NUM"), QStringLiteral("OBS")}));
    EXPECT_EQ(source.rowCount(table), 1);
    extdb::Reader reader = source.read(table);
    ASSERT_TRUE(reader.next());
    EXPECT_EQ(reader.value(0).toInt(), 7);
    EXPECT_EQ(reader.value(1).toString(), QStringLiteral("ok"));
    EXPECT_FALSE(reader.next());
}

TEST_F(SourceTest, BooleansDatesNullsAndAccentedTextComeBackRight)
{
    SKIP_WITHOUT_SQLITE_DRIVER();
    extdb::Source source(connection());
    const QList<extdb::Column> columns = source.columns(QStringLiteral("INDIV"));
    // Stops the test here if a column is missing, since the checks below index the list directly.
    ASSERT_EQ(columns.size(), 7);
    EXPECT_EQ(columns[2].name, QStringLiteral("Prénom"));
    EXPECT_TRUE(columns[3].isBoolean());
    EXPECT_TRUE(columns[4].isDate());
    extdb::Reader reader = source.read(QStringLiteral("INDIV"));
    ASSERT_TRUE(reader.next());
    QVariantList row = reader.values();
    EXPECT_EQ(row[1].toString(), QStringLiteral("Lefèvre"));
    EXPECT_EQ(row[2].toString(), QStringLiteral("Éléonore"));
    // The type is checked apart from the value, because a plain integer 0 would also give false
    // through toBool().
    EXPECT_EQ(row[3].metaType().id(), QMetaType::Bool);
    EXPECT_FALSE(row[3].toBool());
    EXPECT_EQ(row[4].toDate(), QDate(2009, 3, 7));
    EXPECT_EQ(row[5].toDateTime(), QDateTime(QDate(2009, 3, 7), QTime(10, 11, 12)));
    EXPECT_DOUBLE_EQ(row[6].toDouble(), 2.5);
    ASSERT_TRUE(reader.next());
    row = reader.values();
    EXPECT_EQ(row[1].toString(), QStringLiteral("GAEC DU PRÉ"));
    EXPECT_TRUE(row[3].toBool());
    // Prénom, NAISS, MODIF and MONTANT were inserted as null and must come back as invalid
    // QVariants, not as an empty text, a null date or 0.
    for (int column : {2, 4, 5, 6})
        EXPECT_FALSE(row[column].isValid()) << column;
    EXPECT_FALSE(reader.next());
}

TEST_F(SourceTest, AnEmptyTableHasItsColumnsAndNoRow)
{
    SKIP_WITHOUT_SQLITE_DRIVER();
    extdb::Source source(connection());
    // The column list must not depend on there being a row to read.
    EXPECT_EQ(source.columnNames(QStringLiteral("VIDE")), QStringList{QStringLiteral("A")});
    EXPECT_EQ(source.rowCount(QStringLiteral("VIDE")), 0);
    extdb::Reader reader = source.read(QStringLiteral("VIDE"));
    EXPECT_FALSE(reader.next());
}

TEST_F(SourceTest, ANameTheCatalogueLacksIsRefusedBeforeAnySql)
{
    SKIP_WITHOUT_SQLITE_DRIVER();
    extdb::Source source(connection());
    // The names are an existing table followed by a second statement, an existing table in the
    // wrong case, a qualified name that tries to close the quote and comment out the rest, and a
    // null string. Names must match the catalogue exactly, so "indiv" does not stand for INDIV.
    for (const QString& name : {QStringLiteral("INDIV; drop table VIDE"), QStringLiteral("indiv"),
                                QStringLiteral("main.VIDE\" where 1=0 --"), QString()}) {
        EXPECT_FALSE(source.hasTable(name)) << name.toStdString();
        EXPECT_THROW(source.read(name), extdb::SourceError) << name.toStdString();
    }
    // VIDE can still be counted, which shows that the "drop table" in the first name was never
    // run.
    EXPECT_EQ(source.rowCount(QStringLiteral("VIDE")), 0);
}

TEST_F(SourceTest, AReaderOutlivesItsSource)
{
    SKIP_WITHOUT_SQLITE_DRIVER();
    // Reader has no default constructor, so an optional lets it be declared outside the block and
    // filled inside it.
    std::optional<extdb::Reader> reader;
    {
        extdb::Source source(connection());
        // The Source is destroyed at the end of this block. The reader goes on with its own share
        // of the connection, and all reading happens after that.
        reader.emplace(source.read(QStringLiteral("INDIV")));
    }
    int rows = 0;
    while (reader->next())
        ++rows;
    EXPECT_EQ(rows, 2);
}

TEST_F(SourceTest, WronglyEncodedTextIsReadWithoutFailing)
{
    SKIP_WITHOUT_SQLITE_DRIVER();
    {
        extdbtest::SqliteFile file(path());
        // The bytes E8 and FF do not form valid UTF-8 here. Only NOM is given, so the other
        // columns of this third row are null, apart from the automatic ID.
        file.insertRawText(QStringLiteral("insert into INDIV (NOM) values (?)"), QByteArray("Lef\xe8vre\xff", 9));
    }
    extdb::Source source(connection());
    extdb::Reader reader = source.read(QStringLiteral("INDIV"));
    int rows = 0;
    while (reader.next()) {
        ++rows;
        // Checks that a value arrives for each row without fixing how the bad bytes are shown.
        EXPECT_TRUE(reader.value(1).isValid());
    }
    EXPECT_EQ(rows, 3);
}

// Needs no SQLite driver and so does not skip: the driver name is unknown on purpose, and the
// refusal must repeat it.
TEST(SourceFailure, ARefusedConnectionGivesTheDriversMessage)
{
    try {
        extdb::Source source(QStringLiteral("DRIVER={PiloteInconnu};Database=/nulle/part;"));
        FAIL() << "no error";
    } catch (const extdb::SourceError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("PiloteInconnu"))) << error.message().toStdString();
    }
}

TEST(SourceFailure, FilesThatAreNoDatabaseGiveTheDriversMessage)
{
    SKIP_WITHOUT_SQLITE_DRIVER();
    QTemporaryDir folder;
    struct Case {
        const char* name;
        QByteArray content;
        const char* message;
    };
    // The text file is 25 bytes repeated 200 times, 5000 in all, so it is well past the size of an
    // SQLite header and is refused for its content. An empty content means that no file is written
    // at all.
    const Case cases[] = {
        {"texte.db", QByteArray("NOM;PRENOM\nMartin;Claire\n").repeated(200), "not a database"},
        {"absent.db", QByteArray(), "connect failed"},
    };
    for (const Case& c : cases) {
        const QString path = folder.path() + QLatin1Char('/') + QLatin1String(c.name);
        if (!c.content.isEmpty()) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(c.content);
        }
        try {
            extdb::Source source(extdb::sqliteConnectionString(path));
            ADD_FAILURE() << c.name << " opened";
        } catch (const extdb::SourceError& error) {
            EXPECT_TRUE(error.message().contains(QLatin1String(c.message))) << error.message().toStdString();
        }
        // Holds in both cases: the text file is still there after the refusal, and opening the
        // missing path has not left an empty database behind.
        EXPECT_EQ(QFile::exists(path), !c.content.isEmpty()) << "a missing file is not created";
    }
}

TEST(SourceFailure, ATruncatedFileFailsWithASourceErrorAndNoCrash)
{
    SKIP_WITHOUT_SQLITE_DRIVER();
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/tronque.db");
    {
        extdbtest::SqliteFile file(path);
        file.exec(QStringLiteral("create table T (A integer, B text)"));
        // The 20000 rows spread the table over many pages, so cutting the file in half is sure to
        // remove pages the reader needs.
        file.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) "
                                 "insert into T select i, printf('ligne %d de la table', i) from n"));
    }
    QFile file(path);
    const qint64 size = file.size();
    ASSERT_TRUE(file.resize(size / 2));
    bool failed = false;
    int rows = 0;
    // Opening and reading share one try block, because the damage may be noticed at either point.
    // Both must report it as a SourceError.
    try {
        extdb::Source source(extdb::sqliteConnectionString(path));
        extdb::Reader reader = source.read(QStringLiteral("T"));
        while (reader.next())
            ++rows;
    } catch (const extdb::SourceError& error) {
        failed = true;
        EXPECT_FALSE(error.message().isEmpty());
    }
    EXPECT_TRUE(failed) << rows << " rows read from half a file";
}

TEST(QuoteIdentifierPart, QuotesForTheSourcesDialect)
{
    struct Case {
        QString part;
        QChar quote;
        QString expected; // empty: refused
    };
    // With "[" the closing mark is "]", so that is the character doubled: Suivi]s gives
    // [Suivi]]s]. A dot is kept inside the quotes, since this function handles one part and does
    // not split names. An empty part is refused even when there is a quote character.
    const Case cases[] = {
        {QStringLiteral("O_INDIV"), QLatin1Char('"'), QStringLiteral("\"O_INDIV\"")},
        {QStringLiteral("a \"b\""), QLatin1Char('"'), QStringLiteral("\"a \"\"b\"\"\"")},
        {QStringLiteral("x`y"), QLatin1Char('`'), QStringLiteral("`x``y`")},
        {QStringLiteral("Suivi]s"), QLatin1Char('['), QStringLiteral("[Suivi]]s]")},
        {QStringLiteral("a.b"), QLatin1Char('"'), QStringLiteral("\"a.b\"")},
        {QStringLiteral("PLAIN_1"), QLatin1Char(' '), QStringLiteral("PLAIN_1")},
        {QStringLiteral("not plain"), QLatin1Char(' '), QString()},
        {QString(), QLatin1Char('"'), QString()},
    };
    for (const Case& c : cases) {
        if (c.expected.isEmpty())
            EXPECT_THROW(extdb::quoteIdentifierPart(c.part, c.quote), extdb::SourceError) << c.part.toStdString();
        else
            EXPECT_EQ(extdb::quoteIdentifierPart(c.part, c.quote), c.expected);
    }
}

TEST(SmoothValue, TheDriversQuirksInOnePlace)
{
    // The Qt type is Int here, so the column can be known as Boolean only by its ODBC type.
    const extdb::Column bit{QStringLiteral("B"), QMetaType(QMetaType::Int), -7};
    const extdb::Column date{QStringLiteral("D"), QMetaType(QMetaType::QDate), 91};
    const extdb::Column stamp{QStringLiteral("T"), QMetaType(QMetaType::QDateTime), 93};
    const extdb::Column text{QStringLiteral("X"), QMetaType(QMetaType::QString), 12};
    struct Case {
        const char* what;
        QVariant value;
        // A reference, so the four columns above have to outlive the table of cases.
        const extdb::Column& column;
        QVariant expected;
    };
    // Slashed dates are read month first: 03/07/09 is 7 March 2009. Two-digit years fall in either
    // century, 09 giving 2009 and 45 giving 1945. The same text in a text column stays as it is,
    // and a date that cannot be read is kept as text rather than lost.
    const Case cases[] = {
        {"Access true", QVariant(-1), bit, QVariant(true)},
        {"Access false", QVariant(0), bit, QVariant(false)},
        {"boolean as text", QVariant(QStringLiteral("1")), bit, QVariant(true)},
        {"Access date as text", QVariant(QStringLiteral("03/07/09 00:00:00")), date, QVariant(QDate(2009, 3, 7))},
        {"Access stamp as text", QVariant(QStringLiteral("03/07/09 10:11:12")), stamp,
         QVariant(QDateTime(QDate(2009, 3, 7), QTime(10, 11, 12)))},
        {"older two-digit year", QVariant(QStringLiteral("12/31/45 00:00:00")), date, QVariant(QDate(1945, 12, 31))},
        {"ISO date text", QVariant(QStringLiteral("2009-03-07")), date, QVariant(QDate(2009, 3, 7))},
        {"empty date", QVariant(QStringLiteral(" ")), date, QVariant()},
        {"unreadable date kept", QVariant(QStringLiteral("bientôt")), date, QVariant(QStringLiteral("bientôt"))},
        {"null", QVariant(QMetaType(QMetaType::Int)), bit, QVariant()},
        {"text unchanged", QVariant(QStringLiteral("03/07/09")), text, QVariant(QStringLiteral("03/07/09"))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(extdb::smoothValue(c.value, c.column), c.expected) << c.what;
}

TEST(ConnectionStrings, TheDialogsStringsAndTheMaskedForm)
{
    EXPECT_EQ(extdb::accessConnectionString(QStringLiteral("/data/rma.mdb")),
              QStringLiteral("DRIVER={MDBTools};DBQ=/data/rma.mdb;"));
    // The semicolon and the closing brace force the value into braces, where "}" is written twice.
    // The next case shows that a blank alone does not.
    EXPECT_EQ(extdb::accessConnectionString(QStringLiteral("/mes données/a;b}.mdb")),
              QStringLiteral("DRIVER={MDBTools};DBQ={/mes données/a;b}}.mdb};"));
    EXPECT_EQ(extdb::accessConnectionString(QStringLiteral("/mes données/rma.mdb")),
              QStringLiteral("DRIVER={MDBTools};DBQ=/mes données/rma.mdb;"));
    EXPECT_EQ(extdb::sqliteConnectionString(QStringLiteral("/tmp/s.db")),
              QStringLiteral("DRIVER={SQLite3};Database=/tmp/s.db;NoCreat=1;"));
    EXPECT_EQ(extdb::dataSourceConnectionString(QStringLiteral("RMA"), QStringLiteral("u"), QStringLiteral("p;q")),
              QStringLiteral("DSN=RMA;UID=u;PWD={p;q};"));
    struct Case {
        QString connection;
        QString masked;
    };
    // The mask has eight stars whatever the password's length, so it does not give the length
    // away. The key is found in either case and keeps its spelling, and a braced value is hidden
    // up to its real closing brace, past the ";" and the doubled "}". A text without pairs comes
    // back unchanged.
    const Case cases[] = {
        {QStringLiteral("DSN=RMA;UID=u;PWD=secret;"), QStringLiteral("DSN=RMA;UID=u;PWD=********;")},
        {QStringLiteral("DSN=RMA;pwd={se;cr}}et};UID=u"), QStringLiteral("DSN=RMA;pwd=********;UID=u")},
        {QStringLiteral("DSN=RMA;UID=u"), QStringLiteral("DSN=RMA;UID=u")},
        {QStringLiteral("DRIVER={SQLite3};Database={/a;b};"), QStringLiteral("DRIVER={SQLite3};Database={/a;b};")},
        {QStringLiteral("/tamro/Ressources-0/"), QStringLiteral("/tamro/Ressources-0/")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(extdb::maskedConnectionString(c.connection), c.masked);
    // The blank before PWD is dropped from the key. The braces are removed and "}}" becomes "}",
    // so the semicolon inside does not start a fourth pair.
    const auto pairs = extdb::connectionPairs(QStringLiteral("DSN=RMA; PWD={a;b}}c};UID=u"));
    ASSERT_EQ(pairs.size(), 3);
    EXPECT_EQ(pairs[1].first, QStringLiteral("PWD"));
    EXPECT_EQ(pairs[1].second, QStringLiteral("a;b}c"));
}

TEST(ConnectionStrings, AFileNameWithBlanksOpensAndOneWithASemicolonIsRefused)
{
    SKIP_WITHOUT_SQLITE_DRIVER();
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/mes données 2009.db");
    {
        extdbtest::SqliteFile file(path);
        file.exec(QStringLiteral("create table T (A integer)"));
    }
    extdb::Source source(extdb::sqliteConnectionString(path));
    EXPECT_EQ(source.tables(), QStringList{QStringLiteral("T")});
    // The SQLite driver reads no braced value: such a name is refused up front.
    EXPECT_THROW(extdb::sqliteConnectionString(folder.path() + QStringLiteral("/a;b.db")), extdb::SourceError);
}

TEST(AccessDriver, AMissingFileIsRefusedThroughTheMdbToolsDriver)
{
    // No Access file can be written here: the reading is covered by the
    // SQLite files through the same code, the driver string by this case.
    try {
        extdb::Source source(extdb::accessConnectionString(QStringLiteral("/nulle/part/rma.mdb")));
        FAIL() << "opened";
    } catch (const extdb::SourceError& error) {
        // This is the driver manager's own message when it cannot load the driver library, so it
        // says nothing about the missing file and the test is skipped.
        if (error.message().contains(QStringLiteral("Can't open lib")))
            GTEST_SKIP() << "no MDBTools ODBC driver registered";
        EXPECT_FALSE(error.message().isEmpty());
    }
}

TEST(DataSources, TheUsersOdbcIniIsListedAndOpens)
{
    SKIP_WITHOUT_SQLITE_DRIVER();
    const QList<extdb::DataSourceName> names = extdb::dataSources();
    QStringList user;
    // System data sources differ from one machine to another, so only the user's own, which come
    // from the odbc.ini written in SetUp(), are compared.
    for (const extdb::DataSourceName& name : names)
        if (!name.system)
            user << name.name;
    EXPECT_TRUE(user.contains(QStringLiteral("TamroEssai"))) << user.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(user.contains(QStringLiteral("TamroAutre")));
    extdb::Source source(extdb::dataSourceConnectionString(QStringLiteral("TamroEssai")));
    EXPECT_EQ(source.tables(), QStringList{QStringLiteral("CONTACTS")});
    EXPECT_THROW(extdb::Source(extdb::dataSourceConnectionString(QStringLiteral("TamroAbsente"))), extdb::SourceError);
}

} // namespace

// The organisation's parameters the schema delivers: a new database holds
// every key its table lists, with a label and a comment, and an upgrade adds
// the missing keys while leaving the values an installation already set.

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "db/tool/admin_account.h"
#include "db/tool/schema_installer.h"
#include "db/tool/schema_scripts.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

using testdb::EmbeddedTestDatabase;
using testdb::execute;
using testdb::firstValue;

namespace {

// The keys of the first column of the schema folder's parameter table.
QSet<QString> documentedKeys()
{
    QFile file(QDir(SchemaScripts::findRootFolder()).filePath(QStringLiteral("schema/PARAMETERS.md")));
    // A failed open is reported but does not stop the function: the set then comes back empty.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QSet<QString> keys;
    // Takes a name between backquotes that begins with a capital and has at least one more
    // capital, digit or underscore. `FONT_SIZE` is captured as FONT_SIZE, without the quotes.
    static const QRegularExpression key(QStringLiteral("`([A-Z][A-Z0-9_]+)`"));
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Keeps the table rows whose first cell begins with a quoted key; headings, separators and
        // prose are passed over.
        if (!line.startsWith(QLatin1String("| `")))
            continue;
        // The line begins with '|', so section 0 is the empty text before it and section 1 is the
        // first cell. Keys quoted in the other cells are left out.
        const QString firstColumn = line.section(QLatin1Char('|'), 1, 1);
        // One cell may name several keys, so the search goes on through the whole cell.
        for (auto match = key.globalMatch(firstColumn); match.hasNext();)
            keys.insert(match.next().captured(1));
    }
    return keys;
}

// The condition is appended to the query as it stands, so a caller passes a complete clause, the
// word "where" included. With none, every key of the table is returned.
QSet<QString> storedKeys(db::Database& database, const QString& where = {})
{
    db::Transaction transaction(&database);
    transaction.start();
    db::Statement select(&database, &transaction);
    select.prepare(QStringLiteral("select ID_PARAM from APP_PARAM ") + where);
    select.execute();
    QSet<QString> keys;
    while (select.fetch())
        keys.insert(select.value(0).toString());
    select.close();
    transaction.commit();
    return keys;
}

// Gives a null value and a missing row texts of their own, so a failing comparison shows which one
// it met, and neither is mistaken for an empty value such as that of FTP_HOST.
QString valueOf(db::Database& database, const char* key)
{
    const QVariant value =
        firstValue(database, QStringLiteral("select coalesce(VALUE_PARAM, '<null>') from APP_PARAM where ID_PARAM = ?"),
                   {QLatin1String(key)});
    return value.isNull() ? QStringLiteral("<absent>") : value.toString();
}

TEST(ParametersSchema, ANewDatabaseHoldsEveryListedKeyWithItsLabelAndComment)
{
    auto database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::freshCopy());
    const QSet<QString> documented = documentedKeys();
    // A lower bound on what was read from the document: if the parsing found nothing, an empty
    // table would otherwise match it.
    EXPECT_GE(documented.size(), 45);
    // Comparing the sets fails in both directions, for a key delivered without being listed and
    // for one listed without being delivered.
    EXPECT_EQ(storedKeys(*database), documented) << "the table of the schema folder lists what is delivered";
    // Selects the faulty rows and expects none. A label or comment may be neither null nor empty,
    // whereas a value may be empty but not null.
    EXPECT_TRUE(storedKeys(*database,
                           QStringLiteral("where coalesce(NOM_PARAM, '') = '' "
                                          "or coalesce(COMMENT_PARAM, '') = '' or VALUE_PARAM is null"))
                    .isEmpty());
    struct Case {
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"BACKUP_SEQUENCE", "1"},   {"BACKUP_AUTO", "0"},           {"OPT_TIME_FRAPPE", "600"},
        {"PLAN_AM_DEBUT", "08:30"}, {"PLAN_ACT_DEFAULT", "920001"}, {"FONT_SIZE", "10"},
        {"FAC_DECIM_LIGNE", "2"},   {"SQL_PAN_VISIBLE", "OUI"},     {"FTP_HOST", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(valueOf(*database, c.key), QLatin1String(c.value)) << c.key;
}

TEST(ParametersSchema, AnUpgradeAddsTheMissingKeysAndKeepsTheValuesAlreadySet)
{
    const QString path = EmbeddedTestDatabase::freshCopy();
    {
        // An installation from before the parameters were delivered, that
        // already made backups and chose a few settings.
        auto database = EmbeddedTestDatabase::connect(path);
        // Takes the database back to the state before two scripts: their records go first, then
        // two objects and the parameter rows.
        execute(
            *database,
            QStringLiteral("delete from APP_SCHEMA_SCRIPT where NOM_SCH in "
                           "('schema/061-parameters-and-reference-numbers.sql', 'schema/117-contact-parameters.sql')"));
        // The procedure goes before the table, as Firebird refuses to drop a table that a
        // procedure still depends on.
        execute(*database, QStringLiteral("drop procedure P_REF_SP_NEW_NUM"));
        execute(*database, QStringLiteral("drop table REF_SP_NUMERO"));
        execute(*database, QStringLiteral("delete from APP_PARAM"));
        // This row has a value and a comment but no label, so the checks at the end can tell a
        // column that is kept from one that is filled in.
        execute(*database,
                QStringLiteral("insert into APP_PARAM (ID_PARAM, VALUE_PARAM, COMMENT_PARAM) values "
                               "('BACKUP_SEQUENCE', '17', 'notre note')"));
        execute(*database,
                QStringLiteral("insert into APP_PARAM (ID_PARAM, VALUE_PARAM) values ('OPT_MAJ_AUTO', 'OUI')"));
        // An empty value counts as set, unlike the null value of the next row.
        execute(*database, QStringLiteral("insert into APP_PARAM (ID_PARAM, VALUE_PARAM) values ('FTP_HOST', '')"));
        execute(*database, QStringLiteral("insert into APP_PARAM (ID_PARAM) values ('FONT_SIZE')"));
        // A key outside the documented ones, to show that the upgrade does not remove what it does
        // not know.
        execute(*database,
                QStringLiteral("insert into APP_PARAM (ID_PARAM, VALUE_PARAM) values ('SEARCH_FAM009A', "
                               "'NOM_INDIV')"));
        // The attachment is closed before the upgrade opens the same file.
        database->disconnect();
    }
    AdminAccount account;
    account.user = QStringLiteral("SYSDBA");
    SchemaInstaller tool(SchemaScripts(SchemaScripts::findRootFolder()), account);
    // QStringList compares in order, so this also checks that script 061 runs before script 117.
    EXPECT_EQ(tool.upgrade(path),
              QStringList({QStringLiteral("schema/061-parameters-and-reference-numbers.sql"),
                           QStringLiteral("schema/117-contact-parameters.sql")}));

    auto database = EmbeddedTestDatabase::connect(path);
    QSet<QString> expected = documentedKeys();
    // After the upgrade the table must hold the documented keys and this one, and nothing else.
    expected.insert(QStringLiteral("SEARCH_FAM009A"));
    EXPECT_EQ(storedKeys(*database), expected);
    struct Case {
        const char* key;
        const char* value;
    };
    // Covers values kept as they were, an empty value kept empty, a null filled in, and
    // PLAN_AM_FIN, which had no row before the upgrade.
    const Case cases[] = {
        {"BACKUP_SEQUENCE", "17"}, // the next backup must not overwrite the service's files
        {"OPT_MAJ_AUTO", "OUI"},         {"FTP_HOST", ""},
        {"SEARCH_FAM009A", "NOM_INDIV"}, {"FONT_SIZE", "10"}, // no value at all reads as the delivered one
        {"PLAN_AM_FIN", "12:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(valueOf(*database, c.key), QLatin1String(c.value)) << c.key;
    // The row is completed column by column: the comment it had stays, and the label it lacked is
    // added.
    EXPECT_EQ(
        firstValue(*database, QStringLiteral("select COMMENT_PARAM from APP_PARAM where ID_PARAM = 'BACKUP_SEQUENCE'"))
            .toString(),
        QStringLiteral("notre note"));
    EXPECT_FALSE(
        firstValue(*database, QStringLiteral("select NOM_PARAM from APP_PARAM where ID_PARAM = 'BACKUP_SEQUENCE'"))
            .toString()
            .isEmpty());
}

} // namespace

// The RMA import without its window, on a database made from the shipped
// schema, SQLite files through ODBC standing for the Access archive (tables
// CNASEA_<table>): columns matched by name, the labels, the copy replaced
// as a whole or not at all (a missing source, a value the copy refuses, a
// cancel, a second import meanwhile), as a second attachment sees it.

#include "modules/analysis/RmaImport.h"

#include "FormTestSupport.h"
#include "db/testing/committed_statement.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/extdb/connection_string.h"
#include "platform/extdb/source_error.h"
#include "platform/job/cancelled.h"

#include "rma_test_archive.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// GoogleTest finds this through the argument's namespace, so it must stand in the global one,
// where QString lives, and not in the unnamed namespace below. It makes a failed comparison show
// readable text.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with its own folder and
// database and no earlier copy.
class RmaImportTest : public ::testing::Test {
protected:
    RmaImportTest() { formtest::ensureApplication(); }

    // Returns the connection string of a new archive holding that many services. The extra SQL
    // lets a test spoil the archive, for instance by dropping a table.
    QString archive(const QString& name, int services, const char* extra = "")
    {
        return rmatest::archive(m_folder.filePath(name + QStringLiteral(".db")), services, extra);
    }
    // Runs on the calling thread and lets exceptions through, so labels arrive during the call. A
    // null flag means the run cannot be cancelled.
    void import(const QString& connection, const RmaImport::Listener& listener = {},
                const std::atomic_bool* cancelled = nullptr)
    {
        RmaImport::run(*database.connection, connection, RmaImport::Mode::Archive, listener, cancelled);
    }
    // What another workstation reads of the copy.
    QString seen(const QString& sql)
    {
        // A new connection each time: it sees committed data only, not what the import's own
        // transaction has done so far.
        auto other = database.connect();
        return testdb::firstValue(*other, sql).toString();
    }
    // Sums up the copy in one string, such as "3/..." for three persons, then the services as the
    // view joins them. The inner order by makes two equal copies give equal strings, and coalesce
    // is needed because one null would turn a person's whole entry into null and hide it.
    QString copyContent()
    {
        return seen(QStringLiteral(
                   "select count(*) || '/' || list(NOM_INDIV || ':' || coalesce(FAX_INDIV, 'null') || ':' || "
                   "coalesce(DAT_NAIS_INDIV, ''), ',') from (select * from RMA_O_INDIV order by NUM_INDIV)"))
            + u'|'
            + seen(QStringLiteral("select count(*) || '/' || list(NUM_ADM_PREST || ':' || NUM_ADM_VOLPRE || ':' || "
                                  "LIB_ACTION_PREST || ':' || LIB_PROG_PREST || ':' || CONSEILLER_PREST, ',') "
                                  "from (select * from V_RMA_PREST order by NUM_ADM_PREST)"));
    }

    QTemporaryDir m_folder;
    formtest::FormTestDatabase database;
};

// The expected labels number sixteen: the emptying, fourteen steps and the end. The whole list is
// compared, so a step skipped, repeated or out of order fails.
TEST_F(RmaImportTest, CopiesTheFourteenTablesByColumnNameWithTheLabelsUpToTheLast)
{
    QStringList labels;
    RmaImport::Listener listener;
    listener.label = [&labels](const QString& text) { labels << text; };
    import(archive(QStringLiteral("rma"), 3), listener);

    QStringList expected{RmaImport::EmptyingText};
    for (int step = 1; step <= 14; ++step)
        expected << QStringLiteral("Intégration des données RMA (%1/14)").arg(step);
    expected << QStringLiteral("Terminé");
    EXPECT_EQ(labels, expected);
    EXPECT_EQ(seen(QStringLiteral("select count(*) from RMA_O_INDIV")), "3");
    EXPECT_EQ(seen(QStringLiteral("select count(*) from RMA_O_REFPRE")), "1");
    // The mail address has no column here; the fax none in the archive.
    EXPECT_EQ(seen(QStringLiteral("select count(*) from RMA_O_INDIV where FAX_INDIV is null and TEL_INDIV = '0231'")),
              "3");
    EXPECT_EQ(seen(QStringLiteral("select DAT_NAIS_INDIV from RMA_O_INDIV where NUM_INDIV = 2")), "1970-05-03");
    // Each service must receive a positive key of its own; a shared or zero key would bring the
    // count below 3.
    EXPECT_EQ(seen(QStringLiteral("select count(distinct NUM_RUO_PREST) from RMA_O_PREST where NUM_RUO_PREST > 0")),
              "3");
    EXPECT_EQ(seen(QStringLiteral("select NOM_INDIV_PREST || '|' || LIB_VOLACT_PREST || '|' || CONSEILLER_PREST "
                                  "from V_RMA_PREST where NUM_ADM_PREST = 'ADM2'")),
              "NOM2 Jean|Conseil|DUPONT Anne");
    // The second archive is another file with the same content. Rows left from the first import
    // would double the counts or clash on their keys.
    const QString first = copyContent();
    import(archive(QStringLiteral("rma-again"), 3));
    EXPECT_EQ(copyContent(), first) << "the copy is emptied before it is filled";
}

TEST_F(RmaImportTest, AMissingSourceOrARefusedConnectionLeavesThePreviousCopyWhole)
{
    import(archive(QStringLiteral("rma"), 2));
    const QString before = copyContent();
    // Set by any label, even the emptying one, so it proves that the sources are checked before
    // the run announces its first step.
    bool touched = false;
    RmaImport::Listener listener;
    listener.label = [&touched](const QString&) { touched = true; };
    // Caught by hand rather than with EXPECT_THROW because the message, which names the missing
    // table, is checked too.
    try {
        import(archive(QStringLiteral("missing"), 4, "drop table CNASEA_O_VOLACT;"), listener);
        FAIL() << "a missing source is refused";
    } catch (const extdb::SourceError& error) {
        EXPECT_EQ(error.message(), "La table CNASEA_O_VOLACT est absente de la base RMA.");
    }
    EXPECT_FALSE(touched) << "nothing was emptied";
    EXPECT_EQ(copyContent(), before);
    // A driver that does not exist fails on connecting, which has its own exception, apart from a
    // source that is reached but incomplete.
    EXPECT_THROW(import(QStringLiteral("DRIVER={Pas de pilote};DATABASE=/nulle/part.mdb")),
                 RmaImport::ConnectionFailed);
    EXPECT_EQ(copyContent(), before);
}

TEST_F(RmaImportTest, AValueRefusedHalfwayRollsEverythingBackAndOthersSeeTheOldCopyMeanwhile)
{
    import(archive(QStringLiteral("rma"), 2));
    const QString before = copyContent();
    QString seenDuringTheRun;
    RmaImport::Listener listener;
    // Looks at the copy from a second connection when step 9 is announced, late enough for many
    // tables to have been rewritten. The same listener serves both runs.
    listener.label = [&](const QString& text) {
        if (text == RmaImport::stepText(9))
            seenDuringTheRun = copyContent();
    };
    // A second action under the same key: the copy's primary key refuses it at step 8.
    EXPECT_THROW(
        import(archive(QStringLiteral("refused"), 5, "insert into CNASEA_O_ACTION values ('14', 1, 'Bis', 7);"),
               listener),
        db::DatabaseError);
    EXPECT_TRUE(seenDuringTheRun.isEmpty()) << "the run stopped at step 8";
    EXPECT_EQ(copyContent(), before);

    // A run that ends well: the old copy stays in sight until the commit.
    import(archive(QStringLiteral("longer"), 6), listener);
    // The longer archive holds 6 services, yet at step 9 the other connection still reads the 2 of
    // the first import; after the commit it reads 6.
    EXPECT_EQ(seenDuringTheRun, before);
    EXPECT_TRUE(copyContent().startsWith("6/")) << copyContent().toStdString();
}

TEST_F(RmaImportTest, ACancelLeavesThePreviousCopyWhole)
{
    import(archive(QStringLiteral("rma"), 2));
    const QString before = copyContent();
    std::atomic_bool cancelled{false};
    RmaImport::Listener listener;
    // Cancels from within the label of step 5, when earlier tables are already filled, so there is
    // real work to roll back.
    listener.label = [&cancelled](const QString& text) {
        if (text == RmaImport::stepText(5))
            cancelled = true;
    };
    EXPECT_THROW(import(archive(QStringLiteral("cancelled"), 4), listener, &cancelled), job::Cancelled);
    EXPECT_EQ(copyContent(), before);
}

// The second import starts inside a label of the first, on the same thread. It must be refused at
// once: if it waited for the first to finish, neither could go on, because the first resumes only
// when the callback returns.
TEST_F(RmaImportTest, ASecondImportMeanwhileIsRefusedInFrenchAndTheFirstEndsWhole)
{
    // Built beforehand, so the callback has nothing to do but import.
    const QString second = archive(QStringLiteral("second"), 2);
    QString refusal;
    RmaImport::Listener listener;
    listener.label = [&](const QString& text) {
        if (text != RmaImport::stepText(3))
            return;
        auto other = database.connect();
        try {
            RmaImport::run(*other, second, RmaImport::Mode::Archive, {}, nullptr);
        } catch (const db::DatabaseError& error) {
            refusal = error.message();
        }
    };
    import(archive(QStringLiteral("first"), 3), listener);
    EXPECT_EQ(refusal, RmaImport::BusyText);
    EXPECT_TRUE(copyContent().startsWith("3/")) << copyContent().toStdString();
    // The outside database puts a schema before the table, with a dot, where the archive uses an
    // underscore prefix.
    EXPECT_EQ(RmaImport::sourceTable(QStringLiteral("O_INDIV"), RmaImport::Mode::Database), "CNASEA.O_INDIV");
}

} // namespace

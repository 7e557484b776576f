// The quick import of intercommunalities on a database made from the shipped
// schema: found or created once per administrative number, label and type,
// every commune of the rows made a member, refused memberships reported with
// the database's message while the next rows go on, all in one transaction
// that the user keeps or drops; run on a connection worker, off the GUI
// thread, with a cancel between rows.

#include "modules/analysis/UIntercomImport.h"

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "platform/db/connection_worker.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

// Feeds rows of number, label and commune to TIntercomImport::run() and compares the lines it
// reports with what the database then holds. One function supplies a row per call and nothing at
// the end, another receives the lines. The import writes in a transaction that the caller owns, so
// the tests decide between commit and rollback. The last test does the same on a ConnectionWorker,
// where the transaction is made, used and committed by posted work. QString gets a printer for
// readable failures.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

class IntercomImportTest : public ::testing::Test {
protected:
    // Leaves one intercommunality, number 100 of type 260001, that rows can find instead of
    // creating. Commune 99999 is absent, which is what makes a membership fail later.
    IntercomImportTest()
    {
        for (const char* insee : {"01053", "01004", "2A004"})
            exec(QStringLiteral("insert into REF_COMMUNE (NUM_INSEE_COM, LIBELLE_COM) values (?, 'C')"),
                 {QLatin1String(insee)});
        exec(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values (260001, 260, "
                            "'Communauté de communes')"));
        exec(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values (260002, 260, "
                            "'Syndicat')"));
        exec(QStringLiteral("insert into REF_COM_INTER (NUM_ICOM, NUM_ADM_ICOM, NUM_TYPE_ICOM, LIBELLE_ICOM) values "
                            "(next value for INC_NUM_ICOM, '100', 260001, 'Existante')"));
    }
    void exec(const QString& sql, const QVariantList& params = {}) { testdb::execute(*database, sql, params); }
    // Reads through a second connection to the same file, which tells a committed import from a
    // pending one.
    QString stored(const QString& sql)
    {
        auto other = testdb::EmbeddedTestDatabase::connect(path);
        return testdb::firstValue(*other, sql).toString();
    }
    // The position sits behind a shared_ptr because the function may be copied: copies then go on
    // from one common position. With two rows the third call returns nullopt, and so does each
    // call after it.
    static TIntercomImport::Source rowsOf(const QList<QStringList>& rows)
    {
        auto next = std::make_shared<int>(0);
        return [rows, next]() -> std::optional<QStringList> {
            if (*next >= rows.size())
                return std::nullopt;
            return rows[(*next)++];
        };
    }

    // Declared before database, which is opened from it; each test works on its own copy of the
    // file.
    QString path = testdb::EmbeddedTestDatabase::freshCopy();
    std::unique_ptr<db::Database> database = testdb::EmbeddedTestDatabase::connect(path);
};

} // namespace

// Six rows give eight lines: a membership line for each row and two creations. Number 200 is
// created at the first row and found again at the second, fifth and sixth, while 100 is already
// stored and gets no creation line.
TEST_F(IntercomImportTest, TheResultLinesAreExactAndEachIntercommunalityIsCreatedOnce)
{
    db::Transaction transaction(database.get());
    TIntercomImport import(*database, transaction, 260001);
    QList<TIntercomImport::Line> lines;
    const int rows = import.run(rowsOf({{"200", "Pays de Bourg", "01053"},
                                        {"200", "Pays de Bourg", "01004"},
                                        {"300", "Pays de Bourg", "2A004"},
                                        {"100", "Existante", "01053"},
                                        {"200", "Pays de Bourg", "99999"},
                                        {"200", "Pays de Bourg", "2A004"}}),
                                [&lines](const TIntercomImport::Line& line) { lines << line; });
    // The result counts the rows read, the refused fifth one included.
    EXPECT_EQ(rows, 6);
    ASSERT_EQ(lines.size(), 8);
    // A null second text marks the line whose result is not compared word for word; it is checked
    // after the loop.
    const std::pair<const char*, const char*> expected[] = {
        {"Création de l'intercommunalité Pays de Bourg", "Succés"},
        {"Insertion Commune: 01053 dans InterCom: Pays de Bourg", "Succés"},
        {"Insertion Commune: 01004 dans InterCom: Pays de Bourg", "Succés"},
        // Another administrative number: a second one.
        {"Création de l'intercommunalité Pays de Bourg", "Succés"},
        {"Insertion Commune: 2A004 dans InterCom: Pays de Bourg", "Succés"},
        {"Insertion Commune: 01053 dans InterCom: Existante", "Succés"},
        {"Insertion Commune: 99999 dans InterCom: Pays de Bourg", nullptr},
        {"Insertion Commune: 2A004 dans InterCom: Pays de Bourg", "Succés"},
    };
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].import, QString::fromUtf8(expected[i].first));
        if (expected[i].second)
            EXPECT_EQ(lines[i].result, QString::fromUtf8(expected[i].second));
    }
    // The unknown commune: the database's own message after "Echec : ".
    EXPECT_TRUE(lines[6].result.startsWith(QStringLiteral("Echec : ")));
    // The constraint's name shows that the foreign key on the commune refused the row, and not
    // some other error.
    EXPECT_TRUE(lines[6].result.contains(QStringLiteral("FK_LIA_COM_INTER_COMMUNE"))) << lines[6].result.toStdString();

    // Nothing is seen from elsewhere before the user keeps it.
    EXPECT_EQ(stored(QStringLiteral("select count(*) from REF_COM_INTER")), QStringLiteral("1"));
    transaction.commit();
    // Gives number, label, type and count of members. Number 200 has three members from four rows:
    // the refused one left nothing behind, and the row after it was still written.
    EXPECT_EQ(stored(QStringLiteral("select list(NUM_ADM_ICOM || '/' || LIBELLE_ICOM || '/' || NUM_TYPE_ICOM || '/' "
                                    "|| (select count(*) from LIA_COM_INTER where NUM_ICOM_LIA = NUM_ICOM), ',') from "
                                    "(select * from REF_COM_INTER order by NUM_ADM_ICOM)")),
              QStringLiteral("100/Existante/260001/1,200/Pays de Bourg/260001/3,300/Pays de Bourg/260001/1"));
}

// Number and label match the stored entry, but the type is 260002 instead of 260001, so the import
// creates a second one. After the rollback the counts are 1 and 0 as before.
TEST_F(IntercomImportTest, AnotherTypeCreatesASecondIntercommunalityAndDroppingLeavesTheDatabaseUnchanged)
{
    db::Transaction transaction(database.get());
    TIntercomImport import(*database, transaction, 260002);
    QList<TIntercomImport::Line> lines;
    import.run(rowsOf({{"100", "Existante", "01004"}}),
               [&lines](const TIntercomImport::Line& line) { lines << line;
});
ASSERT_EQ(lines.size(), 2);
EXPECT_EQ(lines[0].import, QStringLiteral("Création de l'intercommunalité Existante"));
transaction.rollback();
EXPECT_EQ(stored(QStringLiteral("select count(*) || ':' || (select count(*) from LIA_COM_INTER) from "
                                "REF_COM_INTER")),
          QStringLiteral("1:0"));
}

// A label of 101 characters is refused at its creation, and the membership line of that row fails
// too. The second row then succeeds twice in the same transaction, so one refusal does not spoil
// the rest.
TEST_F(IntercomImportTest, ATooLongLabelFailsItsCreationAndTheImportGoesOn)
{
    db::Transaction transaction(database.get());
    TIntercomImport import(*database, transaction, 260001);
    QList<TIntercomImport::Line> lines;
    import.run(rowsOf({{"400", QString(101, u'x'), "01053"}, {"500", "Courte", "01053"}}),
               [&lines](const TIntercomImport::Line& line) { lines << line;
});
ASSERT_EQ(lines.size(), 4);
// The two failures are worded differently: a creation has no blank before the colon, a membership
// has one.
EXPECT_TRUE(lines[0].result.startsWith(QStringLiteral("Echec: "))) << lines[0].result.toStdString();
EXPECT_TRUE(lines[1].result.startsWith(QStringLiteral("Echec : "))) << lines[1].result.toStdString();
EXPECT_EQ(lines[2].result, QStringLiteral("Succés"));
EXPECT_EQ(lines[3].result, QStringLiteral("Succés"));
transaction.commit();
// The fixture's entry and Courte; the refused label left no row.
EXPECT_EQ(stored(QStringLiteral("select count(*) from REF_COM_INTER")), QStringLiteral("2"));
}

// The import runs on the worker's thread while this one pumps events. The flag and the counters
// that both threads touch are atomic, and held is used by posted work only.
TEST_F(IntercomImportTest, OnAWorkerTheGuiKeepsTickingACancelStopsBetweenRowsAndOkCommits)
{
    db::ConnectionWorker worker;
    worker.connect(database->databaseName(), database->params());
    // Lives outside the posted work, so the transaction stays open after the first post until the
    // second commits it.
    std::shared_ptr<db::Transaction> held;
    std::atomic_bool cancelled{false};
    std::atomic_int linesSeen{0};
    // Stays at -1 until run() has returned, which is what the waiting loop watches for.
    std::atomic_int rowsRead{-1};
    QStringList failures;
    // An error in posted work does not reach the test's own thread as an exception, so it is
    // gathered from the signal and checked at the end.
    QObject::connect(&worker, &db::ConnectionWorker::finished, &worker,
                     [&failures](quint64, bool succeeded, const QString& error) {
                         if (!succeeded)
                             failures << error;
                     });
    // A long source: each row is slow to come, as an outside file can be.
    QList<QStringList> rows;
    // At 2 ms or more for each row the whole source needs at least 800 ms, far beyond the twenty
    // ticks of 5 ms, about 100 ms, that lead to the cancel.
    for (int i = 0; i < 400; ++i)
        rows << QStringList{QStringLiteral("600"), QStringLiteral("Longue"), QStringLiteral("01053")};
    auto source = rowsOf(rows);
    const auto slowSource = [source]() {
        QThread::msleep(2);
        return source();
    };
    // The captures by reference hold because the test stays in this function until it has stopped
    // the worker.
    worker.post([&](db::Database& attachment) {
        // Built on the worker's own connection, not on the fixture's.
        held = std::make_shared<db::Transaction>(&attachment);
        TIntercomImport import(attachment, *held, 260001);
        rowsRead = import.run(
            slowSource, [&linesSeen](const TIntercomImport::Line&) { ++linesSeen; }, &cancelled);
    });
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++ticks;
        if (ticks == 20)
            cancelled = true;
    });
    tick.start(5);
    QElapsedTimer waited;
    waited.start();
    // Without the event loop the timer would not tick and the cancel would not come. The time
    // limit keeps a stuck run from hanging the test.
    while (rowsRead < 0 && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    tick.stop();
    EXPECT_GE(ticks, 20);
    EXPECT_GT(rowsRead, 0);
    // Fewer than 400 rows shows that the cancel took effect, and more than 0 that it came during
    // the run.
    EXPECT_LT(rowsRead, 400);
    // The same commune twice: after the first, the memberships are refused.
    EXPECT_EQ(linesSeen.load(), rowsRead.load() + 1);
    // The cancel ends the reading but not the transaction, whose rows are still unseen from here.
    EXPECT_EQ(stored(QStringLiteral("select count(*) from REF_COM_INTER")), QStringLiteral("1"));
    // "Ok": the commit goes to the thread the transaction belongs to.
    std::atomic_bool committed{false};
    worker.post([&](db::Database&) {
        held->commit();
        // Lets go of the transaction here, before the worker is stopped.
        held.reset();
        committed = true;
    });
    // The clock was not restarted, so the 30 seconds count from the start of the first wait.
    while (!committed && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.stop();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    EXPECT_EQ(stored(QStringLiteral("select count(*) from REF_COM_INTER where LIBELLE_ICOM = 'Longue'")),
              QStringLiteral("1"));
}

// The number draw on the loopback server: two workstations, each under its
// own account, drawing numbers of one type at the same moment never get the
// same one, and the conflicts they meet are retried without reaching them.
// Also the draw's rules on one attachment: automatic types only, a
// malformed mask leaves the counter, a mask without counter draws nothing.

#include "db/testing/committed_statement.h"
#include "db/testing/server_settings.h"
#include "db/testing/server_test_database.h"
#include "modules/sales/USalesNumbering.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"

#include <QSet>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Runs the draw against a real server database created for each test, with its demo data. The
// tests insert invoice types through the administrator's attachment and read each type's counter
// back through it, so every draw is checked both by the text it returns and by what it leaves in
// the table. The first test draws on that same attachment; the second gives each thread an
// attachment and a drawer of its own and compares the results only once both threads have ended.
class NumberDrawServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the database is created, since creating it already needs the server.
        TAMRO_SKIP_WITHOUT_SERVER();
        server = std::make_unique<testdb::ServerTestDatabase>(testdb::DemoData::With);
        admin = server->connectAdmin();
    }
    QVariant value(const QString& sql, const QVariantList& params = {})
    {
        return testdb::firstValue(*admin, sql, params);
    }
    // Each call inserts a new row and gets its number from the returning clause, so no case shares
    // a counter with another.
    int type(const QVariant& automatic, const QVariant& mask, const QVariant& counter)
    {
        return value(QStringLiteral("insert into REF_FAC_TYP (LIB_TYP, NATURE_TYP, AUTO_MAJ_TYP, MASK_MAJ_TYP, "
                                    "NUM_EC_MAJ_TYP) values ('Essai', 0, ?, ?, ?) returning NUM_TYP"),
                     {automatic, mask, counter})
            .toInt();
    }
    // Returned as a QVariant rather than an int, so that a type without counter reads as null and
    // not as 0.
    QVariant counter(int typeNumber)
    {
        return value(QStringLiteral("select NUM_EC_MAJ_TYP from REF_FAC_TYP where NUM_TYP = ?"), {typeNumber});
    }

    // Declared before admin, hence destroyed after it: the attachment closes before the object
    // that owns the database goes.
    std::unique_ptr<testdb::ServerTestDatabase> server;
    std::unique_ptr<db::Database> admin;
};

TEST_F(NumberDrawServerTest, DrawFollowsTheTypesRules)
{
    // A Friday, which the case with day and month names relies on.
    const QDate march5(2010, 3, 5);
    struct Case {
        const char* name;
        QVariant automatic;
        QVariant mask;
        QVariant start;
        QString expected;
        // The counter expected once the draw is over. It moves by one only when a number was
        // really made from it: 42 gives FA1003-042 and leaves 43, while a mask made of dates alone
        // returns its text and leaves 5.
        QVariant after;
    } cases[] = {
        {"counter", 1, QStringLiteral("FA[AA][MM]-[###]"), 42, QStringLiteral("FA1003-042"), 43},
        {"long counter", 1, QStringLiteral("[AAAA]/[####]"), 12345, QStringLiteral("2010/12345"), 12346},
        {"no counter token", 1, QStringLiteral("[JJJJ] [JJ] [MMMM]"), 5, QStringLiteral("vendredi 05 mars"), 5},
        {"unknown token after counter", 1, QStringLiteral("[###][XX]"), 7, QStringLiteral("[ERROR]"), 7},
        {"unclosed", 1, QStringLiteral("N[#"), 7, QStringLiteral("[ERROR]"), 7},
        {"not automatic", 0, QStringLiteral("FA[###]"), 7, QString(), 7},
        {"empty mask", 1, QString(), 7, QString(), 7},
        {"no counter", 1, QStringLiteral("FA[###]"), QVariant(), QString(), QVariant()},
    };
    sales::TNumberDrawer drawer(*admin);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // An empty mask is stored as null, the same as a type for which none was entered.
        const int number = type(test.automatic, test.mask.toString().isEmpty() ? QVariant() : test.mask, test.start);
        // A null QString equals an empty one, so this accepts either for a type that draws
        // nothing.
        EXPECT_EQ(drawer.draw(number, march5), test.expected);
        EXPECT_EQ(counter(number), test.after);
    }
    // A type number absent from the table gives an empty text too, not an exception.
    EXPECT_EQ(drawer.draw(424242, march5), QString());
}

TEST_F(NumberDrawServerTest, TwoWorkstationsNeverDrawTheSameNumber)
{
    constexpr int PerWorkstation = 500;
    constexpr int Start = 1000;
    const int typeNumber = type(1, QStringLiteral("N[######]"), Start);
    // Firebird accounts belong to the server and not to one database, so fixed names could clash
    // with another run's.
    const QString first = testdb::ServerTestDatabase::uniqueName(QStringLiteral("TAMS"));
    const QString second = testdb::ServerTestDatabase::uniqueName(QStringLiteral("TAMS"));
    server->createUser(first, QStringLiteral("secret"));
    server->createUser(second, QStringLiteral("secret"));

    std::atomic<int> ready{0};
    std::atomic<int> conflicts{0};
    QStringList drawn[2];
    QString failure[2];
    // Runs in its own thread and writes only the drawn and failure entries of its index, so these
    // need no lock. The two atomics are all that both threads change.
    const auto workstation = [&](int index, const QString& user) {
        try {
            auto database = server->connect(user, QStringLiteral("secret"));
            sales::TNumberDrawer drawer(*database);
            ++ready;
            // Neither thread draws before the other is connected; otherwise the first could finish
            // its 500 draws alone and no conflict would arise.
            while (ready.load() < 2)
                std::this_thread::yield();
            for (int i = 0; i < PerWorkstation; ++i)
                drawn[index] << drawer.draw(typeNumber);
            conflicts += drawer.conflictsRetried();
        } catch (const db::DatabaseError& error) {
            // Kept as text for the main thread, because an exception leaving a thread's function
            // ends the whole program.
            failure[index] = QStringLiteral("%1 %2").arg(error.firebirdCode()).arg(error.message());
            // Releases the other thread, which would otherwise wait forever if this one failed to
            // connect. A failure after the start brings the count to 3, which still ends the wait.
            ++ready;
        } catch (const std::exception& error) {
            failure[index] = QString::fromUtf8(error.what());
            ++ready;
        }
    };
    std::thread one(workstation, 0, first);
    std::thread two(workstation, 1, second);
    // Both joins must come before drawn and failure are read, as nothing else orders those reads
    // after the threads' writes.
    one.join();
    two.join();
    ASSERT_TRUE(failure[0].isEmpty()) << failure[0].toStdString();
    ASSERT_TRUE(failure[1].isEmpty()) << failure[1].toStdString();

    QSet<QString> distinct;
    for (const auto& list : drawn)
        for (const QString& number : list)
            distinct.insert(number);
    // A number drawn twice would count once here and leave fewer than 1000.
    EXPECT_EQ(distinct.size(), 2 * PerWorkstation);
    EXPECT_EQ(counter(typeNumber).toInt(), Start + 2 * PerWorkstation);
    // The numbers must also be without gaps: N001000 to N001999, with the counter left at 2000. A
    // retried conflict therefore consumes no number.
    for (int n = Start; n < Start + 2 * PerWorkstation; ++n)
        EXPECT_TRUE(distinct.contains(QStringLiteral("N%1").arg(n, 6, 10, QLatin1Char('0')))) << n;
    // Both drew at the same moment: they met each other's updates.
    EXPECT_GT(conflicts.load(), 0);
    std::printf("conflicts met and retried: %d\n", conflicts.load());
}

} // namespace

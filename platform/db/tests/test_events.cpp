/*
 * Checks that Firebird events posted on one attachment reach an Events listener on another,
 * through both its handler and its Qt signal. One shared routine registers, posts, pumps the Qt
 * event loop until the expected counts arrive, then cancels; it runs once on embedded attachments
 * and once on server ones. A last test covers the refusals and what a disconnect does to a
 * registration. Deliveries need the event loop, so waiting is done with processEventsUntil and not
 * by sleeping.
 */
#include "platform/db/tests/test_support.h"

#include "platform/db/database_error.h"
#include "platform/db/events.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <QThread>

using namespace db;

namespace {

// Posts the same name several times in one transaction. Firebird hands events over at commit, so
// without the commit no listener would hear of them.
void postEvent(Database& database, const QString& name, int times = 1)
{
    Transaction transaction(&database);
    Statement post(&database, &transaction);
    // The block header gives both placeholders a type and a name, which lets the loop in its body
    // use them as variables.
    post.prepare("execute block (N varchar(31) = ?, TIMES integer = ?) as declare I integer = 0; "
                 "begin while (I < TIMES) do begin post_event N; I = I + 1; end end");
    post.setParam(0, name);
    post.setParam(1, times);
    post.execute();
    transaction.commit();
}

struct Received {
    std::vector<std::pair<QString, int>> alerts;
    Qt::HANDLE thread = nullptr;
    // Counts are summed because one alert can stand for several posts: three posts may come as a
    // single 3 or as 1 and 2.
    int total(const QString& name) const
    {
        int sum = 0;
        for (const auto& [received, count] : alerts)
            if (received == name)
                sum += count;
        return sum;
    }
};

// Listener on attachment A, poster on attachment B: each committed post reaches A
// on the Qt thread, and the wait is queued again after every delivery.
void checkDeliveryAcrossAttachments(Database& listenerDatabase, Database& posterDatabase)
{
    db::test::ensureCoreApplication();
    Events events(&listenerDatabase);
    Received received;
    events.setNames({"MAINTENANCE", "ALERTE_1"});
    events.setHandler([&](const QString& name, int count) {
        received.alerts.emplace_back(name, count);
        received.thread = QThread::currentThreadId();
    });
    // Counted apart from the handler, to show that the signal carries the same deliveries.
    int signalled = 0;
    QObject::connect(&events, &Events::eventAlert, [&](const QString&, int count) { signalled += count; });
    events.registerEvents();
    ASSERT_TRUE(events.registered());
    // Let the first answer (the counts so far) arrive before posting.
    db::test::processEventsUntil([] { return false; }, 300);

    postEvent(posterDatabase, "MAINTENANCE");
    ASSERT_TRUE(db::test::processEventsUntil([&] { return received.total("MAINTENANCE") >= 1; }));
    // The handler ran on the thread that pumps the loop, so it may touch that thread's objects.
    EXPECT_EQ(received.thread, QThread::currentThreadId());

    postEvent(posterDatabase, "ALERTE_1", 3);
    ASSERT_TRUE(db::test::processEventsUntil([&] { return received.total("ALERTE_1") >= 3; }));
    // Posted before the next MAINTENANCE, so a wrongly delivered OTHER has time to arrive during
    // the wait that follows.
    postEvent(posterDatabase, "OTHER");
    postEvent(posterDatabase, "MAINTENANCE");
    ASSERT_TRUE(db::test::processEventsUntil([&] { return received.total("MAINTENANCE") >= 2; }));
    EXPECT_EQ(received.total("MAINTENANCE"), 2);
    EXPECT_EQ(received.total("ALERTE_1"), 3);
    EXPECT_EQ(received.total("OTHER"), 0);
    // One MAINTENANCE, three ALERTE_1 and one more MAINTENANCE: 1 + 3 + 1.
    EXPECT_EQ(signalled, 5);

    events.cancel();
    EXPECT_FALSE(events.registered());
    postEvent(posterDatabase, "MAINTENANCE");
    // The condition is never met, so the loop runs for its full time and a late delivery would be
    // seen.
    db::test::processEventsUntil([] { return false; }, 300);
    EXPECT_EQ(received.total("MAINTENANCE"), 2);
}

} // namespace

TEST(Events, DeliveredAcrossTwoEmbeddedAttachments)
{
    db::test::TempDatabase temp;
    auto poster = temp.openAnother();
    checkDeliveryAcrossAttachments(temp.database(), *poster);
}

TEST(Events, DeliveredAcrossTwoServerAttachments)
{
    TAMRO_REQUIRE_SERVER(settings);
    // A uniquely named database keeps runs on the same server from meeting each other's events.
    db::test::ServerDatabase server(settings, db::test::uniqueName("events") + ".fdb");
    Database poster;
    poster.setDatabaseName(server.name());
    poster.setParams(settings.adminParams());
    poster.connect();
    checkDeliveryAcrossAttachments(server.database(), poster);
}

TEST(Events, DisconnectCancelsAndRegisteringNeedsAConnection)
{
    db::test::ensureCoreApplication();
    db::test::TempDatabase temp;
    Events events(&temp.database());
    EXPECT_THROW(events.registerEvents(), DatabaseError); // no names
    events.setNames({"X"});
    events.registerEvents();
    temp.database().disconnect();
    EXPECT_FALSE(events.registered());
    // Names have been given this time, so it is the closed connection that is refused.
    EXPECT_THROW(events.registerEvents(), DatabaseError);
    QStringList tooMany;
    // Sixteen names are one more than a Firebird event block can hold.
    for (int i = 0; i < 16; ++i)
        tooMany << QStringLiteral("E%1").arg(i);
    EXPECT_THROW(events.setNames(tooMany), DatabaseError);
}

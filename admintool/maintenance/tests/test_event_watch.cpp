/*
 * Tests the event watch window against a database file created afresh for each test. The fixture
 * owns the attachment that the window fetches through a callback, while post raises events from a
 * second connection. Deliveries arrive through the event loop, so a test has to process events
 * before it reads the log. The checks go mostly by the log's lines, and questions are answered by
 * a recorder in place of a real box.
 */
#include "admintool/maintenance/wnd_wyn_event_watch.h"

#include "admintool/common/message_boxes.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace wyn::test {

namespace {

// Puts itself in place of the message boxes for its lifetime, so no test stops at a modal
// question. It keeps each text and answers confirm with the answer field, which is no until a test
// changes it.
class ConfirmRecorder : public MessageBoxes {
public:
    ConfirmRecorder() { MessageBoxes::install(this); }
    ~ConfirmRecorder() override { MessageBoxes::install(nullptr); }
    bool confirm(const QString& message, const QString&) override
    {
        messages.append(message);
        return answer;
    }
    void show(Kind, const QString& message, const QString&) override { messages.append(message); }
    QStringList messages;
    bool answer = false;
};

// Deliveries come through the event loop: turn it until the log shows what is awaited (or give up).
void processEventsUntil(const std::function<bool()>& done)
{
    // Gives up after ten seconds without saying so; the caller has to check the log itself
    // afterwards.
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// The member order matters: path is built from folder, and members are destroyed in reverse, so
// the attachment is gone before the folder is removed.
struct EventWatchFixture : ::testing::Test {
    QTemporaryDir folder;
    QString path = QDir(folder.path()).filePath(QStringLiteral("e.fdb"));
    std::unique_ptr<db::Database> attachment = std::make_unique<db::Database>();
    ConfirmRecorder recorder;

    void SetUp() override
    {
        attachment->setDatabaseName(path);
        attachment->setParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("page_size=8192")});
        attachment->create();
    }
    std::unique_ptr<Twnd_wyn_EventWatch> window()
    {
        // The window asks for the attachment through this callback; the fixture keeps ownership
        // and outlives the window, which is local to a test.
        return std::make_unique<Twnd_wyn_EventWatch>([this] { return attachment.get(); });
    }
    void post(const QString& name)
    {
        db::Database other;
        other.setDatabaseName(path);
        other.setParams({QStringLiteral("user_name=SYSDBA")});
        other.connect();
        db::Transaction transaction(&other);
        transaction.start();
        db::Statement statement(&other, &transaction);
        statement.prepare(QStringLiteral("execute block as begin post_event '%1'; end").arg(name));
        statement.execute();
        // Firebird delivers a posted event only when the posting transaction commits, so without
        // this line the watch would hear nothing.
        transaction.commit();
    }
    static QStringList texts(const Twnd_wyn_EventWatch& watch)
    {
        QStringList lines;
        for (int index = 0; index < watch.log().RecordCount(); ++index)
            lines << watch.log().GetEventLogRecord(index).Text;
        return lines;
    }
};

TEST_F(EventWatchFixture, ARegisteredEventIsLoggedOnceAndNothingAfterStop)
{
    auto watch = window();
    watch->addEventName(QStringLiteral("E1"));
    watch->Start();
    // The log is printed on failure, because a refused registration leaves its reason there.
    ASSERT_TRUE(watch->registered()) << texts(*watch).join(u'\n').toStdString();
    EXPECT_EQ(texts(*watch), (QStringList{"Registering Events...", "Events registered succesfully", "E1"}));
    // The names cannot be edited while they are registered; the last check of this test sees the
    // list enabled again.
    EXPECT_FALSE(watch->eventList()->isEnabled());
    post(QStringLiteral("E1"));
    processEventsUntil([&] { return texts(*watch).contains(QStringLiteral("Event E1 triggered (1)")); });
    // The wait above ends at the first match, so the count is what shows that one post gave one
    // line.
    EXPECT_EQ(texts(*watch).count(QStringLiteral("Event E1 triggered (1)")), 1);
    watch->resize(640, 300);
    const QString folderPath =
        qEnvironmentVariable("TAMRO_BINARY_DIR", QDir::tempPath()) + QStringLiteral("/screenshots");
    QDir().mkpath(folderPath);
    EXPECT_TRUE(watch->grab().save(folderPath + QStringLiteral("/wnd_wyn_EventWatch.png")));
    watch->Stop();
    // Takes the last three lines only: the registration and the event itself stand before them.
    EXPECT_EQ(texts(*watch).mid(texts(*watch).size() - 3),
              (QStringList{"Unregistering Events...", "Events unregistered succesfully", "E1"}));
    // Comparing the number of records, not their texts, catches a late line of whatever wording.
    const int count = watch->log().RecordCount();
    post(QStringLiteral("E1"));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 300);
    EXPECT_EQ(watch->log().RecordCount(), count);
    EXPECT_TRUE(watch->eventList()->isEnabled());
}

TEST_F(EventWatchFixture, NoTickedNameOrAnEmptyNameIsLoggedAsARegistrationError)
{
    // The first round registers with no name at all, the second with one empty name. Both must
    // leave the watch unregistered, with the error as the second record, index 1.
    for (const bool withEmptyName : {false, true}) {
        auto watch = window();
        if (withEmptyName)
            watch->addEventName(QString());
        watch->Start();
        EXPECT_FALSE(watch->registered());
        const QStringList lines = texts(*watch);
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines.first(), QStringLiteral("Registering Events..."));
        EXPECT_EQ(watch->log().GetEventLogRecord(1).EventType, TEventLogType::eltError);
        // The refusal is the database layer's own, in English, with no server codes of 0.
        EXPECT_TRUE(lines.at(1).startsWith(withEmptyName ? QStringLiteral("Invalid event name:")
                                                         : QStringLiteral("No event to wait for.")))
            << lines.join(u'\n').toStdString();
        EXPECT_TRUE(lines.filter(QStringLiteral(" Code ")).isEmpty()) << lines.join(u'\n').toStdString();
    }
}

TEST_F(EventWatchFixture, DisconnectingWhileRegisteredLogsTheUnregistrationAndStays)
{
    auto watch = window();
    watch->addEventName(QStringLiteral("E1"));
    watch->Start();
    ASSERT_TRUE(watch->registered());
    // The window has to give up its events before the attachment goes, yet stay open: Stay is that
    // answer, and the disconnect below then runs with nothing registered.
    EXPECT_EQ(watch->disconnecting(), IConnectionBound::Stay);
    EXPECT_FALSE(watch->registered());
    EXPECT_TRUE(texts(*watch).contains(QStringLiteral("Events unregistered succesfully")));
    attachment->disconnect();
}

TEST_F(EventWatchFixture, ThePlacementAndTheListWidthAreKeptForTheNextOpening)
{
    // The file lies in the test's own folder, so the first window finds no placement from an
    // earlier test.
    const QString settings = QDir(folder.path()).filePath(QStringLiteral("WYN.ini"));
    {
        auto watch = window();
        watch->restorePlacement(settings);
        watch->resize(700, 400);
        watch->show();
        watch->setListWidth(123);
        watch->close();
    }
    auto watch = window();
    // The same size as the first window, so that the list width of 123 is compared under equal
    // conditions.
    watch->resize(700, 400);
    watch->show();
    watch->restorePlacement(settings);
    EXPECT_EQ(watch->listWidth(), 123);
}

TEST_F(EventWatchFixture, ClearLogAnsweredNoKeepsTheLog)
{
    auto watch = window();
    watch->addEventName(QStringLiteral("E1"));
    watch->Start();
    const int count = watch->log().RecordCount();
    watch->ClearLog();
    // One question and an unchanged count: a no leaves the records alone. With the answer turned
    // to yes, the same call empties the log although the watch is still registered.
    EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("Clear log?")});
    EXPECT_EQ(watch->log().RecordCount(), count);
    recorder.answer = true;
    watch->ClearLog();
    EXPECT_EQ(watch->log().RecordCount(), 0);
    watch->Stop();
}

} // namespace

} // namespace wyn::test

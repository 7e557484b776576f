// Users on the loopback server, whose security database checks passwords:
// a user added with a quote in its password logs in with it. Skipped without
// the server (TAMRO_FB_SERVER and its companions).

#include "admintool/common/message_boxes.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/server/wnd_wyn_user_man.h"
#include "platform/db/database.h"
#include "platform/db/trace.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QTreeWidget>

using namespace wyn;

namespace {

// Answers every question with yes, so that an action which asks first goes ahead. The texts are
// kept because the test later searches them for the password.
class SilentBoxes : public MessageBoxes {
public:
    SilentBoxes() { MessageBoxes::install(this); }
    ~SilentBoxes() override { MessageBoxes::install(nullptr); }
    bool confirm(const QString& message, const QString&) override
    {
        shown << message;
        return true;
    }
    void show(Kind, const QString& message, const QString&) override { shown << message; }
    QStringList shown;
};

} // namespace

TEST(LoopbackUsers, AnAddedUserLogsInWithItsQuotedPasswordAndIsDeleted)
{
    const QString server = qEnvironmentVariable("TAMRO_FB_SERVER");
    const QString dataDir = qEnvironmentVariable("TAMRO_FB_DATA_DIR");
    if (server.isEmpty() || dataDir.isEmpty())
        GTEST_SKIP() << "no loopback Firebird server (TAMRO_FB_SERVER is not set)";
    SilentBoxes boxes;
    QStringList traced;
    // Tracing starts before the first connection, so connecting, creating the user and logging in
    // are all covered by the password check. The sink writes to a local list and has to be removed
    // before that list goes.
    db::Trace::setSink([&](db::Trace::Category, const QString& text) { traced << text; });
    db::Trace::setCategories(db::Trace::All);

    TIBConnection connection;
    connection.Protocol = TIBConnection::TcpIp;
    connection.Server = server;
    connection.Filename =
        QDir(dataDir).filePath(QStringLiteral("users-%1.fdb").arg(QDateTime::currentMSecsSinceEpoch()));
    connection.Username = qEnvironmentVariable("TAMRO_FB_ADMIN_USER");
    connection.Password = qEnvironmentVariable("TAMRO_FB_ADMIN_PASSWORD");
    const QStringList admin{"user_name=" + connection.Username, "password=" + connection.Password};
    {
        db::Database creator;
        creator.setDatabaseName(server + ':' + connection.Filename);
        creator.setParams(admin);
        creator.create();
        creator.disconnect();
    }
    Tdm_wyn_Main dataModule;
    dataModule.ActiveConnection = connection;
    dataModule.ConnectDatabase();

    // Users belong to the server and not to the test database, so the name must differ between
    // runs. A clock value ending in 123456 gives joe123456 with the password it's'456, which has
    // one quote inside a word and one before the digits.
    const QString name = QStringLiteral("joe%1").arg(QDateTime::currentMSecsSinceEpoch() % 1000000);
    const QString password = "it's'" + name.right(3);
    Twnd_wyn_UserMan window(dataModule);
    window.open();
    // Takes the place of the user dialog: it fills in the record and returns true, as if the entry
    // had been confirmed.
    window.userDialog = [&](TUserRec& user) {
        user = {name, password, "Joe", "", "O'Black"};
        return true;
    };
    window.addUser();
    QTreeWidgetItem* joe = nullptr;
    // The name was given in lower case, but the list shows it as the server stores it, in upper
    // case.
    for (int row = 0; row < window.lvUsers->topLevelItemCount(); ++row)
        if (window.lvUsers->topLevelItem(row)->text(0) == name.toUpper())
            joe = window.lvUsers->topLevelItem(row);
    ASSERT_NE(joe, nullptr);
    {
        // This login is the real proof of correct quoting: a password changed on its way into the
        // statement would be refused here.
        db::Database asJoe;
        asJoe.setDatabaseName(server + ':' + connection.Filename);
        asJoe.setParams({"user_name=" + name, "password=" + password});
        EXPECT_NO_THROW(asJoe.connect());
    }
    // deleteUser takes no argument and works on the current row, so the row must be selected
    // first.
    window.lvUsers->setCurrentItem(joe);
    window.deleteUser();

    // Tracing ends before the recorded lines are examined. The check for CREATE USER shows that
    // the statement did reach the trace; with an empty trace the search for the password would
    // prove nothing.
    db::Trace::setCategories(0);
    db::Trace::setSink({});
    EXPECT_FALSE(traced.filter("CREATE USER").isEmpty()); // the statement was traced, masked
    for (const QString& line : traced + boxes.shown)
        EXPECT_FALSE(line.contains(password)) << "the password was recorded";
    // All work on the database must be over before it can be dropped.
    dataModule.DisconnectDatabase();
    db::Database dropper;
    dropper.setDatabaseName(server + ':' + connection.Filename);
    dropper.setParams(admin);
    dropper.connect();
    dropper.dropDatabase();
}

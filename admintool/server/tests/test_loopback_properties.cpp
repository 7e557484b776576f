// The properties dialog over a connection to the loopback server: the
// services reach the connection's own server and database path, with its
// account. Skipped without the server (TAMRO_FB_SERVER and its companions).

#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/server/dlg_db_info.h"
#include "admintool/server/dlg_db_prefs.h"
#include "platform/db/database.h"
#include "platform/db/services.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>

using namespace wyn;

namespace {

// Gives each test its own new database on the server, a data module connected to it and a dialog
// context pointing at both. The context holds plain pointers to members of this fixture, so a
// dialog must not be used after the test ends.
class LoopbackProperties : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString server = qEnvironmentVariable("TAMRO_FB_SERVER");
        const QString dataDir = qEnvironmentVariable("TAMRO_FB_DATA_DIR");
        if (server.isEmpty() || dataDir.isEmpty())
            GTEST_SKIP() << "no loopback Firebird server (TAMRO_FB_SERVER is not set)";
        connection.Alias = "loopback";
        connection.Protocol = TIBConnection::TcpIp;
        connection.Server = server;
        // The time in milliseconds gives each run a new file name, since create needs a path where
        // no database exists yet.
        connection.Filename =
            QDir(dataDir).filePath(QStringLiteral("props-%1.fdb").arg(QDateTime::currentMSecsSinceEpoch()));
        connection.Username = qEnvironmentVariable("TAMRO_FB_ADMIN_USER");
        connection.Password = qEnvironmentVariable("TAMRO_FB_ADMIN_PASSWORD");
        connection.Charset = "UTF8";
        {
            // The database is created over a connection of its own, which is closed before the
            // data module opens the file in the ordinary way.
            db::Database creator;
            creator.setDatabaseName(server + ':' + connection.Filename);
            creator.setParams({"user_name=" + connection.Username, "password=" + connection.Password, "lc_ctype=UTF8",
                               "page_size=8192"});
            creator.create();
            creator.disconnect();
        }
        dataModule = std::make_unique<Tdm_wyn_Main>();
        dataModule->ActiveConnection = connection;
        dataModule->ConnectDatabase();
        context.dataModule = dataModule.get();
        // Attaches the service with the account it is given, runs the work and detaches on both
        // ways out. The exception is passed on after the detach, so the caller still sees the
        // failure but no attachment stays open.
        context.useService = [](db::Services& service, const TIBConnection& account,
                                const DatabaseDialogContext::ServiceWork& work) {
            service.setServer(account.Server);
            service.setParams({"user_name=" + account.Username, "password=" + account.Password});
            service.attach();
            try {
                work(service);
            } catch (...) {
                service.detach();
                throw;
            }
            service.detach();
        };
        context.serverProps = &serverProps;
        context.config = &config;
        context.localComputerName = "not-this-computer";
        context.numberFormat = LocaleFormat::invariant();
    }

    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp; then no data module was made and there is no
        // database to drop.
        if (!dataModule)
            return;
        // Firebird refuses to drop a database that others are attached to, so the data module has
        // to let go first.
        dataModule->DisconnectDatabase();
        db::Database dropper;
        dropper.setDatabaseName(connection.Server + ':' + connection.Filename);
        dropper.setParams({"user_name=" + connection.Username, "password=" + connection.Password});
        dropper.connect();
        dropper.dropDatabase();
    }

    TIBConnection connection;
    std::unique_ptr<Tdm_wyn_Main> dataModule;
    DatabaseDialogContext context;
    db::Services serverProps;
    db::Services config;
};

} // namespace

TEST_F(LoopbackProperties, TheServersFilesPropertiesAndSizesAreShown)
{
    TdlgDBInfo dialog(context);
    dialog.load();
    EXPECT_EQ(dialog.lvFiles->topLevelItem(0)->text(0), connection.Filename);
    EXPECT_TRUE(dialog.lbGeneral->item(2)->text().startsWith("Server Version: "))
        << dialog.lbGeneral->item(2)->text().toStdString();
    // The server knows an unquoted user name in upper case, and the dialog shows it that way.
    EXPECT_EQ(dialog.lbGeneral->item(1)->text(), "Username: " + connection.Username.toUpper());

    dialog.Calculate();
    // The calculation goes on after Calculate returns, and the button is enabled again when it is
    // done. qWait keeps events running meanwhile; 3000 rounds of 10 ms give it about 30 seconds,
    // and the assertion below catches a timeout.
    for (int round = 0; round < 3000 && !dialog.btnCalculate->isEnabled(); ++round)
        QTest::qWait(10);
    ASSERT_TRUE(dialog.btnCalculate->isEnabled());
    EXPECT_GT(dialog.lvDataSizes->topLevelItemCount(), 10); // the system relations
}

TEST_F(LoopbackProperties, PreferencesChangeTheServersDatabase)
{
    const bool accepted = ShowDatabasePreferences(context, nullptr, [](TdlgDBPrefs& dialog) {
        // The callback runs before the dialog waits for input, so the click is put off with a zero
        // timer until its event loop runs. Clicking at once would come before there is anything to
        // accept.
        QTimer::singleShot(0, &dialog, [&dialog] {
            dialog.edSweep->setText("4321");
            dialog.btnOK->click();
        });
    });
    EXPECT_TRUE(accepted);
    // The value is read back through the data module's own connection, which must be usable again
    // after the change.
    EXPECT_EQ(dataModule->IBDB->info().sweepInterval, 4321);
    EXPECT_TRUE(dataModule->IBDB->connected());
}

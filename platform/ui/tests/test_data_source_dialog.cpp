// The data-source dialog offscreen: the ODBC sources of a test odbc.ini,
// the Access and SQLite choices building their strings, the test of a
// connection saying how it went, a previous choice preselected, a cancel
// giving nothing.

#include "platform/ui/data_source_dialog.h"

#include "platform/ui/message_service.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <sqlite3.h>

// GoogleTest finds this by argument-dependent lookup, so it must stand in the global namespace,
// where QString lives. Failed comparisons then print readable text.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// One folder for the whole program: the driver manager reads the user's
// odbc.ini once, so ODBCINI is set before the first dialog lists sources.
const QString& folder()
{
    // The lambda runs at the first call only. The directory object is not deleted, so its files
    // remain available to the tests that follow.
    static QTemporaryDir* directory = [] {
        auto* made = new QTemporaryDir;
        const QString database = made->path() + QStringLiteral("/contacts.db");
        sqlite3* handle = nullptr;
        sqlite3_open(database.toUtf8().constData(), &handle);
        // Creating a table makes SQLite write a real database file, which the successful
        // connection test needs.
        sqlite3_exec(handle, "create table CONTACTS (NOM text)", nullptr, nullptr, nullptr);
        sqlite3_close(handle);
        QFile ini(made->path() + QStringLiteral("/odbc.ini"));
        ini.open(QIODevice::WriteOnly);
        // Contacts points to the database just made. Rma names a file that is not created: it
        // serves only for listing and for building a string, not for connecting.
        ini.write(QStringLiteral("[Contacts]\nDescription=Contacts d'essai\nDriver=SQLite3\nDatabase=%1\n\n"
                                 "[Rma]\nDriver=SQLite3\nDatabase=%2/absent.db\n")
                      .arg(database, made->path())
                      .toUtf8());
        ini.close();
        qputenv("ODBCINI", (made->path() + QStringLiteral("/odbc.ini")).toLocal8Bit());
        return made;
    }();
    static const QString path = directory->path();
    return path;
}

class DataSourceDialogTest : public ::testing::Test {
protected:
    DataSourceDialogTest()
    {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "platform_ui_tests";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        // Called for its effect on the environment, not for the path: it runs before a test body
        // can build a dialog.
        folder();
    }
    // GoogleTest builds a new fixture for each test, so the sizes checked below count only the
    // messages of that test.
    ui::MessageRecorder messages;
};

// Compares the name kept under Qt::UserRole, since the visible text holds more than the name. An
// absent source gives -1, which the ASSERT_GE checks stop on before the row is used.
int rowOf(const QListWidget& list, const QString& name)
{
    for (int row = 0; row < list.count(); ++row)
        if (list.item(row)->data(Qt::UserRole).toString() == name)
            return row;
    return -1;
}

TEST_F(DataSourceDialogTest, ListsTheOdbcSourcesAndBuildsTheirString)
{
    // The argument is a folder path rather than a connection string, so no earlier choice can be
    // read from it.
    ui::DataSourceDialog dialog(QStringLiteral("/tamro/Ressources-0/"));
    ASSERT_GE(rowOf(*dialog.lstSources, QStringLiteral("Contacts")), 0);
    ASSERT_GE(rowOf(*dialog.lstSources, QStringLiteral("Rma")), 0);
    EXPECT_TRUE(dialog.lstSources->item(rowOf(*dialog.lstSources, QStringLiteral("Contacts")))
                    ->text()
                    .contains(QStringLiteral("utilisateur")));
    // Sources are there: the ODBC choice comes first from a folder.
    EXPECT_TRUE(dialog.rbOdbc->isChecked());
    EXPECT_FALSE(dialog.btOk->isEnabled()) << "no source chosen yet";
    dialog.lstSources->setCurrentRow(rowOf(*dialog.lstSources, QStringLiteral("Rma")));
    QTest::keyClicks(dialog.edUser, QStringLiteral("conseiller"));
    QTest::keyClicks(dialog.edPassword, QStringLiteral("s;cret"));
    EXPECT_EQ(dialog.edPassword->echoMode(), QLineEdit::Password);
    // A semicolon separates the pairs of an ODBC string, so the password s;cret is wrapped in
    // braces to stay one value; the user name has none and is written as it is.
    EXPECT_EQ(dialog.connectionString(), QStringLiteral("DSN=Rma;UID=conseiller;PWD={s;cret};"));
    EXPECT_TRUE(dialog.btOk->isEnabled());
}

TEST_F(DataSourceDialogTest, TheTestOfAConnectionSaysHowItWent)
{
    ui::DataSourceDialog dialog(QString{});
    dialog.rbOdbc->setChecked(true);
    // Contacts is the source whose database file exists, so this connection can succeed.
    dialog.lstSources->setCurrentRow(rowOf(*dialog.lstSources, QStringLiteral("Contacts")));
    QTest::mouseClick(dialog.btTest, Qt::LeftButton);
    // The message is already there when the click returns, so no waiting is needed. Later clicks
    // add to the same list, hence 2 and then 3 below.
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.lastText(), ui::DataSourceDialog::TestSucceededText);

    dialog.rbSqlite->setChecked(true);
    dialog.edSqliteFile->setText(folder() + QStringLiteral("/odbc.ini")); // a text file, no database
    QTest::mouseClick(dialog.btTest, Qt::LeftButton);
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown.last().kind, ui::MessageKind::Warning);
    EXPECT_TRUE(messages.lastText().startsWith(ui::DataSourceDialog::TestFailedText));
    // The failure text is followed by the reason reported for the file, so the user sees more than
    // a plain refusal.
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("not a database"))) << messages.lastText().toStdString();

    // A path with a semicolon yields no connection string, which also disables OK. The test button
    // still answers, with a message that names the file.
    dialog.edSqliteFile->setText(folder() + QStringLiteral("/a;b.db"));
    EXPECT_TRUE(dialog.connectionString().isEmpty());
    EXPECT_FALSE(dialog.btOk->isEnabled());
    QTest::mouseClick(dialog.btTest, Qt::LeftButton);
    ASSERT_EQ(messages.shown.size(), 3);
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("a;b.db")));
}

TEST_F(DataSourceDialogTest, TheFileChoicesBuildTheirStrings)
{
    // Pointers to members let one loop pick the radio button and the line edit of a dialog that
    // does not exist yet when the table is written.
    struct Case {
        QRadioButton* ui::DataSourceDialog::*choice;
        QLineEdit* ui::DataSourceDialog::*field;
        QString text;
        QString expected;
    };
    // The Access and SQLite choices wrap a bare path in a driver string, and the path keeps its
    // inner space. The free-text choice keeps what was typed but loses the outer spaces: "
    // DRIVER={FreeTDS};SERVER=rma " comes back without them.
    const Case cases[] = {
        {&ui::DataSourceDialog::rbAccess, &ui::DataSourceDialog::edAccessFile, QStringLiteral("/data/rma 2009.mdb"),
         QStringLiteral("DRIVER={MDBTools};DBQ=/data/rma 2009.mdb;")},
        {&ui::DataSourceDialog::rbSqlite, &ui::DataSourceDialog::edSqliteFile, QStringLiteral("/data/import.db"),
         QStringLiteral("DRIVER={SQLite3};Database=/data/import.db;NoCreat=1;")},
        {&ui::DataSourceDialog::rbText, &ui::DataSourceDialog::edConnection,
         QStringLiteral(" DRIVER={FreeTDS};SERVER=rma "), QStringLiteral("DRIVER={FreeTDS};SERVER=rma")},
    };
    for (const Case& c : cases) {
        ui::DataSourceDialog dialog(QStringLiteral("/tamro/Ressources-0/"));
        (dialog.*c.choice)->setChecked(true);
        // The choice alone is not enough for OK; its field must be filled first, as the check
        // after the typing shows.
        EXPECT_FALSE(dialog.btOk->isEnabled());
        EXPECT_TRUE((dialog.*c.field)->isEnabled());
        QTest::keyClicks(dialog.*c.field, c.text);
        EXPECT_EQ(dialog.connectionString(), c.expected);
        EXPECT_TRUE(dialog.btOk->isEnabled());
        // The dialog reopened on its own result shows the same choice.
        ui::DataSourceDialog again(c.expected);
        EXPECT_TRUE((again.*c.choice)->isChecked());
        // Reading the string back and building it again must give the same text, or each reopening
        // would alter a saved choice.
        EXPECT_EQ(again.connectionString(), c.expected);
    }
}

TEST_F(DataSourceDialogTest, ACancelGivesNothingAndOkTheString)
{
    for (const bool ok : {false, true}) {
        // Queued before choose() because that call blocks until the dialog closes. The timer fires
        // inside the dialog's own event loop, where the dialog is the active modal widget.
        QTimer::singleShot(0, [ok] {
            auto* dialog = qobject_cast<ui::DataSourceDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->rbSqlite->setChecked(true);
            dialog->edSqliteFile->setText(QStringLiteral("/data/import.db"));
            // Both runs fill in the same valid file, so the empty result of the cancelled one
            // comes from the button and not from missing input.
            QTest::mouseClick(ok ? dialog->btOk : dialog->btCancel, Qt::LeftButton);
        });
        const std::optional<QString> chosen = ui::DataSourceDialog::choose(nullptr, QStringLiteral("/tamro/"));
        if (ok)
            EXPECT_EQ(chosen, QStringLiteral("DRIVER={SQLite3};Database=/data/import.db;NoCreat=1;"));
        else
            EXPECT_FALSE(chosen.has_value());
    }
}

} // namespace

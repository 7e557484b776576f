// The connection editor over a store in a temporary folder: lists, the fill
// on a typed alias, OK, Create, Update and Remove, and the store saved on close.

#include "admintool/common/comma_text.h"
#include "admintool/common/ib_connections.h"
#include "admintool/shell/dlg_db_connect.h"
#include "admintool/shell/tests/shell_fixture.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace wyn;
using namespace wyn::test;

namespace {

// Builds connection records and works TdlgDBConnect over a store of three of them, saved to a
// temporary folder. Each test starts from a fresh store made in SetUp, sets the dialog's boxes
// through its accessors or through findChild by object name, calls the click handlers directly,
// and then checks the dialog, the store or both. The dialog changes the very store object the
// fixture holds, so an edit shows in store without a reload. Message boxes end in MessageRecorder:
// shown keeps their texts, and answer decides how a question is answered.
TIBConnection stored(const QString& alias, const QString& server, const QString& file, int protocol)
{
    TIBConnection connection;
    connection.Alias = alias;
    connection.Server = server;
    connection.Filename = file;
    connection.Protocol = protocol;
    connection.Username = "SYSDBA";
    // The password differs from record to record, so a test that reads "pw-Employee" knows which
    // record filled the controls.
    connection.Password = "pw-" + alias;
    connection.Charset = "WIN1252";
    // Dialect 1 differs from the 3 that is read when none is chosen, so a 1 read back must have
    // come from the record.
    connection.SQLDialect = 1;
    connection.Parameters = CommaText::join({"PAGE_SIZE=8192", "num_buffers=75"});
    return connection;
}

class ConnectionEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<TIBConnections>(folder.path(), QString());
        // The padded lower-case server here and "DBHOST" in the third record must come out as one
        // list entry, trimmed and upper-cased. The empty server of the second record adds no
        // entry.
        store->Add(stored("Employee", " dbhost ", "/data/employee.fdb", TIBConnection::TcpIp));
        store->Add(stored("local", "", "/data/Local.fdb", TIBConnection::Local));
        // This file differs from the second record's in case alone, so the file list keeps one
        // entry, in the spelling met first: "/data/Local.fdb".
        store->Add(stored("other", "DBHOST", "/data/LOCAL.FDB", TIBConnection::TcpIp));
        store->Save();
    }

    QStringList items(const QComboBox* box) const
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }

    MessageRecorder boxes;
    // Declared before the store, so the folder is removed after the store is gone.
    QTemporaryDir folder;
    std::unique_ptr<TIBConnections> store;
};

} // namespace

TEST_F(ConnectionEditorTest, ListsHoldAliasesInStoreOrderServersUpperCasedFilesOnce)
{
    TdlgDBConnect dialog(*store, true, true);
    EXPECT_EQ(items(dialog.aliasBox()), (QStringList{"Employee", "local", "other"}));
    EXPECT_EQ(items(dialog.serverBox()), QStringList{"DBHOST"});
    EXPECT_EQ(items(dialog.fileBox()), (QStringList{"/data/employee.fdb", "/data/Local.fdb"}));
    EXPECT_EQ(dialog.protocolList()->currentIndex(), -1);
    // The dialog is never shown here, so isVisible would be false for every child; isVisibleTo
    // tells whether the button would appear with the dialog.
    EXPECT_FALSE(dialog.findChild<QWidget*>("btnBrowseServer")->isVisibleTo(&dialog));
}

TEST_F(ConnectionEditorTest, TypingAStoredAliasInAnotherCaseFillsTheControls)
{
    TdlgDBConnect dialog(*store, true, true);
    // Setting the edit text raises the same change signal as typing, and the lookup behind it
    // ignores case. The next check shows that the typed spelling is kept in the box.
    dialog.aliasBox()->setEditText("EMPLOYEE");
    EXPECT_EQ(dialog.aliasBox()->currentText(), "EMPLOYEE");
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("rbRemote")->isChecked());
    EXPECT_EQ(dialog.protocolList()->currentText(), "TCP/IP");
    EXPECT_EQ(dialog.fileBox()->currentText(), "/data/employee.fdb");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("edPassword")->text(), "pw-Employee");
    // The comma text of the record is spread over the memo, one parameter a line; readConnection
    // has to join it back to the same comma text.
    EXPECT_EQ(dialog.findChild<QPlainTextEdit*>("memParams")->toPlainText(), "PAGE_SIZE=8192\nnum_buffers=75");
    EXPECT_TRUE(dialog.serverBox()->isEnabled());

    // With alias editing on, reading also writes to the store, so this call must come before the
    // checks on store.
    const TIBConnection read = dialog.readConnection();
    EXPECT_EQ(read.Alias, "EMPLOYEE");
    EXPECT_EQ(read.Protocol, TIBConnection::TcpIp);
    EXPECT_EQ(read.SQLDialect, 1);
    EXPECT_EQ(read.Parameters, stored("x", "", "", 0).Parameters);
    // Alias editing puts the record back under its alias.
    EXPECT_EQ(store->Count(), 3);
    // The count is still 3 and the record is still at index 0: it was replaced in place and took
    // the typed spelling.
    EXPECT_EQ(store->GetConnection(0).Alias, "EMPLOYEE");
}

TEST_F(ConnectionEditorTest, OkWithABlankAliasWarnsAndStaysOpen)
{
    TdlgDBConnect dialog(*store, true, true);
    // Without show, isVisible would be false from the start and could not tell a refused OK from
    // an accepted one.
    dialog.show();
    dialog.aliasBox()->setEditText("   ");
    dialog.okClicked();
    // An ASSERT, because the next line indexes the list and must not run on an empty one.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].message, "Enter Alias property first.");
    EXPECT_TRUE(dialog.isVisible());
    dialog.aliasBox()->setEditText("new");
    dialog.okClicked();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), TdlgDBConnect::mrOk);
}

// A new connection's alias is proposed from the database file's name, so OK
// is not refused; a typed alias is the user's and stays.
TEST_F(ConnectionEditorTest, TheFileNameIsProposedAsAliasUntilOneIsTyped)
{
    TdlgDBConnect dialog(*store, true, true);
    dialog.show();
    dialog.fileBox()->setEditText("/srv/demo/TAMRO_DEMO.FDB");
    EXPECT_EQ(dialog.aliasBox()->currentText(), "TAMRO_DEMO");
    // A proposed alias does not count as typed, so a second file name replaces it: "TAMRO_DEMO"
    // becomes "other".
    dialog.fileBox()->setEditText("/srv/demo/other.fdb");
    EXPECT_EQ(dialog.aliasBox()->currentText(), "other");
    dialog.okClicked();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(dialog.result(), TdlgDBConnect::mrOk);
    EXPECT_EQ(dialog.readConnection().Alias, "other");

    TdlgDBConnect typed(*store, true, true);
    typed.aliasBox()->setEditText("mine");
    typed.fileBox()->setEditText("/srv/demo/TAMRO_DEMO.FDB");
    EXPECT_EQ(typed.aliasBox()->currentText(), "mine");
    // A stored connection keeps its alias when its file is changed.
    TdlgDBConnect storedOne(*store, true, true);
    storedOne.aliasBox()->setEditText("local");
    storedOne.fileBox()->setEditText("/data/moved.fdb");
    EXPECT_EQ(storedOne.aliasBox()->currentText(), "local");
}

TEST_F(ConnectionEditorTest, CreateRefusesAnExistingLocalFileOnly)
{
    const QString existing = folder.filePath("exists.fdb");
    // An empty file is enough, as the refusal rests on the path existing and not on its content.
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    TdlgDBConnect dialog(*store, true, true);
    dialog.show();
    dialog.fileBox()->setEditText(existing);
    dialog.createClicked();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].message, "Specified filename cannot be used for creating new database.");
    EXPECT_TRUE(dialog.isVisible());
    // A remote server judges its own files.
    dialog.findChild<QRadioButton*>("rbRemote")->setChecked(true);
    // The same path passes once the connection is remote. The dialog then ends with mrYes, which
    // tells Create from the mrOk of the OK button.
    dialog.createClicked();
    EXPECT_EQ(dialog.result(), TdlgDBConnect::mrYes);

    TdlgDBConnect fresh(*store, true, true);
    fresh.show();
    // Still local, but the path does not exist yet, so Create goes through.
    fresh.fileBox()->setEditText(folder.filePath("new.fdb"));
    fresh.createClicked();
    EXPECT_EQ(fresh.result(), TdlgDBConnect::mrYes);
}

TEST_F(ConnectionEditorTest, RemoveTakesTheTypedAliasEvenWhenNotChosen)
{
    TdlgDBConnect dialog(*store, true, true);
    boxes.answer = true;
    // Clearing the choice leaves the typed text as the one clue to the record; " LOCAL " must find
    // "local" despite its spaces and case.
    dialog.aliasBox()->setCurrentIndex(-1);
    dialog.aliasBox()->setEditText(" LOCAL ");
    dialog.removeClicked();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].message, "Remove this alias?");
    EXPECT_EQ(store->IndexOf("local"), -1);
    EXPECT_EQ(items(dialog.aliasBox()), (QStringList{"Employee", "other"}));
}

TEST_F(ConnectionEditorTest, UpdateAsksThenStoresUnderTheAlias)
{
    TdlgDBConnect dialog(*store, true, true);
    dialog.aliasBox()->setEditText("fresh");
    dialog.fileBox()->setEditText("/data/fresh.fdb");
    // The recorder's answer has not been set to true yet, so the question counts as refused and
    // nothing is stored.
    dialog.updateClicked();
    EXPECT_EQ(store->IndexOf("fresh"), -1);
    boxes.answer = true;
    dialog.updateClicked();
    EXPECT_EQ(boxes.shown.last().message, "Update this alias?");
    // The three records from SetUp hold indexes 0 to 2, so the new one is appended at 3.
    ASSERT_EQ(store->IndexOf("fresh"), 3);
    EXPECT_EQ(items(dialog.aliasBox()).last(), "fresh");
}

TEST_F(ConnectionEditorTest, ClosingInAnyWaySavesTheStore)
{
    {
        // The inner block ends the dialog's life before the store is read again.
        TdlgDBConnect dialog(*store, true, true);
        dialog.show();
        boxes.answer = true;
        dialog.aliasBox()->setEditText("other");
        dialog.removeClicked();
        dialog.reject();
    }
    // A second store object on the same folder sees what was written to disk, not the first one's
    // memory: 3 saved records less the removed one leave 2.
    TIBConnections reread(folder.path(), QString());
    EXPECT_EQ(reread.Count(), 2);
    EXPECT_EQ(reread.IndexOf("other"), -1);
}

TEST_F(ConnectionEditorTest, WithoutAliasEditingOnlyTheGivenRecordChanges)
{
    TdlgDBConnect dialog(*store, false, false);
    EXPECT_FALSE(dialog.findChild<QPushButton*>("btnCreate")->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.findChild<QPushButton*>("btnUpdate")->isVisibleTo(&dialog));
    TIBConnection connection = stored("fresh", "", "/data/x.fdb", TIBConnection::Local);
    connection.SQLDialect = 2;
    // The alias "fresh" is not in the store. Unlike the dialogs with alias editing, this one must
    // not add it when readConnection is called.
    dialog.showConnection(connection);
    const TIBConnection read = dialog.readConnection();
    EXPECT_EQ(store->IndexOf("fresh"), -1);
    // No dialect chosen: dialect 3.
    EXPECT_EQ(read.SQLDialect, 3);
    EXPECT_EQ(read.Protocol, TIBConnection::Local);
    EXPECT_EQ(read.Server, QString());
}

// A label's "&" is its shortcut to its box: without a buddy it shows as a
// plain "&" and Alt with the letter does nothing.
TEST_F(ConnectionEditorTest, EveryLabelWithAShortcutLeadsToItsBox)
{
    TdlgDBConnect dialog(*store, true, true);
    // Counts the labels checked, so the test cannot pass by finding none with a shortcut.
    int labelled = 0;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->text().contains(u'&'))
            continue;
        ++labelled;
        EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
    }
    EXPECT_GT(labelled, 0);
    // Finds a label by its full text, "&" included. The return type is spelled out because a
    // QWidget* and a nullptr would not deduce to one type. A changed caption gives nullptr, which
    // fails the comparison with the box.
    const auto buddyOf = [&dialog](const char* text) -> QWidget* {
        for (QLabel* label : dialog.findChildren<QLabel*>())
            if (label->text() == QLatin1String(text))
                return label->buddy();
        return nullptr;
    };
    EXPECT_EQ(buddyOf("Database &file:"), dialog.fileBox());
    EXPECT_EQ(buddyOf("Al&ias:"), dialog.aliasBox());
    EXPECT_EQ(buddyOf("&Server:"), dialog.serverBox());
}

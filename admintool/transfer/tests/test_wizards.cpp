/*
 * Drives the export and import wizards the way a user would: the tests fill widgets found by
 * object name, click the buttons and compare labels, files, log records and recorded message
 * boxes. WizardFixture supplies a fresh database, a connection to it and a recorder that stands in
 * for the message boxes. Exports and imports run as jobs beside the window, so a test waits for
 * the job and, where it reads what the job's end has set, then handles the pending events. The
 * object names are a contract: renaming a widget in a wizard breaks the lookups here.
 */
#include "admintool/transfer/transfer_windows.h"

#include "admintool/common/event_log.h"
#include "admintool/transfer/event_log_delegate.h"
#include "admintool/transfer/event_log_view.h"
#include "admintool/transfer/tests/transfer_fixture.h"
#include "admintool/transfer/transfer_file_names.h"
#include "admintool/transfer/wnd_wyn_export.h"
#include "admintool/transfer/wnd_wyn_import.h"
#include "platform/ui/message_service.h"

#include "admintool/common/wyn_error.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QListWidget>
#include <QTextDocument>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace wyn::test {

namespace {

struct WizardFixture : ::testing::Test {
    TransferDatabase data;
    MessageRecorder recorder;
    // Built from data, so data has to stay declared above it: members are initialised in the order
    // of declaration.
    TransferConnection connection{data.database.path(), data.database.params(), QString()};

    void SetUp() override
    {
        // The one row fixes the counts the tests expect, the BLOB column must stay out of the
        // pivot lists, and the quoted table name holds a slash that no file name may keep.
        data.database.execute({QStringLiteral("create table EMPLOYEE (ID integer not null primary key, "
                                              "NAME varchar(20), NOTES blob sub_type text)"),
                               QStringLiteral("insert into EMPLOYEE values (1, 'Ann', 'n')"),
                               QStringLiteral("create table \"A/B\" (ID integer)")});
    }
    // ASSERT_TRUE leaves just this helper, so after a missing button the test goes on with a
    // recorded failure. The slots run inside click(), which does nothing on a disabled button.
    static void click(QWidget& window, const char* name)
    {
        auto* button = window.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(button);
        button->click();
    }
    // Clicks rather than calling setChecked, because the wizard listens to the group's idClicked
    // signal, which a change made by code does not send. A caption that matches no button changes
    // nothing.
    static void chooseType(Twnd_wyn_Export& wizard, const char* caption)
    {
        for (QRadioButton* button : wizard.findChildren<QRadioButton*>()) {
            if (button->text() == QLatin1String(caption))
                button->click();
        }
    }
    // Does without loadInitialFolder, so the proposed name carries no folder. The title counts
    // only when the statement has no single table.
    std::unique_ptr<Twnd_wyn_Export> exportWizard(const QString& statement, const QString& title = QStringLiteral("T"))
    {
        auto wizard = std::make_unique<Twnd_wyn_Export>(connection);
        wizard->prepare(title, statement, StatementDescription::describe(connection, statement));
        return wizard;
    }
    // The attachment serves to describe the table and is closed again when this returns; the
    // wizard works from the description. The key is ID for both tables used here.
    std::unique_ptr<Twnd_wyn_Import> importWizard(TEventLog& log, const QString& table = QStringLiteral("EMPLOYEE"))
    {
        auto attachment = data.connect();
        return std::make_unique<Twnd_wyn_Import>(connection, ImportTable::describe(*attachment, table, "ID"), log);
    }
    // Looks for a line edit first and a label second; name must belong to one of them, as the
    // label is used without a check.
    static QString text(QWidget& window, const char* name)
    {
        if (auto* edit = window.findChild<QLineEdit*>(QString::fromLatin1(name)))
            return edit->text();
        return window.findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
};

TEST_F(WizardFixture, AStatementThatIsNoSelectCannotBeExported)
{
    // The first statement is valid but no SELECT, the second is a SELECT over a missing table.
    // Both must end in the same warning before a modal wizard opens, which would block the test.
    for (const char* statement : {"update EMPLOYEE set NAME = 'x'", "select nothing from nowhere"}) {
        // Each pass counts its own boxes, so the warning of the pass before has to go.
        recorder.shown.clear();
        TransferWindows::ShowExportWizard(connection, QStringLiteral("T"), QString::fromLatin1(statement), nullptr);
        ASSERT_EQ(recorder.shown.size(), 1) << statement;
        EXPECT_EQ(recorder.shown.first().kind, MessageBoxes::Kind::Warning);
        EXPECT_EQ(recorder.shown.first().message, QStringLiteral("Cannot export this statement."));
    }
}

TEST_F(WizardFixture, TheTypeChangesTheExtensionAndPrinterHidesTheFilePanel)
{
    // The types are chosen in a row on one wizard to show that an extension is replaced, not
    // added: EMPLOYEE, EMPLOYEE.csv, EMPLOYEE.raw and EMPLOYEE again.
    auto wizard = exportWizard(QStringLiteral("select * from EMPLOYEE"));
    EXPECT_EQ(wizard->FName, QStringLiteral("EMPLOYEE"));
    chooseType(*wizard, "CSV");
    EXPECT_EQ(text(*wizard, "eFile"), QStringLiteral("EMPLOYEE.csv"));
    // The wizard is not shown, so isVisible would be false for its children in any case; isHidden
    // tells what was hidden explicitly.
    EXPECT_FALSE(wizard->findChild<QGroupBox*>(QStringLiteral("gbCSV"))->isHidden());
    chooseType(*wizard, "Raw");
    EXPECT_EQ(text(*wizard, "eFile"), QStringLiteral("EMPLOYEE.raw"));
    EXPECT_TRUE(wizard->findChild<QGroupBox*>(QStringLiteral("gbCSV"))->isHidden());
    chooseType(*wizard, "Printer");
    EXPECT_EQ(text(*wizard, "eFile"), QStringLiteral("EMPLOYEE"));
    EXPECT_TRUE(wizard->findChild<QWidget*>(QStringLiteral("pFile"))->isHidden());
    EXPECT_EQ(wizard->findChild<QComboBox*>(QStringLiteral("cbSep"))->currentText(), QStringLiteral(";"));
    // The pivot lists hold the non-BLOB columns.
    EXPECT_EQ(wizard->findChild<QComboBox*>(QStringLiteral("cbHorz"))->count(), 2);
}

TEST_F(WizardFixture, ProposedNamesStayInTheirFolder)
{
    auto wizard = exportWizard(QStringLiteral("select * from \"A/B\""));
    EXPECT_EQ(wizard->FName, QStringLiteral("A_B"));
    // A join has no single table, so the title names the file: its backslash becomes "_", while
    // the blank and "#" stay.
    auto joined = exportWizard(QStringLiteral("select e.ID, a.ID as X from EMPLOYEE e, \"A/B\" a"),
                               QStringLiteral("SQL\\Editor #1"));
    EXPECT_EQ(joined->FName, QStringLiteral("SQL_Editor #1"));
    TEventLog log;
    EXPECT_EQ(importWizard(log, QStringLiteral("A/B"))->proposedLogName(), QStringLiteral("A_B_Import.log"));
}

TEST_F(WizardFixture, NextIsRefusedWithoutTypeOrFile)
{
    auto wizard = exportWizard(QStringLiteral("select * from EMPLOYEE"));
    // No type is chosen yet, though the file name is already filled in. Progress lies on the
    // result page, so its visibility tells whether the page was turned.
    click(*wizard, "btNext");
    EXPECT_FALSE(wizard->findChild<QLabel*>(QStringLiteral("Progress"))->isVisibleTo(wizard.get()));
    chooseType(*wizard, "CSV");
    // Cleared after the type is chosen, since choosing CSV on an empty name would turn it into
    // ".csv" and the click would no longer be refused.
    wizard->findChild<QLineEdit*>(QStringLiteral("eFile"))->clear();
    click(*wizard, "btNext");
    EXPECT_FALSE(wizard->running());
    EXPECT_FALSE(wizard->findChild<QLabel*>(QStringLiteral("Progress"))->isVisibleTo(wizard.get()));
}

TEST_F(WizardFixture, ACsvRunWritesTheFileOffTheWindowThreadAndReportsTheCount)
{
    auto wizard = exportWizard(QStringLiteral("select * from EMPLOYEE"));
    chooseType(*wizard, "CSV");
    const QString fileName = data.file(QStringLiteral("EMPLOYEE.csv"));
    // Set after the type, so that the full path in the test's own folder replaces the proposed
    // name and nothing is written to the working directory.
    wizard->findChild<QLineEdit*>(QStringLiteral("eFile"))->setText(fileName);
    click(*wizard, "btNext");
    wizard->waitForExport();
    // The closing text is set by the handler of the job's finished signal, so pending events are
    // handled before the label is read.
    QCoreApplication::processEvents();
    // The separator is the ";" that choosing a type selects, and the BLOB column NOTES is left out
    // of the header and the row.
    EXPECT_EQ(fileBytes(fileName), QByteArray("ID;NAME\r\n1;Ann\r\n"));
    // The expected text stops before the seconds, which differ from run to run.
    EXPECT_TRUE(text(*wizard, "Progress").startsWith(QStringLiteral("Export finished: 1 records processed (00:00:")))
        << text(*wizard, "Progress").toStdString();
    EXPECT_EQ(wizard->initialFolder(), data.folder.path());
    EXPECT_TRUE(recorder.shown.isEmpty());
}

TEST_F(WizardFixture, APivotWithTheSameFieldTwiceIsRefusedAndWritesNothing)
{
    // ID appears twice under different names, which gives the lists three entries: ID, NAME and V.
    auto wizard = exportWizard(QStringLiteral("select ID, NAME, ID as V from EMPLOYEE"));
    chooseType(*wizard, "CSV");
    const QString fileName = data.file(QStringLiteral("p.csv"));
    wizard->findChild<QLineEdit*>(QStringLiteral("eFile"))->setText(fileName);
    wizard->findChild<QCheckBox*>(QStringLiteral("cbxCross"))->setChecked(true);
    // Entry 0 is ID for both directions, which makes the pivot invalid; the value field, entry 1,
    // is NAME.
    wizard->findChild<QComboBox*>(QStringLiteral("cbHorz"))->setCurrentIndex(0);
    wizard->findChild<QComboBox*>(QStringLiteral("cbVert"))->setCurrentIndex(0);
    wizard->findChild<QComboBox*>(QStringLiteral("cbCross"))->setCurrentIndex(1);
    click(*wizard, "btNext");
    // No wait is needed: the refusal comes inside the click, before a job is made. The result page
    // still appears, with a count of 0.
    ASSERT_EQ(recorder.messages(),
              QStringList{QStringLiteral("Pivot table export conditions are not properly defined.")});
    EXPECT_EQ(recorder.shown.first().kind, MessageBoxes::Kind::Error);
    EXPECT_FALSE(QFile::exists(fileName));
    EXPECT_TRUE(text(*wizard, "Progress").startsWith(QStringLiteral("Export finished: 0 records processed")));
}

TEST_F(WizardFixture, APrinterRunPreviewsTheRowsUnderTheProposedName)
{
    PrintRows previewed;
    auto previous = Twnd_wyn_Export::previewHandler();
    // The handler is shared by the whole process and this one writes to a local variable, so it
    // must be put back before the test returns.
    Twnd_wyn_Export::previewHandler() = [&previewed](const PrintRows& rows, QWidget*) { previewed = rows; };
    auto wizard = exportWizard(QStringLiteral("select ID, NAME from EMPLOYEE"));
    chooseType(*wizard, "Printer");
    click(*wizard, "btNext");
    wizard->waitForExport();
    QCoreApplication::processEvents();
    // Restored ahead of the checks, because a failing ASSERT below returns at once.
    Twnd_wyn_Export::previewHandler() = previous;
    EXPECT_EQ(previewed.title, QStringLiteral("EMPLOYEE"));
    EXPECT_EQ(previewed.headers, (QStringList{"ID", "NAME"}));
    ASSERT_EQ(previewed.rows.size(), 1);
    EXPECT_EQ(previewed.rows.first(), (QStringList{"1", "Ann"}));
    std::unique_ptr<QTextDocument> document(previewed.toDocument());
    EXPECT_TRUE(document->toPlainText().contains(QStringLiteral("Ann")));
}

TEST_F(WizardFixture, ClosingDuringARunAsksThenStopsIt)
{
    // A hundred million rows, handed out one by one, keep the export busy long enough for the
    // window to be closed in the middle of it.
    data.database.execute({QStringLiteral("create procedure SLOW returns (N integer) as begin N = 0; "
                                          "while (N < 100000000) do begin N = N + 1; suspend; end end")});
    // Answers the question asked on closing. It is a different class from the fixture's recorder,
    // which goes on catching the boxes of MessageBoxes.
    ui::MessageRecorder closing;
    closing.answers = {ui::MessageAnswer::Yes};
    auto wizard = exportWizard(QStringLiteral("select N from SLOW"));
    chooseType(*wizard, "Raw");
    wizard->findChild<QLineEdit*>(QStringLiteral("eFile"))->setText(data.file(QStringLiteral("slow.raw")));
    click(*wizard, "btNext");
    EXPECT_TRUE(wizard->running());
    // Returns after the job has ended, since reject cancels and then waits; that is why running()
    // is false straight away.
    wizard->reject();
    EXPECT_FALSE(wizard->running());
    EXPECT_EQ(closing.shown.size(), 1);
    // Lets the finished handler run: a cancelled job is not a failed one, so no error box may
    // follow.
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorder.shown.isEmpty()) << recorder.messages().join(u'\n').toStdString();
}

TEST_F(WizardFixture, ATableWhoseStatementsCannotBeMadeCannotBeImported)
{
    TEventLog log;
    // Describing the missing table fails, so the call warns and returns without opening the modal
    // wizard.
    TransferWindows::ShowImportWizard(connection, QStringLiteral("NO_SUCH_TABLE"), QStringLiteral("ID"), log, nullptr);
    EXPECT_EQ(recorder.messages(), QStringList{QStringLiteral("Cannot import to this table.")});
}

TEST_F(WizardFixture, AFileThatIsNotCsvAsksBeforeStartingAndATxtFileLogsOnlyTheElapsedTime)
{
    TEventLog log;
    auto wizard = importWizard(log);
    const QString fileName = data.file(QStringLiteral("data.txt"));
    writeFile(fileName, "1;abc\r\n");
    wizard->findChild<QLineEdit*>(QStringLiteral("eFile"))->setText(fileName);
    // The recorder answers no by default, so this click asks its question and the file page stays.
    click(*wizard, "btNext");
    EXPECT_EQ(recorder.messages(), QStringList{QStringLiteral("Do you want to start import?")});
    EXPECT_EQ(wizard->currentPage(), Twnd_wyn_Import::FilePage);
    // With yes as the answer the same click starts the import straight from the file page, without
    // the assignment and settings pages.
    recorder.answer = true;
    click(*wizard, "btNext");
    wizard->waitForImport();
    EXPECT_EQ(wizard->currentPage(), Twnd_wyn_Import::ResultPage);
    ASSERT_EQ(log.RecordCount(), 1);
    EXPECT_TRUE(log.GetEventLogRecord(0).Text.startsWith(QStringLiteral("Elapsed time: 00:00:")));
    EXPECT_EQ(wizard->logView()->count(), 1);
}

// A first line of a million separators, or of megabytes, is refused on the
// file page with its reason in English; a file of many columns within the
// bound goes on to the assignment page.
TEST_F(WizardFixture, AFirstLineOfTooManyColumnsOrTooManyBytesIsRefusedOnTheFilePage)
{
    // message is a part of the expected text, searched for with contains, so the wording around it
    // is free.
    struct Case {
        QByteArray firstLine;
        QString message;
    };
    // The cases split the two bounds. 5000 separators are well under 64 KB but make 5001 columns;
    // 70 * 1024 letters are 71680 bytes in one single column. The million separators break both
    // bounds, and the length is what gets reported.
    const Case cases[] = {
        {QByteArray(1000000, ';'), "hostile.csv is longer than 64 KB"},
        {QByteArray(5000, ';'), "hostile.csv has 5001 columns: a CSV file to import may have at most 4096."},
        {QByteArray(70 * 1024, 'n'), "hostile.csv is longer than 64 KB"},
    };
    for (const Case& c : cases) {
        TEventLog log;
        auto wizard = importWizard(log);
        const QString fileName = data.file(QStringLiteral("hostile.csv"));
        writeFile(fileName, c.firstLine + "\r\n1;x\r\n");
        wizard->findChild<QLineEdit*>(QStringLiteral("eFile"))->setText(fileName);
        // The refusal leaves the click as an exception, so it is caught here; getting past the
        // click means that the file was accepted.
        try {
            click(*wizard, "btNext");
            ADD_FAILURE() << "no refusal for " << c.message.toStdString();
        } catch (const WynError& error) {
            EXPECT_TRUE(error.message().contains(c.message)) << error.message().toStdString();
        }
        EXPECT_EQ(wizard->currentPage(), Twnd_wyn_Import::FilePage);
    }
    TEventLog log;
    auto wizard = importWizard(log);
    const QString fileName = data.file(QStringLiteral("wide.csv"));
    // 4095 separators make 4096 columns, exactly the most that is allowed.
    writeFile(fileName, QByteArray(4095, ';') + "\r\n");
    wizard->findChild<QLineEdit*>(QStringLiteral("eFile"))->setText(fileName);
    click(*wizard, "btNext");
    EXPECT_EQ(wizard->currentPage(), Twnd_wyn_Import::AssignmentPage);
}

// The log's time column holds a whole time stamp of the longest forms, in
// the font the log is painted with.
TEST_F(WizardFixture, TheLogsTimeColumnHoldsAWholeTimeStamp)
{
    TEventLog log;
    EventLogView view(log);
    const QFontMetrics metrics(EventLogDelegate::timeFont(view.font()));
    // Day, month and hour have two digits each, so formats without leading zeros still give their
    // long form.
    const QDateTime stamp(QDate(2026, 12, 27), QTime(20, 45, 58));
    for (const QString& format :
         {QStringLiteral("dd.MM.yyyy"), QStringLiteral("d MMM yyyy"), QStringLiteral("dd/MM/yyyy")}) {
        // The two formats are set here so that the measured widths do not hang on the date and
        // time formats of the machine.
        LocaleFormat locale = LocaleFormat::system();
        locale.shortDateFormat = format;
        locale.longTimeFormat = QStringLiteral("HH:mm:ss");
        const QString text = locale.formatDateTime(stamp);
        EXPECT_LE(metrics.horizontalAdvance(text), EventLogDelegate::timeWidth()) << text.toStdString();
    }
}

TEST_F(WizardFixture, ACsvImportThroughThePagesLogsARefusedRecordAndKeepsAScreenshot)
{
    TEventLog log;
    auto wizard = importWizard(log);
    // isVisible below is true only when the window itself is shown.
    wizard->show();
    const QString fileName = data.file(QStringLiteral("people.csv"));
    // The header names the columns in another order than the table, and the second name has 27
    // characters where NAME holds 20.
    writeFile(fileName, "name;id\r\nBob;2\r\nA name that is far too long;3\r\nCy;4\r\n");
    wizard->findChild<QLineEdit*>(QStringLiteral("eFile"))->setText(fileName);
    EXPECT_TRUE(wizard->findChild<QWidget*>(QStringLiteral("Memo"))->isVisible());
    click(*wizard, "btNext");
    ASSERT_EQ(wizard->currentPage(), Twnd_wyn_Import::AssignmentPage);
    auto* sources = wizard->findChild<QListWidget*>(QStringLiteral("bg2"));
    // The sources follow the table's columns ID, NAME and NOTES, matched by name regardless of
    // case; NOTES finds no partner in the file.
    EXPECT_EQ(sources->item(0)->text(), QStringLiteral("id"));
    EXPECT_EQ(sources->item(1)->text(), QStringLiteral("name"));
    EXPECT_EQ(sources->item(2)->text(), QStringLiteral("<empty>"));
    click(*wizard, "btNext");
    ASSERT_EQ(wizard->currentPage(), Twnd_wyn_Import::SettingsPage);
    recorder.answer = true;
    click(*wizard, "btNext");
    wizard->waitForImport();
    QCoreApplication::processEvents();
    // The inner query sorts by ID so that the list comes in a known order. Cy being there shows
    // that the refused record did not stop the run.
    EXPECT_EQ(
        data.database.scalar(QStringLiteral("select list(NAME, ',') from (select NAME from EMPLOYEE order by ID)"))
            .toString(),
        QStringLiteral("Ann,Bob,Cy"));
    QStringList texts;
    for (int index = 0; index < log.RecordCount(); ++index)
        texts << log.GetEventLogRecord(index).Text;
    EXPECT_EQ(texts.at(1), QStringLiteral("Mode: Append and Update"));
    // Records count from 0 without the header: Bob is 0, the name that is too long is 1 and Cy is
    // 2.
    EXPECT_EQ(texts.filter(QStringLiteral("Commit Error at record 1: ")).size(), 1) << texts.join(u'\n').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("2 records imported (0 updated, 2 appended)")));
    EXPECT_EQ(wizard->logView()->count(), log.RecordCount());
    // Without the environment variable the picture goes to the temporary folder. mkpath also
    // succeeds when the folder already exists.
    const QString folderPath =
        qEnvironmentVariable("TAMRO_BINARY_DIR", QDir::tempPath()) + QStringLiteral("/screenshots");
    QDir().mkpath(folderPath);
    EXPECT_TRUE(wizard->grab().save(folderPath + QStringLiteral("/wnd_wyn_Import_log.png")));

    // The saved log: time stamp, ": ", three blanks per level, the text.
    const QString logFile = data.file(wizard->proposedLogName());
    log.SaveToFile(logFile, commaDecimalLocale());
    const QStringList lines = QString::fromLatin1(fileBytes(logFile)).split(QStringLiteral("\r\n"));
    // The time stamps vary, so just the ends of the lines are compared. The first line stands at
    // level 0; the second has the blank after the colon plus three for level 1.
    EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral(": CSV: ") + fileName)) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral(":    Mode: Append and Update"))) << lines.at(1).toStdString();
}

} // namespace

} // namespace wyn::test

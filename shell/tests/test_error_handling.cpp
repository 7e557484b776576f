/*
 * Checks how errors become messages: the text chosen for a database error code, the path
 * TExceptionHandler takes for each kind of exception, and the report dialog for the remaining
 * ones. Exceptions go straight to the handler; a recorder collects the plain boxes, a counter the
 * requests to close, and a test may replace the dialog by a function. The handler's hooks, the
 * mail program and the session are shared by the whole process, so what a test sets there has to
 * be put back. For the dialog the order is prepare, then buildReport, then whatever reads or sends
 * the report.
 */
#include "core/framework/Session.h"
#include "shell/UDatabaseErrorMessage.h"
#include "shell/UExceptionHandler.h"
#include "shell/URuoExceptionDialog.h"

#include "platform/db/database_error.h"
#include "platform/ui/message_service.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <stdexcept>

namespace probe {
// In a named namespace because its qualified name is compared with the one shown to the user; an
// unnamed namespace would appear in that name.
struct EClassNotFound : std::runtime_error {
    using std::runtime_error::runtime_error;
};
} // namespace probe

namespace {

// Hands the error over as the application would after catching it, without a throw in the test.
void raise(std::exception_ptr error)
{
    TExceptionHandler::handle(error);
}

TEST(DatabaseErrorMessage, MappedCodesHaveTheirFixedTexts)
{
    // Start and end are compared apart, so the wording between them may change without touching
    // the table. Five codes count as a lost connection and share one text; 335544321 has no text
    // of its own and gets the general one with class, number and message.
    const struct {
        long code;
        QString start;
        QString end;
        bool lost;
    } cases[] = {
        {335544665, "Tentative de création de doublon !!\r\n\r\nL'enregistrement", "\r\n\r\nMessage : violation",
         false},
        {335544466, "L'élément que vous essayez de supprimer ou d'insérer à des liens",
         "Erreur N° : 335544466\r\nMessage : violation", false},
        {335544721, "La connexion a été perdue, \r\n", "l'application va se terminer \r\n", true},
        {335544726, "La connexion a été perdue, \r\n", "l'application va se terminer \r\n", true},
        {335544727, "La connexion a été perdue, \r\n", "l'application va se terminer \r\n", true},
        {335544741, "La connexion a été perdue, \r\n", "l'application va se terminer \r\n", true},
        {335544856, "La connexion a été perdue, \r\n", "l'application va se terminer \r\n", true},
        {335544321,
         "Erreur de la base de données, informations sur l'erreur :\r\n\r\nClass : EIBInterbaseError\r\n\r\n"
         "Erreur N° : 335544321\r\n\r\nMessage : violation",
         "violation\r\n", false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.code);
        const db::DatabaseError error(QStringLiteral("violation"), testCase.code);
        const QString text = TDatabaseErrorMessage::textFor(error);
        EXPECT_TRUE(text.startsWith(testCase.start)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(testCase.end)) << text.toStdString();
        EXPECT_EQ(TDatabaseErrorMessage::isLostConnection(testCase.code), testCase.lost);
    }
}

// Account management refused because the security database is out of reach:
// said in French, with the server's reason.
TEST(DatabaseErrorMessage, SecurityDatabaseRefusalIsNamed)
{
    // The code alone does not decide: this error and the last one below both carry 335544344, and
    // the file named in the message makes the difference.
    const db::DatabaseError held(QStringLiteral("I/O error during \"lock\" operation for file "
                                                "\"/var/lib/firebird/3.0/system/security3.fdb\""),
                                 335544344);
    const QString text = TDatabaseErrorMessage::textFor(held);
    EXPECT_TRUE(text.startsWith(QStringLiteral("La gestion des comptes du serveur de base de données a été refusée")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(held.message())) << text.toStdString();
    EXPECT_TRUE(TDatabaseErrorMessage::isSecurityDatabaseRefusal(
        db::DatabaseError(QStringLiteral("Cannot attach to password database"), 335544653)));
    EXPECT_FALSE(TDatabaseErrorMessage::isSecurityDatabaseRefusal(db::DatabaseError(
        QStringLiteral("I/O error during \"open\" operation for file \"/data/TAMRO.FDB\""), 335544344)));
}

// Gives each test a folder, a message recorder and a count of the closings asked for by the
// handler.
class ExceptionHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The report's log is written below this folder, so each test starts with an empty one.
        // The path ends with a slash because file names are appended to it.
        Session::current().resourcesFolder = folder.path() + QStringLiteral("/");
        TExceptionHandler::setCloseOnError([this] { ++closes; });
    }
    void TearDown() override
    {
        // The hooks outlive the fixture and one of them holds its pointer; left in place, a later
        // error would call into a destroyed object.
        TExceptionHandler::setCloseOnError({});
        TExceptionHandler::setDialogShower({});
    }
    QTemporaryDir folder;
    ui::MessageRecorder recorder;
    int closes = 0;
};

TEST_F(ExceptionHandlerTest, DuplicateKeyIsAWarningAndTheApplicationGoesOn)
{
    raise(std::make_exception_ptr(db::DatabaseError(QStringLiteral("PK violated"), 335544665)));
    ASSERT_EQ(recorder.shown.size(), 1);
    EXPECT_EQ(recorder.shown[0].kind, ui::MessageKind::Warning);
    EXPECT_TRUE(recorder.lastText().endsWith("Message : PK violated"));
    EXPECT_EQ(closes, 0);
}

// One message, then one request to close; the duplicate key above gives a message and no such
// request.
TEST_F(ExceptionHandlerTest, LostConnectionClosesTheApplicationAfterItsMessage)
{
    raise(std::make_exception_ptr(
        db::DatabaseError(QStringLiteral("Error reading data from the connection."), 335544726)));
    ASSERT_EQ(recorder.shown.size(), 1);
    EXPECT_TRUE(recorder.lastText().startsWith("La connexion a été perdue"));
    EXPECT_EQ(closes, 1);
}

// The commit may have reached the server: the user checks the data rather than
// entering it again; the connection is lost all the same and the application ends.
TEST_F(ExceptionHandlerTest, ACommitCutOffByTheLostConnectionIsOfUnknownOutcome)
{
    const db::DatabaseError cause(QStringLiteral("Error reading data from the connection."), 335544726);
    // Wraps the same cause as in the preceding test, yet the text must differ: the interrupted
    // commit may have gone through, so the usual warning that changes may be lost would mislead.
    raise(std::make_exception_ptr(db::DatabaseError::commitInterrupted(cause)));
    ASSERT_EQ(recorder.shown.size(), 1);
    EXPECT_EQ(recorder.shown[0].kind, ui::MessageKind::Warning);
    EXPECT_TRUE(recorder.lastText().startsWith(
        "La connexion a été perdue pendant l'enregistrement : les modifications ont peut-être été enregistrées, "
        "ou non ; vérifiez les données après la reconnexion."))
        << recorder.lastText().toStdString();
    EXPECT_FALSE(recorder.lastText().contains("pourront être perdues"));
    EXPECT_EQ(closes, 1);
}

TEST_F(ExceptionHandlerTest, OtherDatabaseErrorIsAnErrorBoxWithItsCode)
{
    // A code without a fixed text, so the box must show the number.
    raise(std::make_exception_ptr(db::DatabaseError(QStringLiteral("lock conflict"), 335544345)));
    ASSERT_EQ(recorder.shown.size(), 1);
    EXPECT_EQ(recorder.shown[0].kind, ui::MessageKind::Error);
    EXPECT_TRUE(recorder.lastText().contains("Erreur N° : 335544345"));
}

TEST_F(ExceptionHandlerTest, AbortIsSilent)
{
    // An Abort is a deliberate stop, not a failure to report, so no box may appear.
    raise(std::make_exception_ptr(db::Abort()));
    EXPECT_TRUE(recorder.shown.isEmpty());
}

TEST_F(ExceptionHandlerTest, OtherErrorsOpenTheDialogAndASecondOneUsesThePlainBox)
{
    QStringList dialogs;
    // Takes the place of the dialog and raises a second error while the first is still being
    // shown. That one must go to the plain box, since another dialog would open on top of the
    // first.
    TExceptionHandler::setDialogShower([&](const QString& message, const QString&) {
        dialogs << message;
        EXPECT_TRUE(TExceptionHandler::dialogShowing());
        raise(std::make_exception_ptr(std::runtime_error("second")));
    });
    raise(std::make_exception_ptr(std::runtime_error("conversion impossible")));
    EXPECT_EQ(dialogs, QStringList{"conversion impossible"});
    ASSERT_EQ(recorder.shown.size(), 1);
    EXPECT_EQ(recorder.lastText(), "second");
    // The flag must fall once the dialog returns, or later errors would keep getting the plain
    // box.
    EXPECT_FALSE(TExceptionHandler::dialogShowing());
}

TEST_F(ExceptionHandlerTest, TheDialogNamesTheErrorsClassReadablyAndShowsItsWholeTitle)
{
    QString shownClass;
    TExceptionHandler::setDialogShower(
        [&](const QString&, const QString& exceptionClass) { shownClass = exceptionClass; });
    raise(std::make_exception_ptr(probe::EClassNotFound("Classe introuvable")));
    EXPECT_EQ(shownClass, QStringLiteral("probe::EClassNotFound"));

    TFRuoExceptionDialog dialog;
    // The title text must fit in the narrowest window the user can make.
    EXPECT_GT(dialog.minimumWidth(), dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()));
}

TEST_F(ExceptionHandlerTest, DialogAddsAFinalPeriodAndAppendsOneReportToTheLog)
{
    // The second message already ends with a period and must not get another.
    for (const auto& [message, shown] : {std::pair<QString, QString>{"Conversion impossible", "Conversion impossible."},
                                         {"Déjà fini.", "Déjà fini."}}) {
        TFRuoExceptionDialog dialog;
        dialog.prepare(message, QStringLiteral("EConvertError"));
        EXPECT_EQ(dialog.shownMessage(), shown);
        EXPECT_EQ(dialog.windowTitle(), QApplication::applicationName() + " - application error");
        // There are no details to open until buildReport has made the report.
        EXPECT_FALSE(dialog.DetailsBtn->isEnabled());
        dialog.buildReport();
        EXPECT_TRUE(dialog.DetailsBtn->isEnabled());
        EXPECT_TRUE(dialog.GetReportAsText().startsWith(shown + "\r\n\r\nException class: EConvertError"));
        EXPECT_TRUE(dialog.GetReportAsText().contains("Tamro Version : 4.2"));
    }
    QFile log(TFRuoExceptionDialog::logFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(log.readAll());
    // One report from each pass: the second dialog adds to the log and does not replace it.
    EXPECT_EQ(content.count("Exception class: EConvertError"), 2);
    EXPECT_TRUE(TFRuoExceptionDialog::logFilePath().endsWith("/TMP/ExceptionRUO.txt"));
}

TEST_F(ExceptionHandlerTest, ReportIsMailedToTheSupportWithItsSubject)
{
    const QString output = folder.filePath("mail.txt");
    const QString program = folder.filePath("fake-mail.sh");
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\n").arg(output).toUtf8());
    // Closed before it is run: the content must be on disk, and Linux refuses to execute a file
    // that is open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Session::current().installation.supportEmail = QStringLiteral("support@demo.invalid");
    TFRuoExceptionDialog::setMailProgram(program);
    TFRuoExceptionDialog dialog;
    dialog.prepare(QStringLiteral("Boom"), QStringLiteral("EBoom"));
    dialog.buildReport();
    ASSERT_TRUE(dialog.SendBtnClick());
    // Put back at once, together with the address below, because both are shared with the tests
    // that follow.
    TFRuoExceptionDialog::setMailProgram(QStringLiteral("xdg-email"));
    Session::current().installation.supportEmail.clear();
    // The mail program runs by itself after the click, so its output is awaited for up to 100
    // times 20 ms, about two seconds.
    for (int wait = 0; wait < 100 && !QFile::exists(output); ++wait)
        QThread::msleep(20);
    QFile mail(output);
    ASSERT_TRUE(mail.open(QIODevice::ReadOnly));
    const QString arguments = QString::fromUtf8(mail.readAll());
    // The subject comes first, then the body with the completed message "Boom."; the address is
    // the last argument.
    EXPECT_TRUE(arguments.startsWith("--subject\nException Tamro\n--body\nBoom.\r\n\r\nException class: EBoom"));
    EXPECT_TRUE(arguments.trimmed().endsWith("support@demo.invalid"));
}

TEST_F(ExceptionHandlerTest, CtrlCCopiesTheFullReport)
{
    TFRuoExceptionDialog dialog;
    dialog.prepare(QStringLiteral("Copie"), QStringLiteral("ECopy"));
    dialog.buildReport();
    QTest::keyClick(&dialog, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), dialog.GetReportAsText());
    // Emptied so that the second copy cannot pass on what the first one left.
    QApplication::clipboard()->clear();
    // A text box handles Ctrl+C itself and would copy its selection; the dialog has to come first
    // for the full report to be copied.
    QTest::keyClick(dialog.DetailsMemo, Qt::Key_C, Qt::ControlModifier); // from inside a box too
    EXPECT_EQ(QApplication::clipboard()->text(), dialog.GetReportAsText());
    EXPECT_TRUE(dialog.GetReportAsText().startsWith("Copie.\r\n\r\nException class: ECopy"));
}

TEST_F(ExceptionHandlerTest, DetailsShowAndHideTheReport)
{
    // The same handler opens and closes the details, and the arrows on the button follow: "<< " in
    // front while they are open, " >>" behind while they are closed.
    TFRuoExceptionDialog dialog;
    dialog.prepare(QStringLiteral("Boom"), QStringLiteral("EBoom"));
    dialog.buildReport();
    // The dialog must be shown first, since a child of a hidden window is never visible and the
    // checks would tell nothing.
    dialog.show();
    EXPECT_FALSE(dialog.DetailsMemo->isVisible());
    dialog.DetailsBtnClick();
    EXPECT_TRUE(dialog.DetailsMemo->isVisible());
    EXPECT_TRUE(dialog.DetailsBtn->text().startsWith("<< "));
    dialog.DetailsBtnClick();
    EXPECT_FALSE(dialog.DetailsMemo->isVisible());
    EXPECT_TRUE(dialog.DetailsBtn->text().endsWith(" >>"));
}

} // namespace

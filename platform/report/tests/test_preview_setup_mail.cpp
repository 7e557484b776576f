// The preview's page setup (prepared again with the chosen paper, the PDF's
// page size following; disabled for loaded or accumulated pages) and its
// e-mail export against a loopback SMTP server.

#include "../../net/tests/loopback_server.h"
#include "platform/db/memtable.h"
#include "platform/job/job.h"
#include "platform/report/mail_export_dialog.h"
#include "platform/report/page_setup_dialog.h"
#include "platform/report/pdf_exporter.h"
#include "platform/report/preview_widget.h"
#include "platform/report/report_error.h"
#include "report_test_support.h"

#include <QAction>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

namespace report {
namespace {

using namespace report::test;

// Prepares a plain report of sixty numbered rows on portrait A4, enough that a change of paper
// changes the number of pages. The tests share no state, as the fixture is built anew for each.
class PreviewSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rows.addField(QStringLiteral("N"), db::FieldType::Integer);
        rows.open();
        for (int n = 1; n <= 60; ++n) {
            rows.append();
            rows.fieldByName(QStringLiteral("N"))->setValue(n);
            rows.post();
        }
        ReportTemplate definition;
        ReportPage page = a4Page();
        ReportBand data = band(BandKind::MasterData, QStringLiteral("MasterData1"), 0, 30, QStringLiteral("Q"));
        data.objects.push_back(memo(QStringLiteral("Numero"), 0, 0, 200, 20, QStringLiteral("Ligne [Q.\"N\"]")));
        page.bands.push_back(data);
        definition.pages.push_back(page);
        report.setTemplate(definition);
        report.publishDataSet(QStringLiteral("Q"), &rows);
        report.prepare();
    }
    QAction* action(PreviewWidget& preview, const char* name) const
    {
        // Found by object name among the children of the toolbar; an unknown name gives a null
        // pointer, which the callers do not expect.
        return preview.toolBar()->findChild<QAction*>(QLatin1String(name));
    }
    // Comes before the report, which was given its address, so that it is destroyed after it.
    db::MemTable rows;
    Report report;
    QTemporaryDir folder;
};

// Returns what pdfinfo prints after "Page size:", a label of 10 characters. If there is no such
// line the result is empty, and the comparison in the caller fails.
QString pdfPageSize(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    process.waitForFinished(60000);
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n'))
        if (line.startsWith(QLatin1String("Page size:")))
            return line.mid(10).trimmed();
    return {};
}

TEST_F(PreviewSetupTest, LandscapeWithWiderMarginsPreparesAgainAndThePdfFollows)
{
    PreviewWidget preview;
    preview.setReport(&report);
    ASSERT_TRUE(action(preview, "actPageSetup")->isEnabled());
    // Taken before the new settings are applied, because preparing again replaces the pages.
    const int portraitPages = report.preparedReport().pageCount();
    PageSetupDialog dialog(PageSettings::of(report.reportTemplate().pages.front()));
    dialog.findChild<QRadioButton*>(QStringLiteral("rbLandscape"))->setChecked(true);
    for (const char* margin : {"seLeft", "seTop", "seRight", "seBottom"})
        dialog.findChild<QDoubleSpinBox*>(QLatin1String(margin))->setValue(15);
    const PageSettings chosen = dialog.settings();
    // Choosing landscape swaps the sides of the A4 sheet: 210 x 297 becomes 297 x 210.
    EXPECT_EQ(chosen.paperWidth, 297);
    EXPECT_EQ(chosen.paperHeight, 210);
    preview.applyPageSettings(chosen);
    // The reference must be fetched after applyPageSettings, as one taken earlier would point to
    // pages that have been replaced.
    const PreparedPage& first = report.preparedReport().pages().front();
    EXPECT_EQ(first.widthMillimetres, 297);
    EXPECT_EQ(first.heightMillimetres, 210);
    EXPECT_GT(report.preparedReport().pageCount(), portraitPages) << "fewer rows fit a landscape page";
    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("paysage.pdf"));
    PdfExporter().exportToFile(report.preparedReport(), pdf);
    // PDF sizes are in points, 72 to the inch: 297 / 25.4 x 72 is about 842 and 210 / 25.4 x 72
    // about 595. Only the start is compared because pdfinfo adds the unit after the numbers.
    EXPECT_TRUE(pdfPageSize(pdf).startsWith(QLatin1String("842 x 595"))) << pdfPageSize(pdf).toStdString();
}

TEST_F(PreviewSetupTest, MarginsThatLeaveNoRoomAreRefused)
{
    PageSetupDialog dialog(PageSettings::of(report.reportTemplate().pages.front()));
    EXPECT_TRUE(dialog.problem().isEmpty());
    // 120 and 90 add up to 210, the full width of the sheet. A width of exactly zero between the
    // margins has to be refused too.
    dialog.findChild<QDoubleSpinBox*>(QStringLiteral("seLeft"))->setValue(120);
    dialog.findChild<QDoubleSpinBox*>(QStringLiteral("seRight"))->setValue(90);
    EXPECT_FALSE(dialog.problem().isEmpty());
    // Called directly, as the button would do. The dialog must hold back the accepted result while
    // it has a problem to report.
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(PreviewSetupTest, PageSetupIsDisabledForLoadedOrAccumulatedPages)
{
    PreviewWidget preview;
    preview.setReport(&report);
    const QString saved = QDir(folder.path()).filePath(QStringLiteral("etat.tpr"));
    preview.saveToFile(saved);
    PreviewWidget loaded;
    loaded.loadFromFile(saved);
    // A file holds finished pages without the report that made them, so there is nothing to
    // prepare again with another paper.
    EXPECT_FALSE(action(loaded, "actPageSetup")->isEnabled());
    report.prepare(/*append=*/true); // a second report in the same preview
    EXPECT_FALSE(action(preview, "actPageSetup")->isEnabled());
    // The disabled action is not the only barrier: a direct call must be refused as well.
    EXPECT_THROW(preview.applyPageSettings(PageSettings()), ReportError);
}

TEST_F(PreviewSetupTest, TheReportIsMailedAsAPdfAttachment)
{
    // An empty path means that no Python with the aiosmtpd module was found. The test is then
    // skipped, not failed.
    const QString python = LoopbackServer::findPython(QStringLiteral("aiosmtpd"));
    if (python.isEmpty())
        GTEST_SKIP() << "no SMTP server (python3-aiosmtpd) on loopback";
    QTemporaryDir mailbox;
    LoopbackServer server(python, {QStringLiteral("smtp"), mailbox.path()});
    ASSERT_TRUE(server.started());
    PreviewWidget preview;
    // The colon is there for the attachment's name, which is made from this title: the check at
    // the end expects an underscore in its place.
    preview.setWindowTitle(QStringLiteral("Relevé: décembre"));
    preview.setReport(&report);
    EXPECT_FALSE(action(preview, "actMail")->isEnabled()) << "no mail server given";
    // The lambda holds a reference to the server, whose port is known only once it runs. The
    // server is declared before the preview and so outlives it.
    preview.setMailAccountProvider([&server] {
        MailAccount account;
        account.smtp.host = QStringLiteral("127.0.0.1");
        account.smtp.port = server.port();
        account.sender = QStringLiteral("etats@exemple.fr");
        return account;
    });
    EXPECT_TRUE(action(preview, "actMail")->isEnabled());
    QSignalSpy errors(&preview, &PreviewWidget::errorOccurred);

    MailRequest request;
    request.to = {QStringLiteral("claire@exemple.fr")};
    // In a mail a line break ends the header, so the rest of this subject would become a Bcc
    // header of its own.
    request.subject = QStringLiteral("Relevé\r\nBcc: autre@exemple.fr");
    job::Job* refused = preview.sendByMail(request);
    // The job runs on after sendByMail returns, so the spy has to be attached before the event
    // loop runs again. wait would not notice a signal sent earlier.
    QSignalSpy refusedEnd(refused, &job::Job::finished);
    ASSERT_TRUE(refusedEnd.wait(20000));
    EXPECT_EQ(errors.size(), 1) << "a line break in the subject is refused";
    EXPECT_TRUE(QDir(mailbox.path()).entryList({"*.eml"}).isEmpty());

    request.subject = QStringLiteral("Relevé de décembre");
    request.text = QStringLiteral("Veuillez trouver le relevé.");
    job::Job* sending = preview.sendByMail(request);
    QSignalSpy ended(sending, &job::Job::finished);
    ASSERT_TRUE(ended.wait(30000));
    // The count still includes the refusal above, so 1 means no new error. value(1) gives an empty
    // entry when there is no second one, which keeps the message from reading past the end.
    EXPECT_EQ(errors.size(), 1) << errors.value(1).value(0).toString().toStdString();
    const QStringList kept = QDir(mailbox.path()).entryList({"*.eml"});
    // Exactly one message: the refused one left nothing behind, and front() below has something to
    // return.
    ASSERT_EQ(kept.size(), 1);
    QFile mail(QDir(mailbox.path()).filePath(kept.front()));
    ASSERT_TRUE(mail.open(QIODevice::ReadOnly));
    const QByteArray text = mail.readAll();
    EXPECT_TRUE(text.contains("Content-Type: application/pdf"));
    // A header is ASCII, so the accented name travels as an encoded word: the character set, B for
    // Base64, then the encoded bytes.
    EXPECT_TRUE(text.contains("filename=\"=?UTF-8?B?" + QStringLiteral("Relevé_ décembre.pdf").toUtf8().toBase64()))
        << "the title, made safe as a file name";
    // Base64 turns 3 bytes into 4 characters, so the first four, JVBE, stand for "%PD" whatever
    // follows. The rest of the encoded "%PDF" ends in padding that would not occur in the middle
    // of a file.
    EXPECT_TRUE(text.contains(QByteArray("%PDF").toBase64().left(4)));
}

TEST(MailExportDialog, AddressesAreCheckedBeforeSending)
{
    MailExportDialog dialog(QStringLiteral("Relevé"));
    auto* addresses = dialog.findChild<QLineEdit*>(QStringLiteral("edAddresses"));
    // One bad entry makes the whole list invalid, as the last case shows, and an empty field is
    // refused as well.
    const std::pair<const char*, bool> cases[] = {{"", false},
                                                  {"claire@exemple.fr", true},
                                                  {"claire@exemple.fr; yann@exemple.fr", true},
                                                  {"claire", false},
                                                  {"claire@exemple.fr; pas une adresse", false}};
    for (const auto& [text, valid] : cases) {
        addresses->setText(QString::fromUtf8(text));
        EXPECT_EQ(dialog.problem().isEmpty(), valid) << text;
    }
    addresses->setText(QStringLiteral("claire@exemple.fr;yann@exemple.fr"));
    // Here no blank follows the semicolon, unlike in the table above; the list must be split all
    // the same.
    EXPECT_EQ(dialog.request().to, (QStringList{"claire@exemple.fr", "yann@exemple.fr"}));
    // Nothing was chosen in the dialog, so this is its default format.
    EXPECT_EQ(dialog.request().suffix, QStringLiteral("pdf"));
}

} // namespace
} // namespace report

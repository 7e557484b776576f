// Printing from the sales documents list through the report tree, on the
// demo database with a small template: the whole list prints after one
// question and stamps, in one transaction, only the documents without an
// edition date; a document already edited prints as a duplicate and keeps
// its date.

#include "modules/sales/UAM002A.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UReportDispatch.h"
#include "core/framework/UReportMenu.h"
#include "core/framework/UReportPreviewWindow.h"
#include "core/framework/UReportRunner.h"
#include "core/framework/UStandInMainWindow.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/report/fr3_writer.h"
#include "platform/report/preview_widget.h"
#include "platform/report/report.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the path from a report menu entry to the stamp in the database, with a template of one text
// line built here and written to a temporary folder. The fixture connects the report dispatcher to
// the runner and to the open list. print() triggers the menu entry, reads the text of the new
// previews and then reports them as printed, which is what makes the list ask its question and set
// the edition date. The tests compare the page texts, the questions shown and the stored dates.
report::ReportTemplate oneLineTemplate(const QString& text)
{
    report::ReportObject memo;
    memo.name = QStringLiteral("Memo1");
    memo.width = 600;
    memo.height = 20;
    // The text may hold an expression in brackets: "Facture [<V_NUM_FAC>]" comes out as "Facture
    // 702" for document 702.
    memo.text = text;
    report::ReportBand title;
    title.kind = report::BandKind::ReportTitle;
    title.name = QStringLiteral("ReportTitle1");
    title.height = 30;
    title.objects.push_back(memo);
    report::ReportPage page;
    page.name = QStringLiteral("Page1");
    page.bands.push_back(title);
    report::ReportTemplate reportTemplate;
    reportTemplate.pages.push_back(page);
    return reportTemplate;
}

class SalesListPrintingTest : public ::testing::Test {
protected:
    SalesListPrintingTest()
    {
        formtest::ensureApplication();
        Session::current().userNumber = 1;
        TClassRegistry::instance().RegisterWidgetClass<TFAM002A>(QStringLiteral("TFAM002A"));
        environment.services.allowAll = true;
        // The trailing slash is needed because the paths below are appended to this text as they
        // are.
        res = folder.path() + u'/';
        Session::current().resourcesFolder = res;
        runner.setDatabase(database.get());
        dispatch.setResourcesFolder(res);
        // Grants every report, so that access rights play no part in which menu entries work.
        dispatch.setAccessCheck([](const QString&, int) { return true; });
        // The list is looked up at each call, not now: it is still null here and is set later by
        // openList().
        dispatch.activeWindow = [this] { return list; };
        const QString path = res + QStringLiteral("Etats/Factures/Facture.fr3");
        // The temporary folder starts empty, so the subfolders must exist before the template is
        // written.
        QDir().mkpath(QFileInfo(path).path());
        report::Fr3Writer().writeFile(oneLineTemplate(QStringLiteral("Facture [<V_NUM_FAC>]")), path);
        // The issue day is the number minus 700, giving 1, 2 and 3 February 2010. Only 702 gets an
        // edition date; the other two get a null of type date.
        for (int number : {701, 702, 703})
            testdb::execute(*database,
                            QStringLiteral("insert into FAC_COMMANDE (NUM_COM, NUM_ADM_COM, TYPE_COM, DATE_EMI_COM, "
                                           "DATE_EDIT_COM) values (?, ?, 1, ?, ?)"),
                            {number, QStringLiteral("T%1").arg(number), QDate(2010, 2, number - 700),
                             number == 702 ? QVariant(QDate(2010, 3, 1)) : QVariant(QMetaType::fromType<QDate>())});
    }
    ~SalesListPrintingTest() override
    {
        TFormFactory::instance().CloseAllMDIForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Session::current().userNumber = 0;
        // The folder is deleted along with the fixture, so the shared session must not keep
        // pointing to it.
        Session::current().resourcesFolder.clear();
    }

    void openList()
    {
        list = qobject_cast<TFAM002A*>(TFormFactory::instance().CreateLstData(
            QStringLiteral("TFAM002A"), QStringLiteral("FAM002A"), QStringLiteral("AM002-A : Liste des factures"), 146,
            true, true, false));
        ASSERT_NE(list, nullptr);
        // Tab 3 lists documents whether paid or not, and the type stays on the invoices chosen at
        // opening, so with 2010 exactly the three documents above are listed.
        list->tabFact->setCurrentIndex(3);
        list->CBAnnee->setCurrentIndex(list->CBAnnee->findText(QStringLiteral("2010")));
    }
    // Prints with the template, then the printer's signal.
    QStringList print(bool allRows)
    {
        QMenu menu;
        dispatch.LoadTreeReport(&menu, res + QStringLiteral("Etats/Factures"), allRows, 0, 68);
        // Remembers the windows already open. Previews stay open between calls, so without this a
        // second print() in the same test would read the first one's pages again and report them
        // as printed twice.
        const QList<QMdiSubWindow*> open = environment.main->mdiArea()->subWindowList();
        const QSet<QMdiSubWindow*> before(open.begin(), open.end());
        // The entry is recognised by the end of its hint, which carries the template's path, and
        // not by its caption.
        for (QAction* entry : menu.findChildren<QAction*>())
            if (TReportMenu::hintOf(entry).endsWith(QStringLiteral("/Facture.fr3")))
                entry->trigger();
        QStringList texts;
        for (QMdiSubWindow* sub : environment.main->mdiArea()->subWindowList())
            if (auto* preview = qobject_cast<TReportPreviewWindow*>(sub->widget()); preview && !before.contains(sub)) {
                for (const report::PreparedPage& page : preview->frxPreview->preparedReport().pages())
                    texts << page.plainText();
                // Takes the place of a printer finishing its job. The answers to the stamp
                // question must be set before print() is called, because the question comes up
                // during this call.
                preview->frxPreview->report()->notifyPrinted();
            }
        return texts;
    }
    QVariant edited(int number)
    {
        return testdb::firstValue(*database, QStringLiteral("select DATE_EDIT_COM from FAC_COMMANDE where NUM_COM = ?"),
                                  {number});
    }

    QString path = testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With);
    std::unique_ptr<db::Database> database = testdb::EmbeddedTestDatabase::connect(path);
    formtest::FormEnvironment environment{database.get()};
    QTemporaryDir folder;
    QString res;
    TReportRunner runner;
    // Declared after the runner, which it is built with; swapping the two would hand it an object
    // not yet constructed.
    TReportDispatch dispatch{runner};
    TFAM002A* list = nullptr;
};

TEST_F(SalesListPrintingTest, PrintingTheWholeListStampsOnlyTheDocumentsWithoutAnEditionDate)
{
    openList();
    // The list's question, then the stamp's.
    environment.messages.answers = {ui::MessageAnswer::Yes, ui::MessageAnswer::Yes};
    const QStringList pages = print(true);
    ASSERT_EQ(pages.size(), 3);
    // Of the three pages only that of 702 carries the mark, as it alone had an edition date before
    // printing.
    EXPECT_EQ(pages.filter(QStringLiteral("DUPLICATA")).size(), 1);
    EXPECT_EQ(list->mNumComPrint, QStringLiteral("-1"));
    EXPECT_EQ(list->mNumComPrintList.size(), 3);
    // Two questions in all, not one per document: the first is for printing the list, the second
    // for the stamp.
    ASSERT_EQ(environment.messages.shown.size(), 2);
    EXPECT_EQ(environment.messages.shown.at(1).text, TFAM002A::StampAllQuestion);
    EXPECT_EQ(edited(701).toDate(), QDate::currentDate());
    EXPECT_EQ(edited(702).toDate(), QDate(2010, 3, 1));
    EXPECT_EQ(edited(703).toDate(), QDate::currentDate());
}

TEST_F(SalesListPrintingTest, ADocumentAlreadyEditedPrintsAsADuplicateAndKeepsItsDate)
{
    openList();
    // With allRows false the current row is the one printed, so it has to be located first.
    ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_COM"), 702));
    const QStringList pages = print(false);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages.first().contains(QStringLiteral("Facture 702")));
    EXPECT_TRUE(pages.first().contains(QStringLiteral("DUPLICATA")));
    EXPECT_EQ(list->mNumComPrint, QStringLiteral("702"));
    // No answers were prepared, and none is needed: a single document already edited is printed
    // without any question.
    EXPECT_TRUE(environment.messages.shown.isEmpty());
    EXPECT_EQ(edited(702).toDate(), QDate(2010, 3, 1));

    // Printing an unedited document from the same open list shows that the duplicate mark is
    // decided anew for each print and does not stick after 702.
    ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_COM"), 701));
    environment.messages.answers = {ui::MessageAnswer::Yes};
    EXPECT_FALSE(print(false).first().contains(QStringLiteral("DUPLICATA")));
    EXPECT_EQ(environment.messages.lastText(), TFAM002A::StampOneQuestion);
    EXPECT_EQ(edited(701).toDate(), QDate::currentDate());
}

} // namespace

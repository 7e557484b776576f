// The contact card as a new user meets it: maximised in the workspace of a
// 1366x768 screen every control of every page can be scrolled into view, and
// a new contact typed with its postal code is saved and named in its tab.

#include "modules/contacts/UAM009C.h"
#include "CardOpeningWindow.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UStandInMainWindow.h"
#include "db/testing/committed_statement.h"
#include "platform/ui/content_scroll_area.h"
#include "platform/ui/db_edit.h"
#include "shell/UModuleOpeners.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// The main window's workspace on a 1366x768 screen: the screen less the title
// bar, the ribbon, the tab bar and the status bar.
const QSize kWorkspace(1366, 520);

// Each test gets its own database, environment and main window. The constructor body changes
// process-wide state (the current main window and the session's department), and the destructor
// body puts it back while the members still exist.
class ContactCardFirstUseTest : public ::testing::Test {
protected:
    ContactCardFirstUseTest()
    {
        TClassRegistry::instance().RegisterWidgetClass<TFAM009C>(QStringLiteral("TFAM009C"));
        environment.services.allowAll = true;
        environment.main->hide();
        // The card is opened from this window rather than the environment's own, which is hidden
        // above. It shares the fixture's connection, so rows written by the test are the ones the
        // card reads.
        main.setLockDatabase(database.connection.get(), 1);
        main.show();
        // Fixing the area first and then adjusting makes the window size itself around the
        // workspace, instead of the workspace taking whatever the window leaves over.
        main.mdiArea()->setFixedSize(kWorkspace);
        main.adjustSize();
        TFormEnvironment::current().mainWindow = &main;
        Session::current().departmentCode = QStringLiteral("29");
        // Numbers drawn from the sequence start at 100, clear of the contact inserted below with
        // number 1.
        testdb::execute(*database.connection, QStringLiteral("alter sequence INC_NUM_INDIV restart with 100"));
        testdb::execute(*database.connection,
                        QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, "
                                       "NOM_INDIV, RAISON_INDIV, SEXE_INDIV, ARCHIVE_INDIV, A_VALID_INDIV) "
                                       "values (1, 0, 'A029', 0, 'MARTIN', 'MARTIN', 'M', 0, 0)"));
    }
    ~ContactCardFirstUseTest() override
    {
        // The order matters: forms are closed first, then their pending deletions are carried out
        // at once, because deferred deletes otherwise wait for an event loop. Both happen before
        // the window and the connection are destroyed with the fixture.
        TFormFactory::instance().CloseAllMDIForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The global pointer still refers to the member window, which is about to be destroyed, so
        // it goes back to the environment's window.
        TFormEnvironment::current().mainWindow = environment.main.get();
        Session::current().departmentCode = QStringLiteral("00");
    }

    // The controls a user works with on a page: edits, buttons and text boxes that are shown.
    static QList<QWidget*> controlsOf(QWidget* page)
    {
        QList<QWidget*> controls;
        for (QWidget* child : page->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QLineEdit*>(child) || qobject_cast<QAbstractButton*>(child)
                || qobject_cast<QTextEdit*>(child) || qobject_cast<QPlainTextEdit*>(child);
            // The edit inside a spin box or a combo box is part of that control.
            const bool part = qobject_cast<QAbstractSpinBox*>(child->parentWidget())
                || qobject_cast<QComboBox*>(child->parentWidget());
            // Visibility is judged relative to the page, so a control inside a hidden panel is
            // left out even though it was not hidden itself.
            if (control && child->isVisibleTo(page) && !part)
                controls << child;
        }
        return controls;
    }

    // Names the controls that stay outside the window's visible content once scrolled to.
    static QStringList unreachable(TFAM009C& card, QWidget* page)
    {
        QStringList names;
        QWidget* viewport = card.panScroll->viewport();
        for (QWidget* control : controlsOf(page)) {
            // This test also counts the ancestors above the page. A page that is not showing
            // therefore yields an empty list, so the caller must bring it to the front first.
            if (!control->isVisible())
                continue;
            // Twice: a scroll bar that appears narrows the content, which then lays out again.
            for (int pass = 0; pass < 2; ++pass) {
                card.panScroll->showWidget(control);
                QCoreApplication::processEvents();
            }
            // The rectangle is in viewport coordinates and must fit entirely. In a viewport of
            // 1349x480, a control 24 high at y 470 ends at 494 and is reported; one larger than
            // the viewport is reported wherever it is scrolled.
            const QRect shown(control->mapTo(viewport, QPoint(0, 0)), control->size());
            if (!viewport->rect().contains(shown))
                names << QStringLiteral("%1 %2,%3 %4x%5 in %6x%7")
                             .arg(control->objectName())
                             .arg(shown.x())
                             .arg(shown.y())
                             .arg(shown.width())
                             .arg(shown.height())
                             .arg(viewport->width())
                             .arg(viewport->height());
        }
        return names;
    }

    static void type(ui::DBEdit* box, const QString& text)
    {
        // A fatal assertion needs a function returning void, and it leaves only this helper, not
        // the test that called it.
        ASSERT_NE(box, nullptr);
        box->setFocus();
        // With everything selected, the inserted text replaces what the box held instead of being
        // added to it.
        box->selectAll();
        box->insert(text);
        box->clearFocus();
    }

    // Declaration order counts: the environment is built from the database's connection, and
    // destruction runs in reverse, so the window goes first and the database last.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
    CardOpeningWindow main;
};

TEST_F(ContactCardFirstUseTest, EveryControlOfEveryPageCanBeScrolledIntoViewAt1366x768)
{
    auto* card = qobject_cast<TFAM009C*>(main.CreateUAM009C(1, 0, nullptr, QStringLiteral("AM009-C:Contact"), 0));
    ASSERT_NE(card, nullptr);
    QCoreApplication::processEvents();
    ASSERT_LE(card->height(), kWorkspace.height()) << "the maximised card is taller than the workspace";

    for (QTabWidget* pager : {card->pgIndiv, card->pgProp}) {
        for (int index = 0; index < pager->count(); ++index) {
            if (!pager->isTabVisible(index))
                continue;
            // The first pass leaves pgIndiv on its last visible tab. Without returning to
            // tsDetail, the controls of pgProp could be hidden, skipped by unreachable, and the
            // check would pass without measuring them.
            if (pager == card->pgProp)
                card->pgIndiv->setCurrentWidget(card->tsDetail);
            pager->setCurrentIndex(index);
            QCoreApplication::processEvents();
            // Comparing with an empty list, rather than testing for emptiness, makes a failure
            // print each control with its position and size.
            EXPECT_EQ(unreachable(*card, pager->widget(index)), QStringList()) << pager->tabText(index).toStdString();
        }
    }
}

TEST_F(ContactCardFirstUseTest, ANewContactWithAPostalCodeIsSavedWithItsCommuneAndLeavesNouveau)
{
    // The company's postal code differs from the 29490 typed later, so the two cannot be confused
    // in the result.
    testdb::execute(*database.connection, QStringLiteral("update APP_ENTREPRISE set CODE_POSTAL_ENT = '29200'"));
    // Emptying the table leaves the row inserted below as the sole match for 29490, so there is
    // just one commune to find.
    testdb::execute(*database.connection, QStringLiteral("delete from REF_COD_POSTAL"));
    testdb::execute(*database.connection,
                    QStringLiteral("update or insert into REF_COMMUNE (NUM_INSEE_COM, LIBELLE_COM) values "
                                   "('29075', 'GUIPAVAS') matching (NUM_INSEE_COM)"));
    testdb::execute(
        *database.connection,
        QStringLiteral("insert into REF_COD_POSTAL (NUM_INSEE_COM_CP, CODE_POSTAL_CP) values ('29075', 29490)"));
    auto* card =
        qobject_cast<TFAM009C*>(main.CreateUAM009C(-1, 0, nullptr, QStringLiteral("AM009-C:Nouveau contact"), 0));
    ASSERT_NE(card, nullptr);
    QCoreApplication::processEvents();
    type(card->edNom, QStringLiteral("DUPONT"));
    type(card->findChild<ui::DBEdit*>(QStringLiteral("edCodPos")), QStringLiteral("29490"));
    card->btEnregDet->click();
    // Events queued by the click are handled before the database and the titles are read.
    QCoreApplication::processEvents();

    // The typed code 29490 leads through REF_COD_POSTAL to commune 29075, which must be stored in
    // the contact's row. If nothing was saved, the query has no such row to return and the
    // comparison fails.
    EXPECT_EQ(
        testdb::firstValue(*database.connection,
                           QStringLiteral("select NUM_INSEE_COMMUNE_INDIV from GEN_INDIV where NOM_INDIV = 'DUPONT'"))
            .toString(),
        QStringLiteral("29075"));
    EXPECT_FALSE(card->windowTitle().contains(QStringLiteral("Nouveau"))) << card->windowTitle().toStdString();
    EXPECT_TRUE(card->windowTitle().contains(QStringLiteral("DUPONT"))) << card->windowTitle().toStdString();
    // This test opens a single card, so its tab is at index 0; trimming ignores any padding around
    // the caption.
    EXPECT_EQ(main.MDITabSet()->tabText(0).trimmed(), QStringLiteral("DUPONT"));
}

} // namespace

// The article window on the demo database, offscreen: the stock and
// composition states, the virtual stock, the composition removed at save,
// "Gérer", and a save that never writes back the stock quantity.

#include "modules/sales/UAM002G.h"
#include "modules/sales/UAM002H.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UCurrentUser.h"
#include "core/framework/UFormEnvironment.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "grid/BMDBGrid.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_edit.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Drives the article window as a user would, on a fresh copy of the demo database, and checks what
// it shows and what it stores. Each test opens an article by its reference, acts on the controls
// or on the QDetail record, saves with btEnregDetClick, then reads the table through a second
// connection. The session, the current user and the dialog runner are shared by the whole process,
// so the fixture sets or restores them around each test.
class SalesArticleTest : public ::testing::Test {
protected:
    // The members below are already built when this body runs, so the database is open and can be
    // handed to CurrentUser.
    SalesArticleTest()
    {
        formtest::ensureApplication();
        Session::current().userNumber = 1;
        Session::current().userFullName = QStringLiteral("Tamro SUPERVISEUR");
        CurrentUser::attach(*database, 1);
        // Grants every right, so that no control is disabled for a reason other than the article's
        // own state.
        environment.services.allowAll = true;
    }
    ~SalesArticleTest() override
    {
        Session::current().userNumber = 0;
        // Puts back the modal runner, as the runner set by one test would otherwise answer the
        // dialogs of the tests after it.
        TFAM002G::movementDialogRunner() = [](TFAM002H& dialog) { dialog.exec(); };
    }

    // The reference "-1" opens the window on a new record; any other opens that article for
    // editing.
    std::unique_ptr<TFAM002G> openArticle(const QString& reference)
    {
        auto window = std::make_unique<TFAM002G>();
        window->SetData(reference == QLatin1String("-1") ? ruAppend : ruEdit, reference, QStringLiteral("REF_ART"),
                        nullptr, 0, QString());
        window->show();
        QApplication::processEvents();
        return window;
    }
    // Reads through a connection of its own, which sees only what has been committed: a change the
    // window holds but has not saved does not show here.
    QVariant stored(const QString& sql, const QVariantList& params = {})
    {
        auto other = testdb::EmbeddedTestDatabase::connect(path);
        return testdb::firstValue(*other, sql, params);
    }

    // The order matters: the connection is opened on path, and the environment receives the
    // connection. Destruction runs the other way.
    QString path = testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With);
    std::unique_ptr<db::Database> database = testdb::EmbeddedTestDatabase::connect(path);
    formtest::FormEnvironment environment{database.get()};
};

TEST_F(SalesArticleTest, AComposedArticleShowsItsVirtualStockAndMakesNoMovement)
{
    // The kit: 10 of 200 sachets and 1 of 25 maize sheets.
    auto window = openArticle(QStringLiteral("KIT-PRELEV"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kit de prélèvement"));
    EXPECT_EQ(window->QCompose->recordCount(), 2);
    // The scarcest component decides: 200 / 10 gives 20 kits and 25 / 1 gives 25, so 20 can be
    // made.
    EXPECT_EQ(window->lbVirtuelValue->text(), QStringLiteral("20"));
    EXPECT_TRUE(window->gridCompose->isEnabled());
    // Even ticked as stocked, a composed article is moved through its components.
    window->ckStock->click();
    EXPECT_TRUE(window->ckStock->isChecked());
    EXPECT_FALSE(window->btGerer->isEnabled());
    EXPECT_FALSE(window->gridMove->isEnabled());
    window->resize(900, 600);
    window->pcArticle->setCurrentWidget(window->tsComposition);
    // Leaves a picture of the composition tab beside the test program; save returns false if it
    // cannot be written.
    EXPECT_TRUE(window->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath("sales-article.png")));

    // Unticked and saved, it keeps no composition.
    window->ckCompose->click();
    // Unticking only disables the grid; the rows are deleted by the save that follows.
    EXPECT_FALSE(window->gridCompose->isEnabled());
    window->btEnregDetClick();
    EXPECT_EQ(
        stored(QStringLiteral("select count(*) from REF_FAC_ART_COMPOSE where REF_ART1_COM = 'KIT-PRELEV'")).toInt(),
        0);
    EXPECT_EQ(window->QCompose->recordCount(), 0);
    // Ticking again gives an empty composition: the former rows were deleted, not hidden.
    window->ckCompose->click();
    EXPECT_TRUE(window->gridCompose->isEnabled());
    EXPECT_EQ(window->QCompose->recordCount(), 0);
}

TEST_F(SalesArticleTest, GererMovesTheStockAndASaveNeverWritesItBack)
{
    auto window = openArticle(QStringLiteral("TARIERE"));
    EXPECT_TRUE(window->btGerer->isEnabled());
    EXPECT_TRUE(window->gridMove->isEnabled());
    EXPECT_EQ(window->edNbStock->text().toDouble(), 4);
    // Another workstation adds 5 meanwhile.
    testdb::firstValue(*database,
                       QStringLiteral("select MOVE_OK from P_FAC_ART_MOVE('TARIERE', current_timestamp, "
                                      "'Autre poste', 233001, null, 5, 0)"));
    // The window still holds the 4 it read on opening, while the table now has 9. A save that
    // wrote the quantity along with the designation would lose the 5 just added.
    window->QDetail->edit();
    window->QDetail->fieldByName(QStringLiteral("LIBELLE_ART"))->setValue(QStringLiteral("Tarière inox"));
    window->btEnregDetClick();
    // Both are read in one text: the new designation is stored and the quantity is 4 + 5 = 9.
    EXPECT_EQ(stored(QStringLiteral("select LIBELLE_ART || ' ' || NB_STOCK_ART from REF_FAC_ARTICLE where REF_ART = "
                                    "'TARIERE'"))
                  .toString(),
              QStringLiteral("Tarière inox 9.000000000000000"));

    // Stands in for the modal exec, which would wait for a user. The dialog is shown, filled in
    // and confirmed by code, then control returns to btGererClick.
    TFAM002G::movementDialogRunner() = [](TFAM002H& dialog) {
        dialog.show();
        QApplication::processEvents();
        dialog.edNombre->setText(QStringLiteral("-2"));
        dialog.btOkClick();
    };
    window->btGererClick();
    // The movement applies to the stored 9 and not to the 4 shown at opening: 9 - 2 = 7.
    EXPECT_EQ(stored(QStringLiteral("select NB_STOCK_ART from REF_FAC_ARTICLE where REF_ART = 'TARIERE'")).toDouble(),
              7);
    // The window has read its record again after the movement, so it no longer shows the old
    // quantity.
    EXPECT_EQ(window->QDetail->fieldByName(QStringLiteral("NB_STOCK_ART"))->asDouble(), 7);
    // The 5 added from outside and the 2 just taken out.
    EXPECT_EQ(window->QMove->recordCount(), 2);
    EXPECT_EQ(window->QMove->fieldByName(QStringLiteral("NB_ART_MOVE"))->asDouble(), -2); // newest first
    // The displayed text puts a space after the sign, though the value is an ordinary -2.
    EXPECT_EQ(window->QMove->fieldByName(QStringLiteral("NB_ART_MOVE"))->displayText(), QStringLiteral("- 2"));
}

TEST_F(SalesArticleTest, ANewArticleIsSavedUnderItsReference)
{
    auto window = openArticle(QStringLiteral("-1"));
    window->QDetail->fieldByName(QStringLiteral("REF_ART"))->setValue(QStringLiteral("BECHE"));
    window->QDetail->fieldByName(QStringLiteral("LIBELLE_ART"))->setValue(QStringLiteral("Bêche"));
    // Filled in like the other fields before the first save; the query below checks that this
    // category reaches the table.
    window->QDetail->fieldByName(QStringLiteral("NUM_CAT_ART"))->setValue(3);
    window->QDetail->fieldByName(QStringLiteral("MONTANT_UNIT_HT_ART"))->setValue(20);
    window->QDetail->fieldByName(QStringLiteral("CODE_TVA_ART"))->setValue(QStringLiteral("NORMAL"));
    window->btEnregDetClick();
    EXPECT_EQ(stored(QStringLiteral("select NUM_CAT_ART || ' ' || LIBELLE_ART from REF_FAC_ARTICLE where REF_ART = "
                                    "'BECHE'"))
                  .toString(),
              QStringLiteral("3 Bêche"));
    // The price with tax was never entered: it is worked out from 20 at the NORMAL rate, 20 x 1.20
    // = 24, and is in the window's record after the save.
    EXPECT_EQ(window->QDetail->fieldByName(QStringLiteral("MONTANT_UNIT_TTC_ART"))->asDouble(), 24);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Bêche"));
}

TEST_F(SalesArticleTest, AValueThatDoesNotFitIsRefusedInFrenchAndTheRecordStaysInEdit)
{
    auto window = openArticle(QStringLiteral("TARIERE"));
    window->QDetail->edit();
    try {
        // Refused on assignment, before any post, with a message that shows the field's label and
        // not its column name.
        window->QDetail->fieldByName(QStringLiteral("MONTANT_UNIT_HT_ART"))->setAsString(QStringLiteral("douze"));
        ADD_FAILURE() << "a price that is not a number was taken";
    } catch (const db::DatabaseError& error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("'douze' n'est pas une valeur correcte pour le champ 'Montant unit. HT'"));
    }
    // One character more than the column takes. This assignment stands outside the try because it
    // has to succeed: the length is checked only by post.
    window->QDetail->fieldByName(QStringLiteral("LIBELLE_ART"))->setValue(QString(51, u'x'));
    try {
        window->QDetail->post();
        ADD_FAILURE() << "a designation of 51 characters was posted";
    } catch (const db::DatabaseError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Le champ « Désignation » ne peut pas dépasser 50 caractères."));
    }
    // A refused post must not cancel the edit, or the user would lose what was typed. Nothing has
    // reached the table either, as the next check shows.
    EXPECT_TRUE(window->QDetail->isEditing());
    EXPECT_EQ(stored(QStringLiteral("select LIBELLE_ART from REF_FAC_ARTICLE where REF_ART = 'TARIERE'")).toString(),
              QStringLiteral("Tarière de prélèvement"));
}

} // namespace

// The follow-up type settings window on a real database made from the
// shipped schema: the guards that keep attribute values (kind changes,
// deletions of items and types), adding a type, the closing generator run as
// a job, two administrators on one type, and the rules of the window's cells.

#include "modules/dossiers/UAM024A.h"
#include "modules/dossiers/UAM024L.h"
#include "modules/dossiers/UAttribTableJob.h"
#include "modules/dossiers/UFollowUpTypeFile.h"
#include "modules/dossiers/UFrmTableAttr.h"
#include "modules/dossiers/UFollowUpTypeSettings.h"

#include "FormTestSupport.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "grid/BMDBGrid.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/job/progress.h"
#include "platform/ui/code_editor.h"
#include "platform/ui/db_check_box.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

// Drives the settings window through its datasets and buttons as an administrator would, then
// checks the screen, the messages shown and the database. Answers to questions and input prompts
// are queued in environment.messages before the click that asks for them. Posting a row in the
// window and saving it are separate steps: several tests post first, then press btOk or btFermer
// and read the result back through a fresh connection. The TypeSettingsRules tests need no
// database, and the one on the demo data builds its own connections instead of using the fixture.
// PrintTo stays outside the unnamed namespace, beside QString, so that googletest finds it by
// argument-dependent lookup and prints readable failures.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

using Rules = TFollowUpTypeSettings;
// The fixture's SQL writes this number out as the literal 900001, so the two must change together.
constexpr int Type = 900001;

// Each test gets a database holding one type and five items whose tables the generator has already
// made. This matters to the guards: 501 and 503 are refused a new kind because their columns
// exist. An item a test adds later has no column until the generator runs again.
class TypeSettingsTest : public ::testing::Test {
protected:
    TypeSettingsTest()
    {
        formtest::ensureApplication();
        // Category 900 is where the follow-up types live: the tests count types by it, and new
        // types are inserted under it.
        database.exec(
            QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values (900001, 900, "
                           "'Grandes cultures')"));
        // A top-level integer, a table with a column, a table in the table with a column.
        addItem(501, QVariant(), "Rendement", "Entier");
        // The parent number makes the nesting: 501 and 502 are at the top, 503 and 504 belong to
        // table 502, and 505 belongs to table 504. The window thus shows two rows at the top level
        // and two in the panel of 502.
        addItem(502, QVariant(), "Parcelles", "Tableau");
        addItem(503, 502, "Surface", "Flottant");
        addItem(504, 502, "Interventions", "Tableau");
        addItem(505, 504, "Produit", "Texte");
        // Puts the numbers of new items well above the hand-numbered 501 to 507, so an item added
        // through the window cannot collide with them.
        database.exec(QStringLiteral("alter sequence INC_NUM_MOD_DON restart with 600"));
        // The generator works on this second connection, apart from the window's. It must be open
        // before generate(), which dereferences it, and the items must be in place by then or they
        // would get no columns.
        administrator = database.connect();
        generate();
    }

    // A null parent makes a top-level item, and any other value is the number of the table item
    // that holds it. Labels and kinds go through fromUtf8 because some carry accents, such as
    // "Référentiel".
    void addItem(int number, const QVariant& parent, const char* label, const char* kind)
    {
        testdb::execute(*database.connection,
                        QStringLiteral("insert into REF_MODELE_DON (NUM_MOD_DON, ACTIVITE_MOD_DON, NUM_PARENT_MOD_DON, "
                                       "LIB_MOD_DON, TYPE_MOD_DON) values (?, 900001, ?, ?, ?)"),
                        {number, parent, QString::fromUtf8(label), QString::fromUtf8(kind)});
    }

    // Lets the job run to its end without a dialog: it reports nothing and never asks for a
    // cancel.
    struct Silent : job::Progress {
        void setProgress(qint64, qint64) override {}
        void setText(const QString&) override {}
        bool cancelRequested() const override { return false; }
    };
    // Passes on the job's own result: true when the run had something to build, false when the
    // structure already matched. The cancel test relies on both.
    bool generate()
    {
        Silent progress;
        return TAttribTableJob::run(*administrator, {QStringLiteral("USERPUBLIC"), QString()}, progress);
    }

    // Replaces the window's generator work by a direct run on the administrator connection. The
    // lambda captures the fixture, so the window must not outlive it; held as a local of the test
    // body, it is destroyed first.
    std::unique_ptr<TFAM024A> shownWindow()
    {
        auto window = std::make_unique<TFAM024A>();
        window->setGeneratorWork([this](job::Progress& progress) {
            return TAttribTableJob::run(*administrator, {QStringLiteral("USERPUBLIC"), QString()}, progress);
        });
        window->show();
        // Handles the events that show() posts, so a test starts from a window that is really on
        // screen.
        QApplication::processEvents();
        return window;
    }

    int count(const QString& sql) const { return database.scalar(sql); }
    // Firebird pads the names in its system tables with blanks, hence the trim before comparing.
    bool tableExists(const QString& name) const
    {
        return count(
                   QStringLiteral("select count(*) from RDB$RELATIONS where trim(RDB$RELATION_NAME) = '%1'").arg(name))
            > 0;
    }
    // Opens a new connection for each reading, so it sees committed data only. An edit that is
    // merely posted in the window does not show up here, which is how the tests tell posted from
    // saved.
    QString stored(const QString& sql) const
    {
        auto other = database.connect();
        return testdb::firstValue(*other, sql).toString();
    }

    // Texts in the order they were shown, so a test can check a sequence of questions and not just
    // the last one.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto& shown : environment.messages.shown)
            texts << shown.text;
        return texts;
    }

    // The order of these members counts: environment is built from database.connection, and
    // destruction goes the other way, closing administrator and environment before the database
    // goes.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
    std::unique_ptr<db::Database> administrator;
};

} // namespace

// The table covers the cases where one input overrules another. Existing choices change the
// caption to "Modifier liste..." only for a text at level 0, a category's name shows only for
// "Référentiel", and "Tableau" loses its own caption at level 2.
TEST(TypeSettingsRules, ChoiceCaptionByKindLevelChoicesAndCategory)
{
    const std::optional<QString> none;
    const std::optional<QString> category = QStringLiteral("Cultures");
    struct Case {
        int level;
        const char* kind;
        bool hasChoices;
        std::optional<QString> category;
        const char* expected;
    } cases[] = {
        {0, "Texte", false, none, "Définir liste..."},
        {0, "Texte", true, none, "Modifier liste..."},
        {1, "Texte", true, none, "Définir liste..."},
        {0, "Tableau", false, none, "Définir tableau..."},
        {1, "Tableau", false, none, "Définir tableau..."},
        {2, "Tableau", false, none, "Définir liste..."},
        {0, "Référentiel", false, none, "Choisir catégorie..."},
        {1, "Référentiel", false, category, "Cultures"},
        {0, "Entier", true, none, "Définir liste..."},
        {0, "Date", false, category, "Définir liste..."},
    };
    // The level and kind are streamed into the failure, since otherwise a failing row of the table
    // could not be told from the others.
    for (const Case& c : cases)
        EXPECT_EQ(Rules::choiceCaption(c.level, QString::fromUtf8(c.kind), c.hasChoices, c.category),
                  QString::fromUtf8(c.expected))
            << c.level << ' ' << c.kind;
    // Tables nest two deep: an item at level 0 or 1 may be a table, one at level 2 may not. This
    // agrees with the caption table, where level 2 has no "Définir tableau...".
    EXPECT_TRUE(Rules::kindsOffered(1).contains(QStringLiteral("Tableau")));
    EXPECT_FALSE(Rules::kindsOffered(2).contains(QStringLiteral("Tableau")));
    EXPECT_FALSE(Rules::kindsOffered(0).contains(QStringLiteral("Exploitation")));
    // Either argument can make a category choosable: 12 passes with 2 before it but not with 0,
    // while 41 passes even with 0.
    EXPECT_TRUE(Rules::categoryChoosable(2, 12));
    EXPECT_TRUE(Rules::categoryChoosable(0, 41));
    EXPECT_FALSE(Rules::categoryChoosable(0, 12));
}

// Room is measured from the cell's bottom edge. With 400 pixels, a cell at 40 of height 20 leaves
// 400 - 60 = 340, enough for the 200 pixels of the memo; a cell at 360 leaves 400 - 380 = 20, so
// the memo goes upwards.
TEST(TypeSettingsRules, TheSqlMemoHangsFromTheCellOrStandsOnItNearTheGridsBottom)
{
    // A grid of 400 pixels: a cell at the top leaves room under it, one near the bottom does not.
    const Rules::MemoPlace below = Rules::memoPlace(QRect(30, 40, 300, 20), 400);
    // The memo covers the cell itself: it starts at the cell's own top left corner, is 2 pixels
    // wider than the cell (300 + 2) and 200 high.
    EXPECT_EQ(below.rect, QRect(30, 40, 302, 200));
    EXPECT_TRUE(below.captionAtBottom);
    const Rules::MemoPlace above = Rules::memoPlace(QRect(30, 360, 300, 20), 400);
    // Going upwards, the memo's lower edge meets the cell's: 360 + 20 - 200 = 180 for its top.
    EXPECT_EQ(above.rect, QRect(30, 180, 302, 200));
    EXPECT_FALSE(above.captionAtBottom);
    // QRect::bottom() is top + height - 1, here 379, so one is added to get the real edge, 380,
    // before comparing it with the grid's height.
    EXPECT_LE(above.rect.bottom() + 1, 400);
    // Exactly 200 pixels left under the cell is room enough.
    EXPECT_TRUE(Rules::memoPlace(QRect(0, 180, 100, 20), 400).captionAtBottom);
}

TEST_F(TypeSettingsTest, TheWindowShowsTheChosenTypeWithItsCaptionsAndCells)
{
    auto window = shownWindow();
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("AM024A : Paramétrage des dossiers"));
    EXPECT_EQ(window->lbClient->text(), QString::fromUtf8(" <b>Paramétrage du type de suivi Grandes cultures</b>"));
    EXPECT_EQ(window->cbActivite->currentText(), QStringLiteral("Grandes cultures"));
    // locate() moves the dataset to the row, and choiceCaptionOf() and choiceButton() then act on
    // that current row. ASSERT stops the test if the row is not found, as the later checks would
    // speak of another item.
    ASSERT_TRUE(window->QAttribut->locate(QStringLiteral("NUM_MOD_DON"), 502));
    EXPECT_EQ(window->choiceCaptionOf(0), QString::fromUtf8("Définir tableau..."));
    window->choiceButton(0);
    // isHidden() looks at the panel's own flag only. isVisible() would also need the page around
    // it to be the one on show, and this test has not switched pages.
    EXPECT_FALSE(window->pgTableau->isHidden());
    EXPECT_EQ(window->lbTableau->text(), QString::fromUtf8("Tableau donnée attributaire n°502 - Parcelles"));
    // The panel lists direct children, 503 and 504; 505 sits one table deeper and is not counted.
    EXPECT_EQ(window->QAttributTab->recordCount(), 2);
    // A type without its settings row gets one on its first edit.
    EXPECT_TRUE(window->QOnglets->isEmpty());
    // The click alone starts the new row, and post() then completes it. ONG_DONNEE reads 1
    // although nothing here touched it, so new rows come with their tabs filled in, and the click
    // has turned ONG_COMMENTAIRE to 0.
    window->ckCommentaire->click();
    window->QOnglets->post();
    EXPECT_EQ(window->QOnglets->fieldByName(QStringLiteral("NUM_ACT_SUIV"))->asInteger(), Type);
    EXPECT_EQ(window->QOnglets->fieldByName(QStringLiteral("ONG_DONNEE"))->asInteger(), 1);
    EXPECT_EQ(window->QOnglets->fieldByName(QStringLiteral("ONG_COMMENTAIRE"))->asInteger(), 0);
}

TEST_F(TypeSettingsTest, AKindChangeOfAnItemWithItsColumnIsRefusedWithItsNumber)
{
    auto window = shownWindow();
    ASSERT_TRUE(window->QAttribut->locate(QStringLiteral("NUM_MOD_DON"), 501));
    window->QAttribut->edit();
    window->QAttribut->fieldByName(QStringLiteral("TYPE_MOD_DON"))->setValue(QStringLiteral("Texte"));
    // The refusal has two parts: the message is shown to the administrator first, then db::Abort
    // stops the post.
    EXPECT_THROW(window->QAttribut->post(), db::Abort);
    EXPECT_EQ(environment.messages.lastText(),
              QString::fromUtf8("Vous ne pouvez pas changer le type de donnée\r\nde la donnée n°501 car elle est déjà "
                                "utilisée"));
    // Pending events run before the state is checked, so a cancel that the window put off until
    // after the exception has taken place. The later refusals in this test do the same before
    // moving on.
    QApplication::processEvents();
    EXPECT_FALSE(window->QAttribut->isEditing());
    // The row is looked up again because the refused edit may have left the dataset on another
    // one.
    ASSERT_TRUE(window->QAttribut->locate(QStringLiteral("NUM_MOD_DON"), 501));
    EXPECT_EQ(window->QAttribut->fieldByName(QStringLiteral("TYPE_MOD_DON"))->asString(), QStringLiteral("Entier"));

    // At level 1 the table item's table is the one that holds the column.
    ASSERT_TRUE(window->QAttribut->locate(QStringLiteral("NUM_MOD_DON"), 502));
    // Opens the table of 502, which fills QAttributTab; without this, item 503 could not be
    // located there.
    window->choiceButton(0);
    ASSERT_TRUE(window->QAttributTab->locate(QStringLiteral("NUM_MOD_DON"), 503));
    window->QAttributTab->edit();
    window->QAttributTab->fieldByName(QStringLiteral("TYPE_MOD_DON"))->setValue(QStringLiteral("Date"));
    EXPECT_THROW(window->QAttributTab->post(), db::Abort);
    EXPECT_TRUE(environment.messages.lastText().contains(QString::fromUtf8("n°503 car")));
    QApplication::processEvents();

    // A table item's table holds its rows: it keeps its kind too.
    ASSERT_TRUE(window->QAttribut->locate(QStringLiteral("NUM_MOD_DON"), 502));
    window->QAttribut->edit();
    window->QAttribut->fieldByName(QStringLiteral("TYPE_MOD_DON"))->setValue(QStringLiteral("Texte"));
    EXPECT_THROW(window->QAttribut->post(), db::Abort);
    EXPECT_TRUE(environment.messages.lastText().contains(QString::fromUtf8("n°502 car")));
    QApplication::processEvents();
    ASSERT_TRUE(window->QAttribut->locate(QStringLiteral("NUM_MOD_DON"), 502));
    EXPECT_EQ(window->QAttribut->fieldByName(QStringLiteral("TYPE_MOD_DON"))->asString(), QStringLiteral("Tableau"));

    // An item entered since the window opened has no column yet: its kind may change.
    const int before = int(environment.messages.shown.size());
    // The message count taken just before must still hold at the end: neither the insertion nor
    // the later change of kind may bring up a warning.
    window->QAttribut->append();
    window->QAttribut->fieldByName(QStringLiteral("LIB_MOD_DON"))->setValue(QStringLiteral("Nouvelle"));
    window->QAttribut->fieldByName(QStringLiteral("TYPE_MOD_DON"))->setValue(QStringLiteral("Entier"));
    window->QAttribut->post();
    const int number = window->QAttribut->fieldByName(QStringLiteral("NUM_MOD_DON"))->asInteger();
    // The number comes from the sequence the fixture restarted at 600, not from the test, which
    // sets only a label and a kind.
    EXPECT_GE(number, 600);
    // Defaults the window gives a new item: visible, and order 0.
    EXPECT_EQ(window->QAttribut->fieldByName(QStringLiteral("VISIBLE_DON"))->asInteger(), 1);
    EXPECT_EQ(window->QAttribut->fieldByName(QStringLiteral("ORDER_MOD_DON"))->asInteger(), 0);
    window->QAttribut->edit();
    window->QAttribut->fieldByName(QStringLiteral("TYPE_MOD_DON"))->setValue(QStringLiteral("Date"));
    EXPECT_NO_THROW(window->QAttribut->post());
    EXPECT_EQ(int(environment.messages.shown.size()), before);
}

TEST_F(TypeSettingsTest, AnItemIsNotDeletedWhileOneOfTheTypesViewsExists)
{
    // The type has no codes here, so its views carry its number. Only the view's name matters to
    // the guard, so its content is a dummy column.
    database.exec(QStringLiteral("create view V_ATTR_REG_900001 (N) as select 1 from RDB$DATABASE"));
    auto window = shownWindow();
    ASSERT_TRUE(window->QAttribut->locate(QStringLiteral("NUM_MOD_DON"), 501));
    EXPECT_THROW(window->QAttribut->remove(), db::Abort);
    EXPECT_EQ(environment.messages.lastText(),
              QString::fromUtf8("Il existe des vues attributaires qui concernent ce type de suivi,\r\nveuillez les "
                                "supprimer avant de suppprimer une donnée attributaire"));
    EXPECT_EQ(window->QAttribut->recordCount(), 2);

    // Without the view the deletion goes through (pending until saved).
    database.exec(QStringLiteral("drop view V_ATTR_REG_900001"));
    // The same window now accepts the deletion, so the guard looks for views at each deletion and
    // does not keep an answer from when the window opened.
    EXPECT_NO_THROW(window->QAttribut->remove());
    EXPECT_EQ(window->QAttribut->recordCount(), 1);
}

TEST_F(TypeSettingsTest, TheViewTestUsesTheTypesCodesAndNamesWithoutBlanks)
{
    // Only the departmental code is filled in, which leaves the regional and national names to
    // fall back on the number.
    database.exec(QStringLiteral("insert into REF_SUIVI (NUM_ACT_SUIV, CODE_DEP_SUIV) values (900001, 'GC')"));
    db::Transaction transaction(database.connection.get());
    transaction.start();
    // Each name takes its own code when there is one and the type's number otherwise: "GC" gives
    // V_ATTR_DEP_GC, and the two empty codes give V_ATTR_REG_900001 and V_ATTR_NAT_900001.
    EXPECT_EQ(Rules::typeViewNames(Type, QStringLiteral("GC"), QString(), QString()),
              QStringList({"V_ATTR_DEP_GC", "V_ATTR_REG_900001", "V_ATTR_NAT_900001"}));
    EXPECT_FALSE(Rules::hasAttributeViews(*database.connection, transaction, Type));
    transaction.commit();
    // The number no longer names the departmental view once the type has a code.
    database.exec(QStringLiteral("create view V_ATTR_DEP_900001 (N) as select 1 from RDB$DATABASE"));
    // Each check has its own transaction, started after the view was created, so the new view can
    // be seen even if the transaction works on a snapshot.
    transaction.start();
    EXPECT_FALSE(Rules::hasAttributeViews(*database.connection, transaction, Type));
    transaction.commit();
    database.exec(QStringLiteral("create view V_ATTR_DEP_GC (N) as select 1 from RDB$DATABASE"));
    transaction.start();
    EXPECT_TRUE(Rules::hasAttributeViews(*database.connection, transaction, Type));
    transaction.commit();
}

TEST_F(TypeSettingsTest, ALabelWithAQuoteIsStoredAsTypedAndCancellingAddsNothing)
{
    auto window = shownWindow();
    const int types = count(QStringLiteral("select count(*) from REF_SP where NUM_CAT_REF_SP = 900"));
    // Two answers are needed: Yes to the question whether to add a type, then the label. A nullopt
    // label stands for cancelling the input box, whereas a string is what was typed.
    environment.messages.answers = {ui::MessageAnswer::Yes};
    environment.messages.inputAnswers = {std::nullopt};
    window->btAddAct->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from REF_SP where NUM_CAT_REF_SP = 900")), types);
    // The prompt was really reached, so it is the cancelled label, not the first question, that
    // prevented the insertion.
    EXPECT_EQ(environment.messages.prompts, QStringList{Rules::TypeLabelPrompt});

    environment.messages.answers = {ui::MessageAnswer::Yes};
    environment.messages.inputAnswers = {QString::fromUtf8("l'année")};
    // Adding a type runs the generator at once, so the count is taken just before the click and
    // must go up by exactly one.
    const int runs = window->generatorRuns();
    window->btAddAct->click();
    // The new type gets the number after the highest one here, 900001 + 1. The apostrophe would
    // end the literal if the label were pasted into the SQL text as it is.
    EXPECT_EQ(stored(QStringLiteral("select LIBELLE_REF_SP from REF_SP where NUM_REF_SP = 900002")),
              QString::fromUtf8("l'année"));
    // A type also needs its entry in the rights table, named SUIV_ followed by its number.
    EXPECT_EQ(count(QStringLiteral("select count(*) from REF_DROITS where ID_DR = 'SUIV_900002'")), 1);
    EXPECT_EQ(window->generatorRuns(), runs + 1);
    EXPECT_TRUE(tableExists(QStringLiteral("ATTR_900002")));
    EXPECT_EQ(window->chosenTypeNumber(), 900002);
    EXPECT_EQ(window->cbActivite->currentText(), QString::fromUtf8("l'année"));
}

TEST_F(TypeSettingsTest, CancellingDiscardsTheEditsAndTheGeneratorStillRuns)
{
    auto window = shownWindow();
    ASSERT_TRUE(window->QAttribut->locate(QStringLiteral("NUM_MOD_DON"), 501));
    window->QAttribut->edit();
    window->QAttribut->fieldByName(QStringLiteral("LIB_MOD_DON"))->setValue(QStringLiteral("Changé"));
    // This post succeeds but stays pending in the window; btFermer then drops it, and the stored
    // label is still "Rendement".
    window->QAttribut->post();
    window->btFermer->click();
    // The generator runs on closing even when the edits are dropped. As the fixture has already
    // built the structure, it finds nothing to do, and so the restart text is not shown.
    EXPECT_EQ(window->generatorRuns(), 1);
    EXPECT_EQ(stored(QStringLiteral("select LIB_MOD_DON from REF_MODELE_DON where NUM_MOD_DON = 501")),
              QStringLiteral("Rendement"));
    // Nothing changed in the structure: no restart invitation.
    EXPECT_FALSE(shownTexts().contains(Rules::RestartText));
}

TEST_F(TypeSettingsTest, ATableItemSavedThenClosingMakesItsTableAndInvitesToRestart)
{
    auto window = shownWindow();
    window->QAttribut->append();
    window->QAttribut->fieldByName(QStringLiteral("LIB_MOD_DON"))->setValue(QStringLiteral("Zones"));
    window->QAttribut->fieldByName(QStringLiteral("TYPE_MOD_DON"))->setValue(QStringLiteral("Tableau"));
    window->QAttribut->post();
    // Read after the post, while the new row is still current, because the table's name is built
    // from it.
    const int number = window->QAttribut->fieldByName(QStringLiteral("NUM_MOD_DON"))->asInteger();
    window->btOk->click();
    // An item's table is named after both numbers: item 600 of this type would have
    // ATTR_900001_C_600.
    EXPECT_TRUE(tableExists(QStringLiteral("ATTR_900001_C_%1").arg(number)));
    EXPECT_EQ(environment.messages.lastText(), Rules::RestartText);
}

TEST_F(TypeSettingsTest, DeletingATypeWithDossiersAsksAgainWithTheirNumber)
{
    // The dossiers below belong to this contact, so it is inserted first.
    database.exec(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, NOM_INDIV) values (1, 0, 'Martin')"));
    for (int number : {1, 2})
        database.exec(
            QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, NUM_ACT_SUIV, "
                           "NUM_INDIV_SUIV) values (%1, current_date, 1, 900001, 1)")
                .arg(number));
    auto window = shownWindow();
    // No to the second question keeps the type.
    environment.messages.answers = {ui::MessageAnswer::Yes, ui::MessageAnswer::No};
    window->btSupprAct->click();
    // The order matters: the general question comes first, and the one giving the number of
    // dossiers follows only after a Yes.
    EXPECT_EQ(
        shownTexts(),
        QStringList({Rules::deleteTypeQuestion(QStringLiteral("Grandes cultures")), Rules::dossiersOfTypeQuestion(2)}));
    EXPECT_TRUE(Rules::dossiersOfTypeQuestion(2).startsWith(
        QString::fromUtf8("Ce type de suivi est utilisé par 2 dossier(s).\r\n")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from REF_SP where NUM_REF_SP = 900001")), 1);

    // Without this the two messages of the first attempt would be counted again, giving 4 instead
    // of 2.
    environment.messages.shown.clear();
    environment.messages.answers = {ui::MessageAnswer::Yes, ui::MessageAnswer::Yes};
    window->btSupprAct->click();
    EXPECT_EQ(int(environment.messages.shown.size()), 2);
    // Committed at once, seen by another attachment.
    EXPECT_EQ(count(QStringLiteral("select count(*) from REF_SP where NUM_REF_SP = 900001")), 0);
    // Zero means that no type is chosen, since the only one has just been deleted.
    EXPECT_EQ(window->chosenTypeNumber(), 0);
    window->btFermer->click();
    // The deletion itself touches the rows; the generator run on closing then drops the type's
    // main table. The table of item 502 stays, with the values it holds.
    EXPECT_FALSE(tableExists(QStringLiteral("ATTR_900001")));
    EXPECT_TRUE(tableExists(QStringLiteral("ATTR_900001_C_502")));
}

TEST_F(TypeSettingsTest, AChangeAnotherAdministratorCommittedIsNeverOverwritten)
{
    auto window = shownWindow();
    ASSERT_TRUE(window->QAttribut->locate(QStringLiteral("NUM_MOD_DON"), 501));
    // The other administrator commits after the window has read the row, so the window still holds
    // the old label as the value it expects to find.
    auto other = database.connect();
    testdb::execute(*other,
                    QStringLiteral("update REF_MODELE_DON set LIB_MOD_DON = 'Rendement net' where NUM_MOD_DON = 501"));
    window->QAttribut->edit();
    window->QAttribut->fieldByName(QStringLiteral("LIB_MOD_DON"))->setValue(QStringLiteral("Rendement brut"));
    try {
        // The conflict comes up at the post, not at the final save, and as an exception the caller
        // must handle, unlike the refusals that show a message and abort.
        window->QAttribut->post();
        ADD_FAILURE() << "the post went through";
    } catch (const db::DatabaseError& error) {
        EXPECT_EQ(error.message(), db::UpdateSQL::ChangedByAnotherUserText);
    }
    // The edit is kept for the administrator to look at.
    EXPECT_TRUE(window->QAttribut->isEditing());
    EXPECT_EQ(window->QAttribut->fieldByName(QStringLiteral("LIB_MOD_DON"))->asString(),
              QStringLiteral("Rendement brut"));
    // The edit is still open after the failed post, so it is given up before btOk. Saving then
    // leaves the other administrator's label in place.
    window->QAttribut->cancel();
    window->btOk->click();
    EXPECT_EQ(stored(QStringLiteral("select LIB_MOD_DON from REF_MODELE_DON where NUM_MOD_DON = 501")),
              QStringLiteral("Rendement net"));
}

TEST_F(TypeSettingsTest, TwoItemsWithOneCodeAreWarnedOf)
{
    database.exec(QStringLiteral("update REF_MODELE_DON set CODE_DEP_DON = 'RDT' where NUM_MOD_DON = 501"));
    auto window = shownWindow();
    window->QAttribut->append();
    window->QAttribut->fieldByName(QStringLiteral("LIB_MOD_DON"))->setValue(QStringLiteral("Rendement 2"));
    window->QAttribut->fieldByName(QStringLiteral("TYPE_MOD_DON"))->setValue(QStringLiteral("Entier"));
    // Typed in lower case against the stored "RDT": codes are compared without regard to case.
    window->QAttribut->fieldByName(QStringLiteral("CODE_DEP_DON"))->setValue(QStringLiteral("rdt"));
    // Unlike the guard on kinds, this one only warns: the post goes through, and the item is saved
    // later.
    window->QAttribut->post();
    EXPECT_EQ(environment.messages.lastText(), QString::fromUtf8("Le code rdt est déjà celui de la donnée n°501."));
    db::Transaction transaction(database.connection.get());
    transaction.start();
    // This reads the saved rows, and the new item is still pending in the window, so only 501 has
    // the code so far.
    EXPECT_TRUE(Rules::repeatedCodes(*database.connection, transaction, Type).isEmpty());
    transaction.commit();
    window->btOk->click();
    transaction.start();
    const QList<Rules::RepeatedCode> repeated = Rules::repeatedCodes(*database.connection, transaction, Type);
    transaction.commit();
    // One entry for each repeated code, not for each item: "RDT" and "rdt" make a single entry,
    // reported in upper case, with both items listed in it.
    ASSERT_EQ(repeated.size(), 1);
    EXPECT_EQ(repeated.first().code, QStringLiteral("RDT"));
    EXPECT_EQ(repeated.first().items.size(), 2);
}

TEST_F(TypeSettingsTest, TheGeneratorJobKeepsTheEventLoopRunningAndACancelStopsBetweenStatements)
{
    // Three new types: their tables, keys and grants are many statements.
    for (int number : {900002, 900003, 900004})
        database.exec(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values (%1, 900, "
                                     "'T%1')")
                          .arg(number));
    auto window = shownWindow();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // An interval of zero makes the timer fire whenever the event loop gets a turn, so ticks shows
    // whether the loop was served during the run.
    timer.start(0);
    int statements = 0;
    // Cancels once two statements ran, as the progress dialog's button would.
    window->setGeneratorWork([&](job::Progress& progress) {
        // Stands between the job and the window's own progress: reports and texts are passed on,
        // and a cancel from either side counts. The references keep the count in the test's own
        // variable, readable after the run.
        struct Relay : job::Progress {
            job::Progress& outer;
            int& done;
            Relay(job::Progress& o, int& d) : outer(o), done(d) {}
            void setProgress(qint64 value, qint64 total) override
            {
                done = int(value);
                outer.setProgress(value, total);
                // Stretches each step to at least 5 ms while serving events, so that even a quick
                // run leaves the timer time to fire.
                QElapsedTimer wait;
                wait.start();
                while (wait.elapsed() < 5)
                    QApplication::processEvents();
            }
            void setText(const QString& text) override { outer.setText(text); }
            // The job asks this between statements: after the second one done is 2, the answer
            // turns true, and no third one is started. That is why statements ends at exactly 2.
            bool cancelRequested() const override { return done >= 2 || outer.cancelRequested(); }
        } relay(progress, statements);
        return TAttribTableJob::run(*administrator, {QStringLiteral("USERPUBLIC"), QString()}, relay);
    });
    // A cancel is a normal way to end, not an error, so nothing may be thrown.
    EXPECT_NO_THROW(window->runGenerator());
    EXPECT_EQ(statements, 2);
    EXPECT_GT(ticks, 0);
    // The work already done is kept: the first new type has its table, while the last one was not
    // reached.
    EXPECT_TRUE(tableExists(QStringLiteral("ATTR_900002")));
    EXPECT_FALSE(tableExists(QStringLiteral("ATTR_900004")));
    // The next run completes what the cancel left.
    EXPECT_TRUE(generate());
    EXPECT_TRUE(tableExists(QStringLiteral("ATTR_900004")));
    // A further run has nothing left to do and returns false, which also shows that the run before
    // it was complete.
    EXPECT_FALSE(generate());
}

TEST_F(TypeSettingsTest, TheItemsPageShowsTheTablePanelAndAChoicePanelKeptAsAPicture)
{
    // Added after the fixture's generator run, so it has no column, which the panels do not need:
    // they show definitions and choices.
    addItem(506, 502, "Culture", "Texte");
    database.exec(QStringLiteral("insert into REF_MODELE_DON_CHOIX (NUM_MOD_DON_CH, LIB_MOD_DON_CH, ORDER_MOD_DON_CH) "
                                 "values (506, 'Blé', 1)"));
    database.exec(QStringLiteral("insert into REF_MODELE_DON_CHOIX (NUM_MOD_DON_CH, LIB_MOD_DON_CH, ORDER_MOD_DON_CH) "
                                 "values (506, 'Maïs', 2)"));
    auto window = shownWindow();
    // isVisible() is true only if the widgets around the panel are on show too, so the items page
    // has to be selected before the panels are checked.
    window->pgDefs->setCurrentIndex(1);
    ASSERT_TRUE(window->QAttribut->locate(QStringLiteral("NUM_MOD_DON"), 502));
    window->choiceButton(0);
    ASSERT_TRUE(window->QAttributTab->locate(QStringLiteral("NUM_MOD_DON"), 506));
    // Level 1 is the row within the open table, so the table at level 0 must have been opened
    // first.
    window->choiceButton(1);
    QApplication::processEvents();
    EXPECT_TRUE(window->levels[1].choicePanel->isVisible());
    EXPECT_EQ(window->levels[1].choiceCaption->text(), QString::fromUtf8("Liste de choix pour \"Culture\" :"));
    EXPECT_EQ(window->QLstChoixTab->recordCount(), 2);
    EXPECT_TRUE(window->pgTableau->isVisible());
    // The picture goes next to the test program, and the test fails if it cannot be written there.
    EXPECT_TRUE(window->grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("follow-up-type-settings.png"))));

    // Moving to another top-level item closes the table panel and its choices.
    ASSERT_TRUE(window->QAttribut->locate(QStringLiteral("NUM_MOD_DON"), 501));
    EXPECT_FALSE(window->pgTableau->isVisible());
    // Hiding the panel is not enough: the choices' dataset must be closed too, or it would still
    // hold those of item 506.
    EXPECT_FALSE(window->QLstChoixTab->active());
}

TEST_F(TypeSettingsTest, ACategoryIsChosenOnlyAmongTheReferenceCategories)
{
    addItem(507, QVariant(), "Sol", "Référentiel");
    // The two categories have the same parent and differ in ICON_CAT: 2 can be chosen, and 0, a
    // folder, cannot.
    database.exec(QStringLiteral("insert into REF_CATEGORIE_SP (NUM_CAT, MASTER_CAT, LIBELLE_CAT, ICON_CAT) values "
                                 "(7001, 0, 'Types de sol', 2)"));
    database.exec(QStringLiteral("insert into REF_CATEGORIE_SP (NUM_CAT, MASTER_CAT, LIBELLE_CAT, ICON_CAT) values "
                                 "(7002, 0, 'Dossier', 0)"));
    auto window = shownWindow();
    window->pgDefs->setCurrentIndex(1);
    ASSERT_TRUE(window->QAttribut->locate(QStringLiteral("NUM_MOD_DON"), 507));
    EXPECT_EQ(window->choiceCaptionOf(0), QString::fromUtf8("Choisir catégorie..."));
    window->choiceButton(0);
    EXPECT_TRUE(window->levels[0].treePanel->isVisible());
    EXPECT_EQ(window->levels[0].treeCaption->text(), QString::fromUtf8("Catégorie pour \"Sol\" :"));
    // A folder category is refused; the panel stays.
    window->chooseCategory(0, 7002);
    // A refused choice must not even open an edit, or a later save would take along a row nobody
    // changed.
    EXPECT_FALSE(window->QAttribut->isEditing());
    EXPECT_TRUE(window->levels[0].treePanel->isVisible());
    window->chooseCategory(0, 7001);
    EXPECT_FALSE(window->levels[0].treePanel->isVisible());
    // Choosing a category closes the panel but leaves the row in edit; the post is up to the user.
    // The button's caption then becomes the category's label.
    window->QAttribut->post();
    EXPECT_EQ(window->choiceCaptionOf(0), QStringLiteral("Types de sol"));
}

// Follows a type from its creation to a value stored in the table generated for it, on a fresh
// copy of the demo database. The fixture is not used, so the application and both connections are
// set up here.
TEST(TypeSettingsOnTheDemo, ANewAdministratorAddsATypeWithItemsOfEachKindAndFillsItsTable)
{
    formtest::ensureApplication();
    const QString path = testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With);
    auto connection = testdb::EmbeddedTestDatabase::connect(path);
    auto administrator = testdb::EmbeddedTestDatabase::connect(path);
    formtest::FormEnvironment environment(connection.get());
    auto window = std::make_unique<TFAM024A>();
    int planned = 0;
    window->setGeneratorWork([&](job::Progress& progress) {
        // Passes everything on to the window's progress and keeps the last total the job
        // announced, to prove that the run had statements to execute.
        struct Counting : job::Progress {
            job::Progress& outer;
            int& total;
            Counting(job::Progress& o, int& t) : outer(o), total(t) {}
            void setProgress(qint64 done, qint64 all) override
            {
                total = int(all);
                outer.setProgress(done, all);
            }
            void setText(const QString& text) override { outer.setText(text); }
            bool cancelRequested() const override { return outer.cancelRequested(); }
        } counting(progress, planned);
        return TAttribTableJob::run(*administrator, {QStringLiteral("USERPUBLIC"), QString()}, counting);
    });
    window->show();
    QApplication::processEvents();
    ASSERT_GE(window->cbActivite->count(), 2);

    environment.messages.answers = {ui::MessageAnswer::Yes};
    environment.messages.inputAnswers = {QStringLiteral("Diagnostic sol")};
    window->btAddAct->click();
    const int type = window->chosenTypeNumber();
    ASSERT_GT(type, 900002);
    window->pgDefs->setCurrentIndex(1);
    int table = 0;
    // One item for each kind on offer, so a kind added to the list later is tested as well and
    // changes the count of columns expected below.
    for (const QString& kind : Rules::kindsOffered(0)) {
        window->QAttribut->append();
        window->QAttribut->fieldByName(QStringLiteral("LIB_MOD_DON"))->setValue(QStringLiteral("Donnée ") + kind);
        window->QAttribut->fieldByName(QStringLiteral("TYPE_MOD_DON"))->setValue(kind);
        window->QAttribut->post();
        // The table item's number is kept, as it is needed to open its panel and later to name its
        // table.
        if (kind == QLatin1String("Tableau"))
            table = window->QAttribut->fieldByName(QStringLiteral("NUM_MOD_DON"))->asInteger();
    }
    ASSERT_TRUE(window->QAttribut->locate(QStringLiteral("NUM_MOD_DON"), table));
    window->choiceButton(0);
    window->QAttributTab->append();
    window->QAttributTab->fieldByName(QStringLiteral("LIB_MOD_DON"))->setValue(QStringLiteral("Profondeur"));
    window->QAttributTab->fieldByName(QStringLiteral("TYPE_MOD_DON"))->setValue(QStringLiteral("Entier"));
    window->QAttributTab->post();
    const int column = window->QAttributTab->fieldByName(QStringLiteral("NUM_MOD_DON"))->asInteger();
    // Saves the items and closes, which runs the generator on them. The tables and columns used
    // below exist only after this click.
    window->btOk->click();
    EXPECT_GT(planned, 0);
    EXPECT_EQ(environment.messages.lastText(), Rules::RestartText);
    // Eight kinds with a column at the top level, the table apart.
    EXPECT_EQ(testdb::firstValue(*administrator,
                                 QStringLiteral("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = ? "
                                                "and RDB$FIELD_NAME starting with 'C_'"),
                                 {QStringLiteral("ATTR_%1").arg(type)})
                  .toInt(),
              8);

    // A follow-up of the new type for a demo contact, and a row in its table.
    testdb::execute(*administrator,
                    QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, NUM_ACT_SUIV, "
                                   "NUM_INDIV_SUIV) values (9500, current_date, 1, ?, 4)"),
                    {type});
    // The frame keeps a pointer to this transaction, so the transaction is declared first and thus
    // destroyed last.
    db::Transaction trDetail(connection.get());
    TFrmTableAttr frame(nullptr, connection.get(), &trDetail);
    frame.setFollowUp(9500, type);
    // The table is found by its label, which must match the one built in the loop: "Donnée "
    // followed by the kind "Tableau".
    frame.LoadTableAttr(QStringLiteral("Donnée Tableau"));
    frame.QTabAttr->append();
    // The generated column is named C_ followed by the item's number.
    frame.QTabAttr->fieldByName(QStringLiteral("C_%1").arg(column))->setValue(35);
    frame.QTabAttr->post();
    // The value is read back through the administrator's connection, which sees it only once it is
    // committed.
    trDetail.commit();
    EXPECT_EQ(
        testdb::firstValue(
            *administrator,
            QStringLiteral("select C_%1 from ATTR_%2_C_%3 where NUM_SUIV = 9500").arg(column).arg(type).arg(table))
            .toInt(),
        35);
}

TEST_F(TypeSettingsTest, TheSqlMemoOverTheCellWritesItsTextBackOnEscape)
{
    database.exec(QStringLiteral("insert into REF_MODELE_SQL (NUM_SQL, ACTIVITE_SQL, LIBELLE_SQL, CODE_SQL, ORDER_SQL) "
                                 "values (1, 900001, 'Surfaces', 'select 1 from RDB$DATABASE', 1)"));
    auto window = shownWindow();
    window->pgDefs->setCurrentIndex(4);
    // Lets the page be laid out first, since the memo's place is worked out from the grid's cell
    // and height.
    QApplication::processEvents();
    ASSERT_EQ(window->QModSQL->recordCount(), 1);
    window->dbgModSQL->SetSelectedIndex(1);
    window->showSqlMemo();
    EXPECT_TRUE(window->pnSQL->isVisible());
    // The expected place is computed from the live cell with the same rule the window uses; the
    // pure rule has its own test with fixed numbers.
    const QRect cell = window->dbgModSQL->cellRect(window->dbgModSQL->col(), window->dbgModSQL->row());
    EXPECT_EQ(window->pnSQL->geometry(), Rules::memoPlace(cell, window->dbgModSQL->height()).rect);
    EXPECT_EQ(window->pnSQL->width(), cell.width() + 2);
    EXPECT_EQ(window->edSQL->text(), QStringLiteral("select 1 from RDB$DATABASE"));
    // The dataset must be in edit for the text to have a row to go into. closeSqlMemo() writes it
    // back to the field, and the post and btOk then take it to the database.
    window->QModSQL->edit();
    window->edSQL->setText(QStringLiteral("select 2 from RDB$DATABASE"));
    window->closeSqlMemo();
    EXPECT_FALSE(window->pnSQL->isVisible());
    window->QModSQL->post();
    window->btOk->click();
    EXPECT_EQ(stored(QStringLiteral("select CODE_SQL from REF_MODELE_SQL where NUM_SQL = 1")),
              QStringLiteral("select 2 from RDB$DATABASE"));
}

TEST_F(TypeSettingsTest, AFileImportedTwiceAddsItsItemsTwiceAndListsTheRepeatedCodes)
{
    QFile file(QStringLiteral(TAMRO_DOSSIERS_TEST_DATA "/follow_up_type.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Parsed once and used for both rounds, so the two imports start from the same content.
    const TFollowUpTypeFile::Element document = TFollowUpTypeFile::parse(file.readAll());
    auto window = shownWindow();
    const int before = count(QStringLiteral("select count(*) from REF_MODELE_DON where ACTIVITE_MOD_DON = 900001"));
    for (int time = 0; time < 2; ++time) {
        // Each round has its own dialog, as two separate imports would. The order counts: load the
        // document, select its items, confirm, then tell the window to refresh.
        TFAM024L importer(window.get());
        importer.LoadXMLDocument(document, window.get());
        importer.BtnSelect->click();
        importer.PushBoutonOK(document);
        window->afterImport(Type);
    }
    const int added =
        count(QStringLiteral("select count(*) from REF_MODELE_DON where ACTIVITE_MOD_DON = 900001")) - before;
    EXPECT_GT(added, 0);
    // Both rounds must add the same number of items, so the total is even: 3 items in the file
    // would give 6.
    EXPECT_EQ(added % 2, 0);
    // No warning per item while importing; the list comes once the dialog closed.
    for (const QString& text : shownTexts())
        EXPECT_FALSE(text.contains(QString::fromUtf8("est déjà celui"))) << text.toStdString();
    // The list is the last message shown, and it names each repeated code with its items in a
    // single text, so both codes are looked for in the same string.
    const QString last = environment.messages.lastText();
    EXPECT_TRUE(last.contains(QStringLiteral("Le code QTE est celui des données"))) << last.toStdString();
    EXPECT_TRUE(last.contains(QStringLiteral("Le code SURF est celui des données"))) << last.toStdString();
    // The import went into the type that was already open, which must stay the chosen one.
    EXPECT_EQ(window->chosenTypeNumber(), Type);
}

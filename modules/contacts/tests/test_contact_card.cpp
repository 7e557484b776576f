// The contact card on a real database: its layout by kind, history copies
// and their warning, "Historiser" and the copies it opens, the save on a page
// change, the rules applied before a row is posted, the validation state its
// save never writes, locks and rights, the age, and the addresses its mail and
// web buttons hand on.

#include "modules/contacts/UAM009C.h"
#include "CardOpeningWindow.h"
#include "modules/contacts/UfrmFiles.h"
#include "modules/contacts/UFrmSuivi.h"
#include "modules/contacts/UAM009CFrames.h"
#include "modules/contacts/UAM009CReloadingLookup.h"
#include "modules/contacts/UAM009CRules.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UFormTabs.h"
#include "core/framework/UStandInMainWindow.h"
#include "shell/UModuleOpeners.h"
#include "db/testing/committed_statement.h"
#include "grid/BMDBGrid.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/db_radio_group.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTreeWidget>
#include <QToolButton>

#include <functional>

#include <QTemporaryDir>
#include <tuple>
#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so contacts 1, 2 and 3 start out the same every
// time. The registry, the environment and the session are process-wide and outlive the fixture, so
// what the constructor puts in them must not point at members that are gone.
class ContactCardTest : public ::testing::Test {
protected:
    ContactCardTest()
    {
        // The name registered here is the one the follow-ups tab test gives to
        // TClassRegistry::Create to build a card without a main window.
        TClassRegistry::instance().RegisterWidgetClass<TFAM009C>(QStringLiteral("TFAM009C"));
        // Full rights are the starting point. The rights tests turn this off and list the rights
        // they want before opening a card.
        environment.services.allowAll = true;
        environment.main->hide();
        // Locks are taken here under 1. The lock tests use 2 on a connection of their own, which
        // is what makes the two compete.
        main.setLockDatabase(database.connection.get(), 1);
        main.show();
        TFormEnvironment::current().mainWindow = &main;
        // Department 29 is what the expected site code A029 comes from.
        Session::current().departmentCode = QStringLiteral("29");
        // This name is expected in CONS_MOD_INDIV after a save.
        Session::current().userFullName = QStringLiteral("Paul MARTIN");
        // New contacts get numbers from 100 up, well clear of the three inserted below, and a test
        // can tell a drawn number by its being at least 100.
        exec(QStringLiteral("alter sequence INC_NUM_INDIV restart with 100"));
        // One live record of each kind: 0 for an individual, 1 for a company, 2 for a group. The
        // contact's number is its kind plus one.
        addContact(1, 0, 0, QStringLiteral("MARTIN"));
        addContact(2, 0, 1, QStringLiteral("EARL DU BOIS"));
        addContact(3, 0, 2, QStringLiteral("Groupe bio"));
    }
    // The cards must go while the database and the main window still exist, since members are
    // destroyed after this body has run.
    ~ContactCardTest() override
    {
        TFormFactory::instance().CloseAllMDIForm();
        // No event loop runs between tests, so deletions put off by closing a window would stay
        // pending unless they are sent here by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The environment would otherwise keep the address of the fixture's window, which is about
        // to be destroyed.
        TFormEnvironment::current().mainWindow = environment.main.get();
        Session::current().departmentCode = QStringLiteral("00");
        Session::current().userFullName.clear();
    }

    // Writes past the card, straight to the database. Besides preparing rows, this is how a test
    // plays another user who changes data while a card is open.
    void exec(const QString& sql, const QVariantList& params = {})
    {
        testdb::execute(*database.connection, sql, params);
    }
    // Reads what the database holds, not what the card's dataset holds, so a check made with it
    // shows that a save really reached the table.
    QVariant value(const QString& sql, const QVariantList& params = {})
    {
        return testdb::firstValue(*database.connection, sql, params);
    }

    // The name goes into both NOM_INDIV and RAISON_INDIV, so one helper serves people, companies
    // and groups. Sequence 0 makes the live record and a higher one a history copy under the same
    // number. The row is neither archived nor waiting for validation.
    void addContact(int number, int sequence, int kind, const QString& name)
    {
        exec(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV, "
                            "RAISON_INDIV, SEXE_INDIV, ARCHIVE_INDIV, A_VALID_INDIV) "
                            "values (?, ?, 'A029', ?, ?, ?, 'M', 0, 0)"),
             {number, sequence, kind, name, name});
    }

    // Opens the card through the main window, as the program does. A number of -1 asks for a new
    // contact. The result is null when the window opened is not a TFAM009C.
    TFAM009C* open(int number, int kind, int sequence = 0)
    {
        auto* card = qobject_cast<TFAM009C*>(
            main.CreateUAM009C(number, kind, nullptr, QStringLiteral("AM009-C:Contact"), sequence));
        // Lets events posted during the opening run, so the test looks at a settled card.
        QCoreApplication::processEvents();
        return card;
    }

    // Hidden pages stay in the pager with their index, so counting pages would not show what the
    // user sees. The captions come back in tab order.
    static QStringList visibleTabs(QTabWidget* pager)
    {
        QStringList captions;
        for (int i = 0; i < pager->count(); ++i)
            if (pager->isTabVisible(i))
                captions << pager->tabText(i);
        return captions;
    }

    // Counts messages whose text matches exactly, which lets a test tell a warning shown once from
    // one repeated by a reload.
    int warnings(const QString& text) const
    {
        int count = 0;
        for (const auto& shown : environment.messages.shown)
            count += shown.text == text ? 1 : 0;
        return count;
    }

    // Enters text as a user would: the selected content is replaced through insert, and the box
    // then loses the focus, so whatever the box does on being left has happened before the caller
    // saves or changes page.
    static void setText(ui::DBEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        box->insert(text);
        box->clearFocus();
    }

    // The order of these members matters. The environment and the window use the database's
    // connection, so it is built first and, destruction running backwards, goes last.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
    CardOpeningWindow main;
};

// What a card of one kind is expected to show as soon as it opens. The texts behind char pointers
// are UTF-8 where they hold accents, and are read back that way.
struct KindLayout {
    int number;
    int kind;
    QStringList tabs;
    // Object name of the page in front in pgIndiv. The next field is the same for the inner pager,
    // pgProp.
    const char* page;
    const char* details;
    QStringList detailTabs;
    const char* archive;
    // Whether the tab of tsLiens carries an image, which is expected for the group alone.
    bool linksImage;
};

TEST_F(ContactCardTest, EachKindShowsItsPagesItsFirstPageAndItsArchiveCaption)
{
    const QList<KindLayout> layouts = {
        {1,
         0,
         {"Individu", "Détails", "Adresses", "Liens", "Historique", "Documents"},
         "tsIndiv",
         "tsComp",
         {"Données ", "Intercommunalités", "Coord. Bancaires", "Coord. sociales", "Maintenance"},
         "Fiche archivée",
         false},
        {2,
         1,
         {"Société", "Détails", "Adresses", "Liens", "Historique", "Documents"},
         "tsSoc",
         "tsInter",
         {"Intercommunalités", "Coord. Bancaires", "Maintenance"},
         "Société archivée",
         false},
        {3,
         2,
         {"Groupe", "Détails", "Membres", "Historique", "Documents"},
         "tsGroupe",
         "tsMaintenance",
         {"Maintenance"},
         "Groupe archivé",
         true},
    };
    for (const KindLayout& layout : layouts) {
        // Adds the kind to any failure below, since the same checks run three times.
        SCOPED_TRACE(layout.kind);
        TFAM009C* card = open(layout.number, layout.kind);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(visibleTabs(card->pgIndiv), layout.tabs);
        EXPECT_EQ(card->pgIndiv->currentWidget()->objectName(), QLatin1String(layout.page));
        EXPECT_EQ(card->pgProp->currentWidget()->objectName(), QLatin1String(layout.details));
        EXPECT_EQ(visibleTabs(card->pgProp), layout.detailTabs);
        EXPECT_EQ(card->cbArchive->text(), QString::fromUtf8(layout.archive));
        // The tab is looked up by its page, because its caption and its neighbours change with the
        // kind.
        const int links = card->pgIndiv->indexOf(card->tsLiens);
        EXPECT_EQ(!card->pgIndiv->tabIcon(links).isNull(), layout.linksImage);
        // The icon and the recorded image number must agree: 16 where there is an icon, -1 where
        // there is none.
        EXPECT_EQ(card->tsLiens->property("imageIndex").toInt(), layout.linksImage ? 16 : -1);
        EXPECT_EQ(card->QDetail->fieldByName(QStringLiteral("NUM_INDIV"))->asInteger(), layout.number);
    }
    // Opening a live contact is silent, whatever its kind. A message here would mean that one was
    // taken for a copy or found locked.
    EXPECT_TRUE(environment.messages.shown.isEmpty());
}

TEST_F(ContactCardTest, ACopyWarnsOnceAndShowsItsDateWithoutHistoryNorValidation)
{
    addContact(1, 12, 0, QStringLiteral("MARTIN"));
    // There is no condition on the sequence, so the copy and the live record are both marked as
    // waiting for validation. The missing button on the copy can then only come from its being a
    // copy, and the live card opened further down must offer it.
    exec(QStringLiteral("update GEN_INDIV set A_VALID_INDIV = 1, DAT_MOD_INDIV = '2024-03-05 10:20:00' "
                        "where NUM_INDIV = 1"));
    TFAM009C* copy = open(1, 0, 12);
    ASSERT_NE(copy, nullptr);
    // The window's name carries number and sequence, here 1 and 12, so a copy can be open beside
    // its live record, whose card is named AM009C1.
    EXPECT_EQ(copy->objectName(), QStringLiteral("AM009C1S12"));
    EXPECT_EQ(warnings(TFAM009C::historyCopyWarning()), 1);
    EXPECT_EQ(TFormTabs::instance().TabImage(copy), 122);
    // Visibility is asked relative to the card, so the answer does not depend on whether the
    // windows around it are shown.
    EXPECT_TRUE(copy->imgAlert->isVisibleTo(copy));
    // The expected date is taken from the field's own text, which keeps the check free of the date
    // format. It must not be empty, or the comparison would prove nothing.
    const QString modified = copy->QDetail->fieldByName(QStringLiteral("DAT_MOD_INDIV"))->asString();
    EXPECT_FALSE(modified.isEmpty());
    EXPECT_EQ(copy->lbInfoPanBot->text(), QStringLiteral("  Fiche historique du ") + modified + QStringLiteral(" !"));
    EXPECT_FALSE(copy->pgIndiv->isTabVisible(copy->pgIndiv->indexOf(copy->tsHisto)));
    EXPECT_TRUE(copy->btValider->isHidden());

    // Saving the copy keeps it a copy without warning again.
    copy->btEnregDet->click();
    // Still one warning, and the sequence is still 12: saving must neither reopen the copy as if
    // it were new nor turn it into the live record.
    EXPECT_EQ(warnings(TFAM009C::historyCopyWarning()), 1);
    EXPECT_EQ(copy->seqIndiv(), 12);

    // The live record waiting for validation offers it.
    TFAM009C* live = open(1, 0);
    EXPECT_FALSE(live->btValider->isHidden());
    EXPECT_TRUE(live->pgIndiv->isTabVisible(live->pgIndiv->indexOf(live->tsHisto)));
    // The count covers the whole test, so this shows that the live card added no warning of its
    // own.
    EXPECT_EQ(warnings(TFAM009C::historyCopyWarning()), 1);
}

TEST_F(ContactCardTest, ValidationIsOfferedOnlyToContactAdministrators)
{
    exec(QStringLiteral("update GEN_INDIV set A_VALID_INDIV = 1 where NUM_INDIV = 1"));
    environment.services.allowAll = false;
    // These rights allow reading and saving, and ADMIN_INDIV/1 alone is not enough to bring out
    // the validation and reassignment buttons.
    environment.services.rights = {QStringLiteral("FIC_INDIV/1"), QStringLiteral("FIC_INDIV/2"),
                                   QStringLiteral("ADMIN_INDIV/1")};
    TFAM009C* card = open(1, 0);
    EXPECT_TRUE(card->btValider->isHidden());
    EXPECT_TRUE(card->btReattrib->isHidden());
    // The save button must stay enabled. Otherwise the hidden buttons could be explained by a
    // read-only card and the test would say nothing about validation.
    EXPECT_TRUE(card->btEnregDet->isEnabled());
}

TEST_F(ContactCardTest, HistoriserTwiceMakesTwoCopiesThatOpenAndHandTheListBack)
{
    TFAM009C* card = open(1, 0);
    card->pgIndiv->setCurrentWidget(card->tsHisto);
    card->btHisto->click();
    card->btHisto->click();
    // The rows and the distinct sequences are counted apart. Two copies sharing a sequence would
    // still give two rows, but one distinct value.
    const int copies =
        value(QStringLiteral("select count(*) from GEN_INDIV where NUM_INDIV = 1 and SEQ_INDIV > 0")).toInt();
    const int distinct =
        value(QStringLiteral("select count(distinct SEQ_INDIV) from GEN_INDIV where NUM_INDIV = 1 and SEQ_INDIV > 0"))
            .toInt();
    EXPECT_EQ(copies, 2);
    EXPECT_EQ(distinct, 2);
    // All rows are fetched before recordCount is read, so the figure does not depend on how many
    // the list had loaded so far.
    card->QHisto->fetchAll();
    ASSERT_EQ(card->QHisto->recordCount(), 2);
    EXPECT_EQ(card->QHisto->fieldByName(QStringLiteral("FULL_NOM_INDIV"))->asString(), QStringLiteral("MARTIN"));

    // The handler called below opens the copy of the current row, so the row is fixed first and
    // its sequence noted.
    card->QHisto->first();
    const int sequence = card->QHisto->fieldByName(QStringLiteral("SEQ_INDIV"))->asInteger();
    card->BMDBGrid1DblClick();
    TFAM009C* copy = nullptr;
    // The handler returns nothing, so the new window is searched for by the name it must have,
    // such as AM009C1S12 for sequence 12.
    for (TFMainMDI* window : TFormFactory::instance().MDIChildren())
        if (window->objectName() == QStringLiteral("AM009C1S") + QString::number(sequence))
            copy = qobject_cast<TFAM009C*>(window);
    ASSERT_NE(copy, nullptr);
    // The copy must know the card that opened it, since closing it has to refresh that card's
    // list.
    EXPECT_EQ(copy->mOpener, card);
    EXPECT_EQ(copy->seqIndiv(), sequence);

    // A copy made meanwhile appears in the opener's list once the copy closes.
    exec(QStringLiteral("execute procedure P_GEN_HISTO_INDIV(1, 9000)"));
    // The list held two copies and the procedure added one behind the card's back, so a count of
    // three shows that closing the copy made the opener read its list again.
    copy->closeWindow();
    card->QHisto->fetchAll();
    EXPECT_EQ(card->QHisto->recordCount(), 3);
}

TEST_F(ContactCardTest, ANewCompanyGoingToItsLinksIsSavedFirst)
{
    // A number of -1 with kind 1 opens an empty company card in append mode.
    TFAM009C* card = open(-1, 1);
    ASSERT_NE(card, nullptr);
    // An unsaved contact has no number to be named after, so its window gets a name starting with
    // AM009CN.
    EXPECT_TRUE(card->objectName().startsWith(QStringLiteral("AM009CN")));
    setText(card->edRaison, QStringLiteral("SCEA DES PRES"));
    // No button is pressed: the change of page itself has to save the company, as links need a
    // contact number to hang on.
    card->pgIndiv->setCurrentWidget(card->tsLiens);

    EXPECT_EQ(card->pgIndiv->currentWidget(), card->tsLiens);
    // Once saved, the card must have gone over to edit mode, or the next save would try to insert
    // the company a second time.
    EXPECT_EQ(card->FEditMode, ruEdit);
    const int number = card->numIndiv();
    // At least 100 means the number came from the sequence restarted by the fixture.
    EXPECT_GE(number, 100);
    EXPECT_EQ(card->edNumSoc->text(), QString::number(number));
    EXPECT_EQ(
        value(QStringLiteral("select EST_SOC_INDIV from GEN_INDIV where NUM_INDIV = ? and SEQ_INDIV = 0"), {number})
            .toInt(),
        1);
}

TEST_F(ContactCardTest, ARefusedSaveKeepsTheCardOnItsPageWithItsEdits)
{
    exec(QStringLiteral("create exception E_CARD_REFUS 'raison sociale refusée'"));
    // The refusal comes from the database itself, so the test covers a save that fails after the
    // card's own checks have passed. The trigger reacts to this one name and leaves other inserts
    // alone.
    exec(QStringLiteral("create trigger T_CARD_REFUS for GEN_INDIV before insert as begin "
                        "if (NEW.RAISON_INDIV = 'REFUS') then exception E_CARD_REFUS; end"));
    TFAM009C* card = open(-1, 1);
    setText(card->edRaison, QStringLiteral("REFUS"));
    card->pgIndiv->setCurrentWidget(card->tsLiens);

    // The page change must be undone, leaving the user on the company page where the mistake can
    // be put right.
    EXPECT_EQ(card->pgIndiv->currentWidget(), card->tsSoc);
    // Staying in append mode matters: no row exists, so a later attempt must still insert one.
    EXPECT_EQ(card->FEditMode, ruAppend);
    EXPECT_EQ(card->QDetail->fieldByName(QStringLiteral("RAISON_INDIV"))->asString(), QStringLiteral("REFUS"));
    ASSERT_FALSE(environment.messages.shown.isEmpty());
    // The user must see the database's own reason, accents included.
    EXPECT_TRUE(environment.messages.lastText().contains(QStringLiteral("raison sociale refusée")));
    EXPECT_EQ(value(QStringLiteral("select count(*) from GEN_INDIV where RAISON_INDIV = 'REFUS'")).toInt(), 0);
}

TEST_F(ContactCardTest, BeforePostSetsTheSiteCodeTheKindAndTheUser)
{
    // The site code starts out wrong, to show that the save replaces it. The other three columns
    // are not touched by the test and must come through the save unchanged.
    exec(QStringLiteral("update GEN_INDIV set COD_SIT_INDIV = 'A099', NUM_PAC_INDIV = 'PAC-7', "
                        "ID_IMPORT_INDIV = 'IMP-7', NUM_SITFAM_INDIV = 103002 where NUM_INDIV = 1"));
    TFAM009C* card = open(1, 0);
    setText(card->edPrenom, QStringLiteral("Jean"));
    card->btEnregDet->click();
    // Joining the columns lets one comparison cover all six. In SQL a null part makes the whole
    // result null, so a column emptied by the save would fail the check as well.
    EXPECT_EQ(value(QStringLiteral("select COD_SIT_INDIV || '|' || CONS_MOD_INDIV || '|' || PNOM_INDIV || '|' || "
                                   "NUM_PAC_INDIV || '|' || ID_IMPORT_INDIV || '|' || NUM_SITFAM_INDIV "
                                   "from GEN_INDIV where NUM_INDIV = 1 and SEQ_INDIV = 0"))
                  .toString(),
              QStringLiteral("A029|Paul MARTIN|Jean|PAC-7|IMP-7|103002"));

    TFAM009C* group = open(-1, 2);
    setText(group->edNomGrp, QStringLiteral("Nouveau groupe"));
    group->btEnregDet->click();
    const int number = group->numIndiv();
    // For a new group the kind, the sequence, the archive flag and the site code must all be
    // filled in, though the test typed nothing but a name.
    EXPECT_EQ(value(QStringLiteral("select EST_SOC_INDIV || '|' || SEQ_INDIV || '|' || ARCHIVE_INDIV || '|' || "
                                   "COD_SIT_INDIV from GEN_INDIV where NUM_INDIV = ?"),
                    {number})
                  .toString(),
              QStringLiteral("2|0|0|A029"));
}

TEST_F(ContactCardTest, ObservationsLongerThanTheirColumnAreRefusedByNameAndKeptForCorrection)
{
    // Each kind has a memo of its own, but all three write COMMENT_INDIV. The pointer to member
    // lets one loop go through them.
    const struct {
        int number;
        int kind;
        ui::DBMemo* TFAM009C::*memo;
    } cases[] = {{1, 0, &TFAM009C::mmComment}, {2, 1, &TFAM009C::mmCommentSoc}, {3, 2, &TFAM009C::mmCommentGrp}};
    for (const auto& one : cases) {
        TFAM009C* card = open(one.number, one.kind);
        ui::DBMemo* memo = card->*one.memo;
        memo->setFocus();
        // 300 characters against a limit of 255.
        memo->setPlainText(QString(300, u'x'));
        memo->clearFocus();
        try {
            // The refusal leaves the click as an exception, so reaching the next line means that
            // the text was accepted.
            card->btEnregDet->click();
            ADD_FAILURE() << one.kind << ": saved";
        } catch (const std::exception& error) {
            // The message has to give the caption the user sees, not the column's name, and the
            // limit to get under.
            const QString text = QString::fromUtf8(error.what());
            EXPECT_TRUE(text.contains(QStringLiteral("Observations")) && text.contains(QStringLiteral("255")))
                << text.toStdString();
        }
        // All 300 characters must still be in the dataset. Cutting them to 255 would lose text
        // without a word.
        EXPECT_EQ(card->QDetail->fieldByName(QStringLiteral("COMMENT_INDIV"))->asString().size(), 300) << one.kind;

        memo->setFocus();
        // Exactly 255 is the longest text allowed, so this saves on the same card and also shows
        // that the refusal did not leave it stuck.
        memo->setPlainText(QString(255, u'y'));
        memo->clearFocus();
        EXPECT_NO_THROW(card->btEnregDet->click()) << one.kind;
        EXPECT_EQ(value(QStringLiteral("select char_length(COMMENT_INDIV) from GEN_INDIV where NUM_INDIV = ? and "
                                       "SEQ_INDIV = 0"),
                        {one.number})
                      .toInt(),
                  255)
            << one.kind;
    }
}

TEST_F(ContactCardTest, ANewIndividualIsAManUntilTheUserSaysOtherwise)
{
    // An empty choice stands for a user who leaves the default alone. The second case makes sure
    // that the default does not overwrite a choice already made.
    const struct {
        const char* chosen;
        const char* stored;
    } cases[] = {{"", "M"}, {"F", "F"}};
    for (const auto& one : cases) {
        TFAM009C* card = open(-1, 0);
        // The default has to show as soon as the card opens, before anything is typed or saved.
        EXPECT_EQ(card->rgSexe->value(), QStringLiteral("M")) << one.chosen;
        setText(card->edNom, QStringLiteral("NOUVEAU"));
        if (*one.chosen)
            card->QDetail->fieldByName(QStringLiteral("SEXE_INDIV"))->setValue(QString::fromLatin1(one.chosen));
        card->btEnregDet->click();
        EXPECT_EQ(value(QStringLiteral("select SEXE_INDIV from GEN_INDIV where NUM_INDIV = ? and SEQ_INDIV = 0"),
                        {card->numIndiv()})
                      .toString(),
                  QString::fromLatin1(one.stored))
            << one.chosen;
        card->closeWindow();
    }
}

TEST_F(ContactCardTest, ThePostalCodeBoxesShowTheirWholeHint)
{
    // The third case goes back to contact 1 for its addresses page, which has a postal code box of
    // its own.
    const struct {
        int number;
        int kind;
        QWidget* TFAM009C::*page;
        const char* box;
    } cases[] = {{1, 0, &TFAM009C::tsIndiv, "edCodPos"},
                 {2, 1, &TFAM009C::tsSoc, "edCodPosSoc"},
                 {1, 0, &TFAM009C::tsAdresses, "edCOD_POS_ADR"}};
    for (const auto& one : cases) {
        TFAM009C* card = open(one.number, one.kind);
        // A modest size, since a cramped layout is where the boxes would be squeezed.
        card->resize(820, 640);
        card->pgIndiv->setCurrentWidget(card->*one.page);
        // The page just brought forward gets its layout during event handling, so measuring before
        // this could read an old width.
        QCoreApplication::processEvents();
        auto* box = (card->*one.page)->findChild<QLineEdit*>(QLatin1String(one.box));
        ASSERT_NE(box, nullptr) << one.box;
        // Without this check an empty hint would be about as wide as nothing and the width test
        // would pass for no reason.
        ASSERT_FALSE(box->placeholderText().isEmpty()) << one.box;
        // The frame and the line's own margins take a few pixels on each side.
        EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(box->placeholderText()) + 8) << one.box;
    }
}

TEST_F(ContactCardTest, OkSavesAndClosesTheCard)
{
    TFAM009C* card = open(1, 0);
    setText(card->edNom, QStringLiteral("MARTINET"));
    // A QPointer turns null when its object is deleted, so the card can be asked about afterwards
    // even if it no longer exists.
    QPointer<TFAM009C> watched(card);
    card->btOk->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull() || !watched->isVisible());
    EXPECT_EQ(value(QStringLiteral("select NOM_INDIV from GEN_INDIV where NUM_INDIV = 1 and SEQ_INDIV = 0")).toString(),
              QStringLiteral("MARTINET"));
    // Closing must also give back the lock, whose identifier is the name of the card's window.
    EXPECT_EQ(value(QStringLiteral("select count(*) from APP_VERROU where ID_VER = 'AM009C1'")).toInt(), 0);
}

TEST_F(ContactCardTest, TitlesGiveTheSex)
{
    TFAM009C* card = open(1, 0);
    // The contact starts as M and the titles give F, M, F, so each step has to change the field. A
    // title that did nothing would be noticed at once.
    for (const auto& [title, sex] : {std::pair{106003, "F"}, {106001, "M"}, {106002, "F"}}) {
        // The list shows labels, so the title's number is first turned into its label through the
        // reference table.
        const int index = card->lkTitre->findText(
            value(QStringLiteral("select LIBELLE_REF_SP from REF_SP where NUM_REF_SP = ?"), {title}).toString());
        ASSERT_GE(index, 0);
        card->lkTitre->setCurrentIndex(index);
        // Qt does not emit activated when the index is set by code, only when a user chooses an
        // entry, so the signal is sent by hand to set off the card's reaction.
        emit card->lkTitre->activated(index);
        EXPECT_EQ(card->QDetail->fieldByName(QStringLiteral("SEXE_INDIV"))->asString(), QLatin1String(sex)) << title;
    }
}

TEST_F(ContactCardTest, TheValidationStateSetBesideTheCardSurvivesItsSave)
{
    // The card loads the value 1, then the row is set to 0 while the card holds an unsaved name. A
    // save that wrote back every column it had loaded would bring the 1 back. The expected result
    // is the new name together with the 0.
    exec(QStringLiteral("update GEN_INDIV set A_VALID_INDIV = 1 where NUM_INDIV = 1"));
    TFAM009C* card = open(1, 0);
    setText(card->edNom, QStringLiteral("MARTINEZ"));
    exec(QStringLiteral("update GEN_INDIV set A_VALID_INDIV = 0 where NUM_INDIV = 1"));
    card->btEnregDet->click();
    EXPECT_EQ(value(QStringLiteral("select NOM_INDIV || '|' || A_VALID_INDIV from GEN_INDIV "
                                   "where NUM_INDIV = 1 and SEQ_INDIV = 0"))
                  .toString(),
              QStringLiteral("MARTINEZ|0"));
}

TEST_F(ContactCardTest, AContactLockedElsewhereOpensReadOnlyWithItsHolder)
{
    // The other workstation needs a connection of its own, as the lock must be seen across
    // connections and not just inside one.
    std::unique_ptr<db::Database> other = database.connect();
    TStandInMainWindow otherWorkstation;
    otherWorkstation.setLockDatabase(other.get(), 2);
    // Lock returns an empty text when it succeeds and a non-empty one when the lock is held by
    // someone else.
    ASSERT_TRUE(otherWorkstation.Lock(QStringLiteral("AM009C1"), QString(), false).isEmpty());

    TFAM009C* card = open(1, 0);
    ASSERT_FALSE(environment.messages.shown.isEmpty());
    // The message names the user behind workstation number 2, so the reader knows whom to ask.
    EXPECT_TRUE(environment.messages.shown.first().text.contains(QStringLiteral("Anne DUPONT")));
    EXPECT_FALSE(card->btEnregDet->isEnabled());
    EXPECT_FALSE(card->btOk->isEnabled());
    // Grey buttons are not enough. With no update object the dataset has nothing to write its
    // changes with either.
    EXPECT_EQ(card->QDetail->updateObject(), nullptr);
    card->closeWindow();
    otherWorkstation.UnLock(QStringLiteral("AM009C1"), QString());
}

TEST_F(ContactCardTest, ANewContactOnceSavedIsLockedAgainstOtherWorkstationsUntilItsCardCloses)
{
    std::unique_ptr<db::Database> other = database.connect();
    TStandInMainWindow otherWorkstation;
    otherWorkstation.setLockDatabase(other.get(), 2);
    // A contact gets its number on its first save, so there is nothing to lock before that. Both
    // ways of reaching a first save must take the lock.
    const struct {
        const char* how;
        std::function<void(TFAM009C*)> save;
    } cases[] = {
        {"Enregistrer", [](TFAM009C* card) { card->btEnregDet->click(); }},
        {"page change", [](TFAM009C* card) { card->pgIndiv->setCurrentWidget(card->tsAdresses); }},
    };
    for (const auto& one : cases) {
        TFAM009C* card = open(-1, 0);
        setText(card->edNom, QStringLiteral("NOUVEAU"));
        one.save(card);
        ASSERT_EQ(card->FEditMode, ruEdit) << one.how;
        // The lock's name is built from the number the save has just drawn, for example AM009C100.
        const QString lock = QStringLiteral("AM009C") + QString::number(card->numIndiv());
        EXPECT_FALSE(otherWorkstation.Lock(lock, QString(), false).isEmpty()) << one.how;
        // The card must not mistake the lock it has just taken for somebody else's and turn
        // read-only.
        EXPECT_TRUE(card->btEnregDet->isEnabled()) << one.how;
        card->closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The lock is free again once the card is closed and deleted. Taking it is how that is
        // proved, so the next line gives it back.
        EXPECT_TRUE(otherWorkstation.Lock(lock, QString(), false).isEmpty()) << one.how;
        otherWorkstation.UnLock(lock, QString());
    }
}

TEST_F(ContactCardTest, RightsOnContactsMakeTheCardReadOnlyOrEmpty)
{
    environment.services.allowAll = false;
    // FIC_INDIV/1 by itself allows viewing. Saving also needs FIC_INDIV/2, which the validation
    // test grants.
    environment.services.rights = {QStringLiteral("FIC_INDIV/1")};
    TFAM009C* readOnly = open(1, 0);
    EXPECT_FALSE(readOnly->btEnregDet->isEnabled());
    EXPECT_EQ(readOnly->lbInfoPanBot->text(), TFMainDetData::noModifyRightText());
    // Read-only still means loaded and visible, which is the difference from the card below.
    EXPECT_TRUE(readOnly->QDetail->active());
    EXPECT_TRUE(readOnly->panForm->isVisibleTo(readOnly));

    environment.services.rights.clear();
    TFAM009C* hidden = open(2, 1);
    EXPECT_FALSE(hidden->panForm->isVisibleTo(hidden));
    // With no right at all the data must not even be read. Hiding the form over an open dataset
    // would not be enough.
    EXPECT_FALSE(hidden->QDetail->active());
    EXPECT_EQ(hidden->lbInfoPanBot->text(), TFMainDetData::noViewRightText());
}

TEST_F(ContactCardTest, TheAgeIsShownFromTheBirthDate)
{
    exec(QStringLiteral("update GEN_INDIV set DAT_NAISS_INDIV = '1990-01-15' where NUM_INDIV = 1"));
    TFAM009C* card = open(1, 0);
    // The date is pinned so that the expected age does not change as time passes. It is set after
    // the card has opened, so the refresh below is needed to work the age out again.
    card->today = [] { return QDate(2024, 6, 20); };
    card->QDetail->refresh();
    EXPECT_EQ(card->edAge->text(), QStringLiteral("34 ans, 5mois"));
}

TEST_F(ContactCardTest, TheMailAndWebButtonsHandOnOnlySafeAddresses)
{
    // The address contains what a mail link would read as a request to attach a file, and the site
    // has no scheme.
    exec(QStringLiteral("update GEN_INDIV set MAIL_INDIV = 'a@b.fr?attach=/etc/passwd', "
                        "SITE_WEB_INDIV = 'www.exemple.fr' where NUM_INDIV = 1"));
    TFAM009C* card = open(1, 0);
    QList<QUrl> mails;
    QStringList pages;
    // Both outlets are replaced by recorders, so nothing is opened on the machine running the
    // test. Returning true reports the address as opened.
    card->openUrl = [&mails](const QUrl& url) {
        mails << url;
        return true;
    };
    card->openWebPage = [&pages](const QString& address) { pages << address; };
    card->indiv.btRunMail->click();
    card->indiv.btRunWeb->click();
    ASSERT_EQ(mails.size(), 1);
    // The whole text has to stay in the path. Were the part after the question mark taken as a
    // query, a mail program could act on it as an attachment.
    EXPECT_EQ(mails.first().path(), QStringLiteral("a@b.fr?attach=/etc/passwd"));
    EXPECT_FALSE(mails.first().hasQuery());
    EXPECT_EQ(pages, QStringList{QStringLiteral("http://www.exemple.fr")});
}

TEST_F(ContactCardTest, PicturesOfTheThreeKinds)
{
    // Fills in a few more boxes so that the individual's picture shows a card in use.
    exec(QStringLiteral("update GEN_INDIV set PNOM_INDIV = 'Anne', NUM_TITRE_INDIV = 106002, RUE_INDIV = "
                        "'12 rue de Siam', COD_POS_INDIV = '29200', MAIL_INDIV = 'anne.martin@exemple.fr' "
                        "where NUM_INDIV = 1"));
    for (const auto& [number, kind, file] : {std::tuple{1, 0, "contact-card-individual.png"},
                                             {2, 1, "contact-card-company.png"},
                                             {3, 2, "contact-card-group.png"}}) {
        TFAM009C* card = open(number, kind);
        card->resize(900, 700);
        QCoreApplication::processEvents();
        // The pictures land beside the test program for people to look at. The test checks that
        // they can be written, not what they show.
        const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(file));
        EXPECT_TRUE(card->grab().save(path)) << path.toStdString();
    }
}

TEST_F(ContactCardTest, TheColourChosenInOneBoxIsTheContactsInAll)
{
    TFAM009C* card = open(1, 0);
    const int red = card->edColor->findText(QStringLiteral("Rouge"));
    // Strictly above 0, as entry 0 is the one that clears the colour, used at the end of the test.
    ASSERT_GT(red, 0);
    card->edColor->setCurrentIndex(red);
    emit card->edColor->activated(red);
    // Red sits in the lowest byte here, so the stored value is 0x0000FF and not the 0xFF0000 of
    // the usual web order.
    EXPECT_EQ(card->QDetail->fieldByName(QStringLiteral("COD_COLOR_INDIV"))->asInteger(), 0x0000FF);
    // The company page has its own box on the same field and must follow, even though nobody
    // touched it.
    EXPECT_EQ(card->edColorSoc->currentText(), QStringLiteral("Rouge"));
    card->btEnregDet->click();
    EXPECT_EQ(
        value(QStringLiteral("select COD_COLOR_INDIV from GEN_INDIV where NUM_INDIV = 1 and SEQ_INDIV = 0")).toInt(),
        0x0000FF);
    // The save must leave the colour showing in the box, and not just in the table.
    EXPECT_EQ(card->edColor->currentText(), QStringLiteral("Rouge"));

    card->edColor->setCurrentIndex(0);
    emit card->edColor->activated(0);
    // No colour is stored as null. A zero would be a colour value like another, namely black.
    EXPECT_TRUE(card->QDetail->fieldByName(QStringLiteral("COD_COLOR_INDIV"))->isNull());
}

TEST_F(ContactCardTest, TheCommuneGivesItsIntercommunalitiesAndTheActivityCodeItsLabel)
{
    exec(QStringLiteral("insert into REF_COMMUNE (NUM_INSEE_COM, LIBELLE_COM) values ('29019', 'BREST')"));
    exec(QStringLiteral("insert into REF_COMMUNE (NUM_INSEE_COM, LIBELLE_COM) values ('29232', 'QUIMPER')"));
    exec(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values (260001, 260, "
                        "'Métropole')"));
    exec(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values (260002, 260, "
                        "'Pays')"));
    // The Pays is inserted and numbered before the Métropole, while the list expected below starts
    // with the Métropole. Reading the rows in the order they were entered would fail.
    exec(QStringLiteral("insert into REF_COM_INTER (NUM_ICOM, NUM_TYPE_ICOM, LIBELLE_ICOM) values (1, 260002, "
                        "'Pays de Brest')"));
    exec(QStringLiteral("insert into REF_COM_INTER (NUM_ICOM, NUM_TYPE_ICOM, LIBELLE_ICOM) values (2, 260001, "
                        "'Brest métropole')"));
    exec(QStringLiteral("insert into REF_COM_INTER (NUM_ICOM, NUM_TYPE_ICOM, LIBELLE_ICOM) values (3, 260001, "
                        "'Quimper Bretagne Occidentale')"));
    exec(QStringLiteral("insert into LIA_COM_INTER (NUM_INSEE_COM_LIA, NUM_ICOM_LIA) values ('29019', 1)"));
    exec(QStringLiteral("insert into LIA_COM_INTER (NUM_INSEE_COM_LIA, NUM_ICOM_LIA) values ('29019', 2)"));
    // This grouping belongs to the other commune and must stay out of the list.
    exec(QStringLiteral("insert into LIA_COM_INTER (NUM_INSEE_COM_LIA, NUM_ICOM_LIA) values ('29232', 3)"));
    // The company sits in 29019 but its birth commune is 29232, so a mix-up between the two
    // columns would show in the results.
    exec(QStringLiteral("update GEN_INDIV set NUM_INSEE_COMMUNE_INDIV = '29019', APE_INDIV = '0141Z', "
                        "NUM_INSEE_COM_NAISS_INDIV = '29232' where NUM_INDIV = 2"));
    TFAM009C* card = open(2, 1);
    QStringList shown;
    for (card->QInter->first(); !card->QInter->eof(); card->QInter->next())
        shown << card->QInter->fieldByName(QStringLiteral("LIBELLE_TYPE_ICOM"))->asString() + u'/'
                + card->QInter->fieldByName(QStringLiteral("LIBELLE_ICOM"))->asString();
    EXPECT_EQ(shown, QStringList({QStringLiteral("Métropole/Brest métropole"), QStringLiteral("Pays/Pays de Brest")}));
    EXPECT_EQ(card->edApe->toolTip(), QStringLiteral("Élevage de vaches laitières"));
    // The communes are read once their page is reached, and stay through a save.
    EXPECT_FALSE(card->QCommuneAll->active());
    card->pgIndiv->setCurrentWidget(card->tsDetail);
    EXPECT_EQ(card->lkCommuneNaiss->currentText(), QStringLiteral("QUIMPER (29232)"));
    card->btEnregDet->click();
    // The dataset must still be open after the save. Closing it would leave the box with a code
    // and no name to show for it.
    EXPECT_TRUE(card->QCommuneAll->active());
    EXPECT_EQ(card->lkCommuneNaiss->currentText(), QStringLiteral("QUIMPER (29232)"));
}

TEST_F(ContactCardTest, CopySequencesAreNeverDrawnTwiceNorBelowAnExistingCopy)
{
    // With a copy at 50 already there, every number drawn has to be above it.
    addContact(1, 50, 0, QStringLiteral("MARTIN"));
    // Two connections with two open transactions play two users pressing the button at the same
    // time.
    std::unique_ptr<db::Database> first = database.connect();
    std::unique_ptr<db::Database> second = database.connect();
    db::Transaction firstWork(first.get());
    db::Transaction secondWork(second.get());
    // Draws one number inside the caller's transaction and leaves that transaction open.
    auto draw = [](db::Database* on, db::Transaction* in) {
        db::Statement sequence(on, in);
        sequence.prepare(QStringLiteral("execute procedure P_INC_NUM_SEQ"));
        sequence.execute();
        return sequence.value(QStringLiteral("NUM_EXPORT")).toInt();
    };
    // Both users draw before either commits.
    const int a = draw(first.get(), &firstWork);
    // The second user cannot see the first one's uncommitted work. A number worked out as the
    // highest in the table plus one would come out as 51 for both.
    const int b = draw(second.get(), &secondWork);
    // No copy was inserted after the first draw either, so this also catches a number that would
    // repeat within one transaction.
    const int c = draw(first.get(), &firstWork);
    EXPECT_GT(a, 50);
    EXPECT_GT(b, 50);
    // A set drops duplicates, so a size of 3 means that all three numbers differ.
    EXPECT_EQ(QSet<int>({a, b, c}).size(), 3);
    firstWork.rollback();
    secondWork.rollback();
}

// A frame for each of the pages other units fill, recording what the card asks.
class RecordingFrame : public QWidget,
                       public TContactFollowUpsFrame,
                       public TContactDocumentsFrame,
                       public TContactLinksFrame,
                       public TContactChangeLogFrame {
public:
    void SetSuivi(int mNumIndiv) override { calls << QStringLiteral("SetSuivi %1").arg(mNumIndiv); }
    // Whatever its name suggests, the answer says whether the frame has a page to show, and the
    // card keeps the follow-ups tab out of sight when it is false.
    bool HideMenus() override { return shown; }
    // Just the last folder of the path is recorded, so the expected text does not depend on where
    // the resources are kept.
    void InitDocPanel(const QString& mFolder, const QString& mOwnerField, int mNumber, db::Transaction&) override
    {
        calls << QStringLiteral("InitDocPanel %1 %2 %3").arg(QDir(mFolder).dirName(), mOwnerField).arg(mNumber);
    }
    void applyKind(int mKind) override { calls << QStringLiteral("applyKind %1").arg(mKind); }
    void GetTreeIndiv(int mNumIndiv, int mSeqIndiv) override
    {
        calls << QStringLiteral("GetTreeIndiv %1 %2").arg(mNumIndiv).arg(mSeqIndiv);
    }
    void openMembers(int mKind) override { calls << QStringLiteral("openMembers %1").arg(mKind); }
    void postAndApply() override { calls << QStringLiteral("postAndApply"); }
    void SetLog(int mNumIndiv, int mSeqIndiv) override
    {
        calls << QStringLiteral("SetLog %1 %2").arg(mNumIndiv).arg(mSeqIndiv);
    }
    // Calls are kept in order as text with their arguments, so one comparison checks which were
    // made, with what, and in which sequence.
    QStringList calls;
    bool shown = true;
};

TEST_F(ContactCardTest, ReachingAPageHandsTheContactToItsFrame)
{
    TFAM009C* card = open(2, 1);
    auto* links = new RecordingFrame;
    auto* log = new RecordingFrame;
    // The same class stands in for both frames. The records show that each one receives just the
    // calls meant for the place it was added to.
    card->addPageFrame(card->tsLiens, links);
    card->addPageFrame(card->panLog, log);
    QList<QWidget*> arrived;
    QObject::connect(card, &TFAM009C::pageArrived, [&arrived](QWidget* page) { arrived << page; });
    for (QWidget* page : {card->tsLiens, card->TSDoc, card->tsSoc})
        card->pgIndiv->setCurrentWidget(page);
    card->pgIndiv->setCurrentWidget(card->tsDetail);
    // The change log sits on a page of the inner pager, so reaching it takes two moves, and each
    // one is reported as an arrival.
    card->pgProp->setCurrentWidget(card->tsMaintenance);
    // The tree is loaded for contact 2, sequence 0, before the members are opened for kind 1.
    EXPECT_EQ(links->calls.join(u','), QStringLiteral("GetTreeIndiv 2 0,openMembers 1"));
    EXPECT_EQ(log->calls.join(u','), QStringLiteral("SetLog 2 0"));
    EXPECT_EQ(arrived, QList<QWidget*>({card->tsLiens, card->TSDoc, card->tsSoc, card->tsDetail, card->tsMaintenance}));

    // "Enregistrer" posts the links, keeps the page and reloads what it shows.
    links->calls.clear();
    log->calls.clear();
    card->btEnregDet->click();
    // The links are posted although their page is not in front, as edits may be waiting there.
    // Their tree is not loaded again, since GetTreeIndiv is missing from the record.
    EXPECT_EQ(links->calls.join(u','), QStringLiteral("postAndApply,applyKind 1"));
    // The log is on screen during the save, so it is read again to take in what the save has
    // added.
    EXPECT_EQ(log->calls.join(u','), QStringLiteral("SetLog 2 0"));
    EXPECT_EQ(card->pgIndiv->currentWidget(), card->tsDetail);
    EXPECT_EQ(card->pgProp->currentWidget(), card->tsMaintenance);
}

TEST_F(ContactCardTest, TheDocumentsPageListsTheContactsDocumentsNewestFirst)
{
    QTemporaryDir resources;
    // This setting belongs to the whole process and the fixture does not reset it, hence the
    // clearing at the end of the test.
    Session::current().resourcesFolder = resources.path() + u'/';
    // Documents 501 and 502 belong to contact 2 and 503 to contact 1. The higher number has the
    // later day, 5 against 3, so 502 must come first and 503 must not appear.
    for (const auto& [number, owner, day] : {std::tuple{501, 2, 3}, {502, 2, 5}, {503, 1, 4}})
        exec(QStringLiteral("insert into GEN_SUIVI_DOC (NUM_DOC, NUM_INDIV_DOC, SEQ_INDIV_DOC, LIBELLE_DOC, DATE_DOC) "
                            "values (?, ?, 0, ?, ?)"),
             {number, owner, QStringLiteral("doc%1.pdf").arg(number), QDateTime(QDate(2026, 3, day), QTime(9, 0))});
    TFAM009C* card = open(2, 1);
    card->pgIndiv->setCurrentWidget(card->TSDoc);
    // No frame is added by the test here: the card has to supply the real one by itself.
    auto* files = card->TSDoc->findChild<TfrmFiles*>();
    ASSERT_NE(files, nullptr);
    ASSERT_TRUE(files->QDoc->active());
    QStringList names;
    for (files->QDoc->first(); !files->QDoc->eof(); files->QDoc->next())
        names << files->QDoc->fieldByName(QStringLiteral("LIBELLE_DOC"))->asString();
    EXPECT_EQ(names, QStringList({"doc502.pdf", "doc501.pdf"}));
    // The folder under Files is named after the kind, 1 for a company.
    EXPECT_EQ(files->mFilePath, resources.path() + QStringLiteral("/Files/1/"));
    Session::current().resourcesFolder.clear();
}

TEST_F(ContactCardTest, FollowUpsAndDocumentsFramesGetTheContactAndItsKindFolder)
{
    TFAM009C* card = open(3, 2);
    auto* followUps = new RecordingFrame;
    auto* documents = new RecordingFrame;
    card->addPageFrame(card->tsSuivi, followUps);
    card->addPageFrame(card->TSDoc, documents);
    card->pgIndiv->setCurrentWidget(card->tsSuivi);
    card->pgIndiv->setCurrentWidget(card->TSDoc);
    EXPECT_EQ(followUps->calls, QStringList({"SetSuivi 3"}));
    // The leading 2 is the folder for groups and the closing 3 is the contact's number.
    EXPECT_EQ(documents->calls, QStringList({"InitDocPanel 2 NUM_INDIV_DOC 3"}));
}

TEST_F(ContactCardTest, TheFollowUpsTabShowsOnlyWithAFrameShowingAPage)
{
    // Three situations: no frame, a frame with nothing to show, and a frame with a page. Only the
    // last one may bring the tab out.
    for (const auto& [withFrame, shown, visible] :
         {std::tuple{false, false, false}, {true, false, false}, {true, true, true}}) {
        // The card is built straight from the registry, because the frame has to be in place
        // before the card receives its data and is shown. Opening it through the main window would
        // leave no room for that.
        auto* card = qobject_cast<TFAM009C*>(TClassRegistry::instance().Create(QStringLiteral("TFAM009C"), nullptr));
        std::unique_ptr<TFAM009C> owned(card);
        if (withFrame) {
            auto* frame = new RecordingFrame;
            frame->shown = shown;
            card->addPageFrame(card->tsSuivi, frame);
        }
        card->SetParam(QStringLiteral("AM009C1"), QStringLiteral("AM009-C:MARTIN"), 3, false, true);
        // Live contact 1 is given by number and sequence, along with the two key columns they are
        // looked up in.
        card->SetData(ruEdit, QStringLiteral("1"), 0, QStringLiteral("NUM_INDIV"), nullptr, 0,
                      QStringLiteral("SEQ_INDIV"));
        card->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(card->pgIndiv->isTabVisible(card->pgIndiv->indexOf(card->tsSuivi)), visible) << withFrame << shown;
        card->closeWindow();
        // Closing has already handed the card over to deferred deletion, which runs on the next
        // line. If the pointer kept it, the card would be deleted twice.
        owned.release();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ContactCardTest, SuivisHoldsTheContactsDossiersAndDeskWhenTheirModulesRun)
{
    // One dossier for contact 3, with a reference that is easy to recognise in the tree.
    exec(QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, NUM_ACT_SUIV, "
                        "NUM_INDIV_SUIV, NUM_ADM_SUIV) values (9100, current_date, 1, 900001, 3, 'D-9100')"));
    // Named before the card opens, since the tab is expected to be visible straight away.
    environment.services.modules = {QStringLiteral("ID_SUIVIS")};
    TFAM009C* card = open(3, 2);
    ASSERT_TRUE(card->pgIndiv->isTabVisible(card->pgIndiv->indexOf(card->tsSuivi)));
    auto* followUps = card->tsSuivi->findChild<TFrmSuivi*>();
    ASSERT_NE(followUps, nullptr);
    card->pgIndiv->setCurrentWidget(card->tsSuivi);
    ASSERT_EQ(followUps->lstSuivi->topLevelItemCount(), 1);
    // Dossiers are listed one level down, so the reference is read from the first child of the
    // single top-level entry.
    EXPECT_EQ(followUps->lstSuivi->topLevelItem(0)->child(0)->text(TFrmSuivi::Admin), QStringLiteral("D-9100"));
    // With ID_SUIVIS as the one module named here, the desk tab stays hidden.
    EXPECT_FALSE(followUps->pgCTRL->isTabVisible(followUps->pgCTRL->indexOf(followUps->tsBureau)));
}

TEST_F(ContactCardTest, DroppingTheLegalFormsDownOffersValuesAddedMeanwhile)
{
    TFAM009C* card = open(2, 1);
    // The count is taken before the insert, so the last checks can ask for exactly one more entry.
    // A list filled twice over would fail.
    const int before = card->lkFormJur->count();
    exec(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, ORDER_REF_SP) "
                        "values (201099, 201, 'SCOP', 99)"));
    // The new form is not known yet. Dropping the list down is what reads the values again.
    EXPECT_EQ(card->lkFormJur->findText(QStringLiteral("SCOP")), -1);
    card->lkFormJur->showPopup();
    card->lkFormJur->hidePopup();
    EXPECT_EQ(card->lkFormJur->count(), before + 1);
    EXPECT_GE(card->lkFormJur->findText(QStringLiteral("SCOP")), 0);
}

// One birth date, the day it is looked at, and the text expected. An empty text means that no age
// is shown.
struct AgeCase {
    QDate birth;
    QDate now;
    const char* text;
};

TEST(ContactCardRules, AgeInYearsAndWholeMonths)
{
    // A month counts once its day is reached: from 15 January, 15 June gives 5 months and 14 June
    // gives 4. Born on the 31st, a child is one month old on 29 February 2000, the last day of
    // that month, but not on the 28th. A missing birth date, or one later than today, gives no
    // text.
    const AgeCase cases[] = {
        {QDate(1990, 1, 15), QDate(2024, 6, 20), "34 ans, 5mois"},
        {QDate(1990, 1, 15), QDate(2024, 6, 15), "34 ans, 5mois"},
        {QDate(1990, 1, 15), QDate(2024, 6, 14), "34 ans, 4mois"},
        {QDate(1990, 6, 15), QDate(2024, 6, 14), "33 ans, 11mois"},
        {QDate(2000, 1, 31), QDate(2000, 2, 29), "0 ans, 1mois"},
        {QDate(2000, 1, 31), QDate(2000, 2, 28), "0 ans, 0mois"},
        {QDate(2024, 6, 20), QDate(2024, 6, 20), "0 ans, 0mois"},
        {QDate(), QDate(2024, 6, 20), ""},
        {QDate(2024, 6, 21), QDate(2024, 6, 20), ""},
        {QDate(2025, 1, 15), QDate(2024, 6, 20), ""},
    };
    for (const AgeCase& c : cases)
        EXPECT_EQ(TContactCardRules::ageText(c.birth, c.now), QString::fromUtf8(c.text))
            << c.birth.toString().toStdString();
}

TEST(ContactCardRules, TheMailAddressIsTheWholeTextAndNeverTwoLines)
{
    const std::optional<QUrl> url = TContactCardRules::mailUrl(QStringLiteral("a@b.fr?attach=/etc/passwd"));
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url->path(), QStringLiteral("a@b.fr?attach=/etc/passwd"));
    EXPECT_FALSE(url->hasQuery());
    EXPECT_FALSE(url->hasFragment());
    // An ampersand separates fields in a mail link, so it too must stay part of the address.
    EXPECT_EQ(TContactCardRules::mailUrl(QStringLiteral("x@y.fr&cc=z@w.fr"))->path(),
              QStringLiteral("x@y.fr&cc=z@w.fr"));
    // A line break could start a new mail header, here a Bcc, so such a text gives no address at
    // all. A lone line feed is refused in the same way, and so is a text of blanks.
    EXPECT_FALSE(TContactCardRules::mailUrl(QStringLiteral("a@b.fr\r\nBcc: c@d.fr")).has_value());
    EXPECT_FALSE(TContactCardRules::mailUrl(QStringLiteral("a@b.fr\nx")).has_value());
    EXPECT_FALSE(TContactCardRules::mailUrl(QStringLiteral("  ")).has_value());
}

TEST(ContactCardRules, OnlyWebAddressesAreOpened)
{
    const std::pair<const char*, const char*> cases[] = {
        {"https://www.exemple.fr/page", "https://www.exemple.fr/page"},
        {"HTTP://exemple.fr", "HTTP://exemple.fr"},
        {"www.exemple.fr", "http://www.exemple.fr"},
        {"intranet:8080/accueil", "http://intranet:8080/accueil"},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"ftp://exemple.fr", nullptr},
        {"mailto:a@b.fr", nullptr},
        {"", nullptr},
        {"http://", nullptr},
    };
    for (const auto& [text, expected] : cases) {
        const std::optional<QString> address = TContactCardRules::webAddress(QString::fromLatin1(text));
        if (expected)
            EXPECT_EQ(address.value_or(QString()), QString::fromLatin1(expected)) << text;
        else
            EXPECT_FALSE(address.has_value()) << text;
    }
}

TEST(ContactCardRules, SexOfTitlesAndSiteCode)
{
    EXPECT_EQ(TContactCardRules::sexOfTitle(106001), QStringLiteral("M"));
    EXPECT_EQ(TContactCardRules::sexOfTitle(106002), QStringLiteral("F"));
    EXPECT_EQ(TContactCardRules::sexOfTitle(106003), QStringLiteral("F"));
    // A title that settles no sex gives an empty text.
    EXPECT_TRUE(TContactCardRules::sexOfTitle(106004).isEmpty());
    // The department is padded to three digits behind the letter A.
    EXPECT_EQ(TContactCardRules::siteCode(QStringLiteral("29")), QStringLiteral("A029"));
}

} // namespace

TEST_F(ContactCardTest, ASecondaryAddressBeingEditedSurvivesLeavingItsPageAndComingBack)
{
    // One saved address, so the street typed below is a change to an existing row and the final
    // check can tell the two apart.
    exec(QStringLiteral("insert into GEN_INDIV_ADRESSE (NUM_CAT_ADR, NUM_INDIV_ADR, SEQ_INDIV_ADR, NUM_ET_RUE_ADR) "
                        "values (108001, 1, 0, '1 rue Haute')"));
    TFAM009C* card = open(1, 0);
    card->pgIndiv->setCurrentWidget(card->tsAdresses);
    auto* street = card->findChild<ui::DBEdit*>(QStringLiteral("edNUM_ET_RUE_ADR"));
    ASSERT_NE(street, nullptr);
    setText(street, QStringLiteral("2 rue Basse"));
    // The new street is not saved by a button before these moves. Reading the addresses again on
    // each return would bring back 1 rue Haute, so the text is checked after every trip.
    for (QWidget* page : {card->tsLiens, card->tsDetail, card->tsHisto}) {
        card->pgIndiv->setCurrentWidget(page);
        card->pgIndiv->setCurrentWidget(card->tsAdresses);
        EXPECT_EQ(street->text(), QStringLiteral("2 rue Basse")) << page->objectName().toStdString();
    }
    // OK on the card has to write the address row as well, though that row lives in another table
    // than the contact's.
    card->btOk->click();
    EXPECT_EQ(value(QStringLiteral("select NUM_ET_RUE_ADR from GEN_INDIV_ADRESSE where NUM_INDIV_ADR = 1")).toString(),
              QStringLiteral("2 rue Basse"));
}

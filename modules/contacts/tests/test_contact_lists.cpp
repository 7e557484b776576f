// The contacts list and the archives on a real database: the status tabs,
// the searches they and the filters run, the delete of the live record only,
// the cards they open, the rights, and the follow-up type selector.

#include "modules/contacts/UAM009A.h"
#include "modules/contacts/UAM019A.h"
#include "modules/contacts/UFrmToolIndiv.h"

#include "FormTestSupport.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UStandInMainWindow.h"
#include "db/testing/committed_statement.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/menu_images.h"
#include "shell/UDatabaseErrorMessage.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// One request to open a contact card, its fields in the order of the CreateUAM009C parameters
// because the recorder fills it by position. Swapping two of the int fields would still compile
// and put the values in the wrong place.
struct OpenedCard {
    int number;
    int kind;
    TFMainLstData* parent;
    QString caption;
    int sequence;
};

// Main window that turns a card request into an entry in cards, so a test can check what a list
// asked for without building a card window.
class CardRecordingWindow : public TStandInMainWindow {
public:
    TFMainMDI* CreateUAM009C(int mNumIndiv, int mTypIndiv, TFMainLstData* mParentForm, const QString& mCaption,
                             int mSEQ_INDIV) override
    {
        cards.append({mNumIndiv, mTypIndiv, mParentForm, mCaption, mSEQ_INDIV});
        // No window is made, so the caller gets null. One test makes three requests in a row,
        // which means the list has to carry on after a null answer.
        return nullptr;
    }
    QList<OpenedCard> cards;
};

// Seven rows stand ready for each test: contacts 1, 2 and 3 live, 4 and 5 archived, and two more
// rows of number 1 under other sequences. Statuses, follow-up types and dossiers are added by the
// tests that need them, before they open a window. Windows are opened through the factory by class
// name, then the tests work on their public controls and read the rows back from QData or straight
// from the database.
class ContactListsTest : public ::testing::Test {
protected:
    ContactListsTest()
    {
        // The factory gets nothing but a class name from open(), so both windows have to be
        // registered before the first test opens one.
        TClassRegistry::instance().RegisterWidgetClass<TFAM009A>(QStringLiteral("TFAM009A"));
        TClassRegistry::instance().RegisterWidgetClass<TFAM019A>(QStringLiteral("TFAM019A"));
        environment.services.allowAll = true;
        environment.main->hide();
        main.show();
        // The lists reach the card opener through this pointer, so the recorder must be in place
        // before a list is opened. The destructor puts the environment's own window back.
        TFormEnvironment::current().mainWindow = &main;
        // After the number come sequence, kind, name, status, archived and waiting. MARTIN and
        // MARCEAU share their first three letters but not their status, so a search for MAR finds
        // two contacts and the same search under status 602001 finds one. Contact 2 is the one row
        // waiting for validation.
        addContact(1, 0, 0, QStringLiteral("MARTIN"), 602001, 0, 0);
        addContact(2, 0, 1, QStringLiteral("MARCEAU"), 602002, 0, 1);
        addContact(3, 0, 0, QStringLiteral("LE GALL"), 602001, 0, 0);
        addContact(4, 0, 2, QStringLiteral("Groupe bio"), 602002, 1, 0);
        addContact(5, 0, 1, QStringLiteral("EARL"), 602001, 1, 0);
        // These two rows share number 1 with the live record and differ from it by sequence, 3 and
        // 7 against 0. They are the history copies that a delete has to leave alone.
        addContact(1, 3, 0, QStringLiteral("MARTIN"), 602001, 0, 0);
        addContact(1, 7, 0, QStringLiteral("MARTIN"), 602001, 0, 0);
    }
    ~ContactListsTest() override
    {
        // Closing can leave the windows waiting for a deferred delete, so those events are sent by
        // hand here. It has to happen in the destructor body, while the connection and the main
        // window the lists use are still alive; the members go right after it.
        TFormFactory::instance().CloseAllMDIForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The recorder is a member and is destroyed next, so leaving its address in the shared
        // environment would leave a dangling pointer there.
        TFormEnvironment::current().mainWindow = environment.main.get();
    }

    void exec(const QString& sql, const QVariantList& params = {})
    {
        testdb::execute(*database.connection, sql, params);
    }

    // The name is written to both NOM_INDIV and RAISON_INDIV, so persons (kind 0), companies (1)
    // and groups (2) are all named whichever of the two columns is read. A live record needs
    // sequence 0 and archived 0.
    void addContact(int number, int sequence, int kind, const QString& name, int status, int archived, int waiting)
    {
        exec(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV, "
                            "RAISON_INDIV, NUM_STAT_ACT_INDIV, ARCHIVE_INDIV, A_VALID_INDIV) "
                            "values (?, ?, 'A029', ?, ?, ?, ?, ?, ?)"),
             {number, sequence, kind, name, name, status, archived, waiting});
    }

    // The number doubles as the sort order, so the tabs come out by ascending status number
    // whatever the order of the calls. Call it before open(), as the tabs are expected to be there
    // once the list is open.
    void addStatus(int number, const QString& label)
    {
        exec(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, ORDER_REF_SP) "
                            "values (?, 602, ?, ?)"),
             {number, label, number});
    }

    // Gives null when the factory returns no window or one of another class than Window, hence the
    // assertion on the result before a test goes on. The events posted while opening are handled
    // before it returns.
    template <class Window>
    Window* open(const char* className, const char* name)
    {
        auto* window = qobject_cast<Window*>(
            TFormFactory::instance().CreateLstData(QString::fromLatin1(className), QString::fromLatin1(name),
                                                   QStringLiteral("AM:liste"), 15, true, true, false));
        QCoreApplication::processEvents();
        return window;
    }

    // Walks the whole result and leaves the cursor past the last row, so a test that needs a
    // current row has to locate it afterwards. The result is a set: neither the order of the rows
    // nor a number listed twice shows in it.
    static QSet<int> numbers(db::Query* rows)
    {
        QSet<int> shown;
        for (rows->first(); !rows->eof(); rows->next())
            shown.insert(rows->fieldByName(QStringLiteral("NUM_ADR"))->asInteger());
        return shown;
    }

    // Caption of each tab from left to right, with a star added when it has a real picture:
    // "Clients*" for a pictured status, "Autres" for one without.
    static QStringList tabs(QTabBar* bar)
    {
        QStringList captions;
        for (int i = 0; i < bar->count(); ++i) {
            // A star for a real picture: a drawn stand-in is a missing one.
            const QIcon icon = bar->tabIcon(i);
            const bool pictured = !icon.isNull() && !ui::MenuImages::instance().isStandIn(icon);
            captions << bar->tabText(i) + (pictured ? QStringLiteral("*") : QString());
        }
        return captions;
    }

    // The order of these three members matters. The environment is built on the database's
    // connection, and destruction runs backwards, so the window goes first and the connection
    // last.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
    CardRecordingWindow main;
};

// The contacts do have statuses 602001 and 602002, yet no tab appears for them: the tabs come from
// the reference rows of category 602, and none is added here. The archived contacts 4 and 5 stay
// out of the list.
TEST_F(ContactListsTest, AnEmptyStatusCategoryGivesOnlyTheAllTab)
{
    TFAM009A* list = open<TFAM009A>("TFAM009A", "FAM009A");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(tabs(list->tsIndiv), QStringList{QStringLiteral("Tous*")});
    EXPECT_EQ(numbers(list->QData), (QSet<int>{1, 2, 3}));
}

// The labels are stored in the singular and the tab adds the s, so "Client" becomes "Clients".
// Status 602009 gets its tab as well, but without a picture.
TEST_F(ContactListsTest, StatusTabsArePluralAndOnlyTheKnownStatusesHaveImages)
{
    addStatus(602001, QStringLiteral("Client"));
    addStatus(602002, QStringLiteral("Prospect"));
    addStatus(602009, QStringLiteral("Autre"));
    TFAM009A* list = open<TFAM009A>("TFAM009A", "FAM009A");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(tabs(list->tsIndiv),
              (QStringList{QStringLiteral("Tous*"), QStringLiteral("Clients*"), QStringLiteral("Prospects*"),
                           QStringLiteral("Autres")}));
    // Each status tab carries its status number as data. Index 0 is the tab for all, so the third
    // status added sits at index 3.
    EXPECT_EQ(list->tsIndiv->tabData(3).toInt(), 602009);
}

TEST_F(ContactListsTest, AStatusTabFiltersThroughTheTypingDelayAndAllComesBackKeepingTheText)
{
    addStatus(602001, QStringLiteral("Client"));
    addStatus(602002, QStringLiteral("Prospect"));
    TFAM009A* list = open<TFAM009A>("TFAM009A", "FAM009A");
    ASSERT_NE(list, nullptr);
    list->edSearch->setText(QStringLiteral("MAR"));
    list->tsIndiv->setCurrentIndex(1);
    // The tab sets the condition at once, but the rows are not searched until the delay runs out.
    EXPECT_EQ(list->WhereClause, QStringLiteral("NUM_STAT_ACT_ADR=602001"));
    ASSERT_TRUE(list->tmSearch->isActive());
    // Calling the timer's handler directly runs the pending search without waiting. MAR alone
    // matches contacts 1 and 2, and status 602001 leaves only 1.
    list->tmSearchTimer();
    EXPECT_EQ(numbers(list->QData), QSet<int>{1});
    // Back on the first tab the status condition is emptied while the typed text stays, so the
    // result widens to contacts 1 and 2 and not to all three live ones.
    list->tsIndiv->setCurrentIndex(0);
    EXPECT_TRUE(list->WhereClause.isEmpty());
    list->tmSearchTimer();
    EXPECT_EQ(list->edSearch->text(), QStringLiteral("MAR"));
    EXPECT_EQ(numbers(list->QData), (QSet<int>{1, 2}));
}

// Number 1 has three rows, with sequences 0, 3 and 7. Refusing the question keeps all three;
// accepting it takes sequence 0 away and leaves two.
TEST_F(ContactListsTest, DeleteRemovesOnlyTheLiveRecordAndKeepsTheHistoryCopies)
{
    TFAM009A* list = open<TFAM009A>("TFAM009A", "FAM009A");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_ADR"), 1));
    // The answer has to be queued before the click, because the question is put and answered
    // inside btDelClick.
    environment.messages.answers = {ui::MessageAnswer::No};
    list->btDelClick();
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from GEN_INDIV where NUM_INDIV = 1")), 3);
    environment.messages.answers = {ui::MessageAnswer::Yes};
    list->btDelClick();
    EXPECT_EQ(environment.messages.lastText(), TFAM009A::DeleteQuestion);
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from GEN_INDIV where NUM_INDIV = 1 and SEQ_INDIV = 0")),
              0);
    EXPECT_EQ(
        database.scalar(QStringLiteral("select count(*) from GEN_INDIV where NUM_INDIV = 1 and SEQ_INDIV in (3, 7)")),
        2);
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from GEN_INDIV where NUM_INDIV = 1")), 2);
    // The list was searched again after the delete. Contact 1 has left it although two rows with
    // that number are still in the table.
    EXPECT_EQ(numbers(list->QData), (QSet<int>{2, 3}));
}

// Each reference is inserted, tried against every contact it holds, and removed before the next,
// so a refusal can be put down to one table alone. The contact is confirmed for deletion each
// time, which means the refusal comes from the database and not from the question.
TEST_F(ContactListsTest, ADeleteRefusedByAReferenceReachesTheHandlerAndTheListIsNotRefreshed)
{
    // Every record of the shipped schema that names a contact: the contact
    // it names (and, for a link, the company or group at its other end)
    // cannot be deleted while it is there.
    struct Reference {
        const char* what;
        QString insert;
        // Empties the whole table, which is enough because the fixture itself puts no rows into
        // these tables.
        QString remove;
        QList<int> held;
    } references[] = {
        {"dossier",
         QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, NUM_ACT_SUIV, "
                        "NUM_INDIV_SUIV) values (900, current_date, 1, 900001, 3)"),
         QStringLiteral("delete from GEN_SUIVI_INDIV"),
         {3}},
        {"company member",
         QStringLiteral("insert into LIA_INDIV_SOC (NUM_INDIV_LIA, NUM_SOC_LIA, TYP_LIA) values (3, 5, 101001)"),
         QStringLiteral("delete from LIA_INDIV_SOC"),
         {3, 5}},
        {"group member",
         QStringLiteral("insert into LIA_INDIV_GROUP (NUM_GRP_LIA, NUM_INDIV_LIA) values (4, 3)"),
         QStringLiteral("delete from LIA_INDIV_GROUP"),
         {3, 4}},
        {"favourite contact",
         QStringLiteral("insert into GEN_CONS_INDIV_FAV (NUM_CONS_INDIV_FAV, NUM_INDIV_FAV) values (2, 3)"),
         QStringLiteral("delete from GEN_CONS_INDIV_FAV"),
         {3}},
    };
    // Contacts 4 and 5 start out archived and would be missing from this list. They are made live
    // before it opens so that the group and the company can be located and their deletion tried
    // too.
    exec(QStringLiteral("update GEN_INDIV set ARCHIVE_INDIV = 0 where NUM_INDIV in (4, 5)"));
    TFAM009A* list = open<TFAM009A>("TFAM009A", "FAM009A");
    ASSERT_NE(list, nullptr);
    for (const Reference& reference : references) {
        SCOPED_TRACE(reference.what);
        exec(reference.insert);
        for (const int contact : reference.held) {
            SCOPED_TRACE(contact);
            ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_ADR"), contact));
            environment.messages.answers = {ui::MessageAnswer::Yes};
            // Remembered so that an unchanged count after the exception proves that the delete
            // stopped before refreshing the list.
            const int searches = list->searchCount();
            // A delete that goes through would skip the catch block altogether, so the line after
            // the click records a failure. An exception of another type is not caught here and
            // fails the test as well.
            try {
                list->btDelClick();
                ADD_FAILURE() << "the delete was not refused";
            } catch (const db::DatabaseError& error) {
                EXPECT_EQ(error.firebirdCode(), TDatabaseErrorMessage::ForeignKey);
                EXPECT_TRUE(TDatabaseErrorMessage::textFor(error).startsWith(
                    QStringLiteral("L'élément que vous essayez de supprimer ou d'insérer à des liens avec d'autres "
                                   "enregistrements de la base de données.")));
            }
            // The refused delete must not leave its transaction open, since the same list is used
            // for the next contact in the loop.
            EXPECT_FALSE(list->trDelete->active());
            EXPECT_EQ(list->searchCount(), searches);
            EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from GEN_INDIV where NUM_INDIV = %1 "
                                                     "and SEQ_INDIV = 0")
                                          .arg(contact)),
                      1);
        }
        exec(reference.remove);
    }

    // Its secondary addresses go with the contact; once nothing else names
    // it, it is deleted.
    exec(QStringLiteral("insert into GEN_INDIV_ADRESSE (NUM_CAT_ADR, NUM_INDIV_ADR, SEQ_INDIV_ADR, NUM_ET_RUE_ADR) "
                        "values (108001, 3, 0, '3 rue Haute')"));
    // The last reference was removed at the end of the loop, so contact 3 is held by nothing but
    // its address row.
    ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_ADR"), 3));
    environment.messages.answers = {ui::MessageAnswer::Yes};
    list->btDelClick();
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from GEN_INDIV where NUM_INDIV = 3")), 0);
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from GEN_INDIV_ADRESSE where NUM_INDIV_ADR = 3")), 0);
}

TEST_F(ContactListsTest, TheValidationFilterListsOnlyTheContactsWaitingForIt)
{
    TFAM009A* list = open<TFAM009A>("TFAM009A", "FAM009A");
    ASSERT_NE(list, nullptr);
    // The button searches at once: unlike the status tabs, the rows are read here without calling
    // the timer's handler first.
    list->FilterValid->setChecked(true);
    EXPECT_EQ(numbers(list->QData), QSet<int>{2});
    list->FilterValid->setChecked(false);
    EXPECT_EQ(numbers(list->QData), (QSet<int>{1, 2, 3}));
}

TEST_F(ContactListsTest, CreatingAndOpeningGoThroughTheContactOpener)
{
    TFAM009A* list = open<TFAM009A>("TFAM009A", "FAM009A");
    ASSERT_NE(list, nullptr);
    // The plain add button is hidden in this list; a new contact starts from a menu entry that
    // fixes its kind.
    EXPECT_FALSE(list->isToolVisible(list->btAdd));
    list->Crerunesocit1->trigger();
    list->Crerungroupe1->trigger();
    // The detail button works on the current row, so the cursor has to be on contact 2 before the
    // click.
    ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_ADR"), 2));
    list->btDetailClick();
    ASSERT_EQ(main.cards.size(), 3);
    // Number -1 asks for a card of a contact that does not exist yet. The company entry passes
    // kind 1 and the group entry kind 2, whereas opening an existing contact takes number, kind,
    // name and sequence from its row.
    EXPECT_EQ(main.cards[0].number, -1);
    EXPECT_EQ(main.cards[0].kind, 1);
    EXPECT_EQ(main.cards[0].caption, QStringLiteral("Nouveau"));
    EXPECT_EQ(main.cards[0].parent, list);
    EXPECT_EQ(main.cards[1].kind, 2);
    EXPECT_EQ(main.cards[2].number, 2);
    EXPECT_EQ(main.cards[2].kind, 1);
    EXPECT_EQ(main.cards[2].caption, QStringLiteral("MARCEAU"));
    EXPECT_EQ(main.cards[2].sequence, 0);
}

TEST_F(ContactListsTest, RightsLevelsShowTheListEnableCreateAndDelete)
{
    // Each case adds one level to the one before: none hides the list, level 1 shows it, level 2
    // allows creating, level 3 deleting.
    const struct {
        QSet<QString> rights;
        bool panel, create, remove;
    } cases[] = {
        {{}, false, false, false},
        {{QStringLiteral("FIC_INDIV/1")}, true, false, false},
        {{QStringLiteral("FIC_INDIV/1"), QStringLiteral("FIC_INDIV/2")}, true, true, false},
        {{QStringLiteral("FIC_INDIV/1"), QStringLiteral("FIC_INDIV/2"), QStringLiteral("FIC_INDIV/3")},
         true,
         true,
         true},
    };
    // The fixture grants everything, which would hide the effect of the single rights.
    environment.services.allowAll = false;
    for (const auto& one : cases) {
        environment.services.rights = one.rights;
        TFAM009A* list = open<TFAM009A>("TFAM009A", "FAM009A");
        ASSERT_NE(list, nullptr);
        // isHidden() looks at the panel's own state, whereas isVisible() would also be false
        // whenever a parent window is not shown.
        EXPECT_EQ(!list->panForm->isHidden(), one.panel);
        EXPECT_EQ(list->btAdd2->isEnabled(), one.create);
        EXPECT_EQ(list->btDel->isEnabled(), one.remove);
        // The window of this case is closed and destroyed before the next one opens, so the
        // following list starts afresh with its own rights.
        TFormFactory::instance().CloseAllMDIForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ContactListsTest, ArchivesByFollowUpTypeAndBackToAll)
{
    environment.services.modules.insert(QStringLiteral("ID_SUIVIS"));
    exec(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values (900001, 900, 'Bio')"));
    exec(QStringLiteral("insert into GEN_SUIVI_INDIV (DATE_DEB_SUIV, NUM_CONS_SUIV, NUM_ACT_SUIV, NUM_INDIV_SUIV) "
                        "values (current_date, 1, 900001, 5)"));
    // A dossier of the same type for the live contact 1. Filtering by that type has to find
    // contact 5 alone, which shows that the archive condition still holds once the follow-up join
    // is added.
    exec(QStringLiteral("insert into GEN_SUIVI_INDIV (DATE_DEB_SUIV, NUM_CONS_SUIV, NUM_ACT_SUIV, NUM_INDIV_SUIV) "
                        "values (current_date, 1, 900001, 1)"));
    TFAM019A* archives = open<TFAM019A>("TFAM019A", "FAM019A");
    ASSERT_NE(archives, nullptr);
    EXPECT_EQ(numbers(archives->QData), (QSet<int>{4, 5}));
    archives->cbActivite->setCurrentText(QStringLiteral("Bio"));
    EXPECT_EQ(archives->mFieldAct, QStringLiteral("v_lia_adr_activite.num_activite"));
    EXPECT_EQ(numbers(archives->QData), QSet<int>{5});
    // The entry for all types empties the join field again, and contact 4, which has no dossier,
    // comes back.
    archives->cbActivite->setCurrentText(QStringLiteral("Toutes activités..."));
    EXPECT_TRUE(archives->mFieldAct.isEmpty());
    EXPECT_EQ(numbers(archives->QData), (QSet<int>{4, 5}));
    EXPECT_EQ(TFAM019A::kindImage(2), 3);
    EXPECT_EQ(TFAM019A::kindImage(1), 7);
}

TEST_F(ContactListsTest, AContactWhoseNameAndFirstNameFillTheirColumnsIsListedAndKeepsTheListOpen)
{
    const QString name = QStringLiteral("DE LA TOUR D'AUVERGNE-LAURAGUAIS DU BOIS-GUILLAUME");
    const QString firstName = QStringLiteral("Marie-Anne-Françoise-Josèphe-A");
    // The test is about full columns, so the lengths of the two texts are checked first: an edit
    // that shortens either would leave it passing without testing anything.
    ASSERT_EQ(name.size(), 50);
    ASSERT_EQ(firstName.size(), 30);
    addContact(6, 0, 0, name, 602001, 0, 0);
    addContact(8, 0, 0, name, 602001, 1, 0);
    exec(QStringLiteral("update GEN_INDIV set PNOM_INDIV = ? where NUM_INDIV in (6, 8)"), {firstName});
    // Fifty characters, a space and thirty more make 81, one above the 80 kept, so the displayed
    // name loses the final A of the first name.
    const QString shown = (name + u' ' + firstName).left(80);

    TFAM009A* list = open<TFAM009A>("TFAM009A", "FAM009A");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(numbers(list->QData), (QSet<int>{1, 2, 3, 6}));
    ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_ADR"), 6));
    EXPECT_EQ(list->QData->fieldByName(QStringLiteral("NOM_ADR"))->asString(), shown);

    TFAM019A* archives = open<TFAM019A>("TFAM019A", "FAM019A");
    ASSERT_NE(archives, nullptr);
    // Contact 8 has the same long names but is archived, so the archives go through the same case
    // as the contacts list.
    EXPECT_EQ(numbers(archives->QData), (QSet<int>{4, 5, 8}));
}

TEST_F(ContactListsTest, TheArchivesOfferNeitherCreateNorDeleteWhichWouldDoNothing)
{
    TFAM019A* archives = open<TFAM019A>("TFAM019A", "FAM019A");
    ASSERT_NE(archives, nullptr);
    for (QToolButton* button : {archives->btAdd, archives->btDel})
        EXPECT_FALSE(archives->isToolVisible(button)) << button->text().toStdString();
    // The context menu entries take their state from the tool buttons in this call, so it has to
    // run before their visibility is read.
    archives->syncContextMenu();
    for (const char* entry : {"popAdd", "popDel"})
        EXPECT_FALSE(archives->menuAction(QLatin1String(entry))->isVisible()) << entry;
    EXPECT_TRUE(archives->isToolVisible(archives->btDetail));
}

TEST_F(ContactListsTest, TheContactsListJoinsTheFollowUpTypeToo)
{
    environment.services.modules.insert(QStringLiteral("ID_SUIVIS"));
    exec(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values (900001, 900, 'Bio')"));
    exec(QStringLiteral("insert into GEN_SUIVI_INDIV (DATE_DEB_SUIV, NUM_CONS_SUIV, NUM_ACT_SUIV, NUM_INDIV_SUIV) "
                        "values (current_date, 1, 900001, 3)"));
    TFAM009A* list = open<TFAM009A>("TFAM009A", "FAM009A");
    ASSERT_NE(list, nullptr);
    list->cbActivite->setCurrentText(QStringLiteral("Bio"));
    // Of the live contacts only number 3 has a dossier of this type, so the list narrows from
    // three rows to one.
    EXPECT_EQ(numbers(list->QData), QSet<int>{3});
}

TEST_F(ContactListsTest, TheContactReportNamesTheContactAndCarriesItsNumber)
{
    TFAM009A* list = open<TFAM009A>("TFAM009A", "FAM009A");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->ReportPath.endsWith(QStringLiteral("Etats/Individu/")));
    ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_ADR"), 3));
    // The report is built from the current row, so contact 3 located just above gives the
    // identifier, the caption and the parameter value. The caption really has two spaces before
    // the number.
    const TFAM009A::FicheReport fiche = list->ficheReport();
    EXPECT_EQ(fiche.id, QStringLiteral("Fiche_3"));
    EXPECT_EQ(fiche.caption, QStringLiteral("Fiche individu  3"));
    EXPECT_EQ(fiche.paramName, QStringLiteral("V_NUM_INDIV"));
    EXPECT_EQ(fiche.paramValue, QStringLiteral("3"));
}

// The list with its status tabs and the side panel beside it, written beside
// the test program for a reviewer to look at.
TEST_F(ContactListsTest, PictureOfTheListWithTheSidePanel)
{
    ui::MenuImages::instance().useFallbackTheme(ui::MenuImages::FallbackTheme);
    addStatus(602001, QStringLiteral("Client"));
    addStatus(602002, QStringLiteral("Prospect"));
    addStatus(602003, QStringLiteral("Partenaire"));
    addStatus(602004, QStringLiteral("Fournisseur"));
    environment.services.params.insert(QStringLiteral("OPT_TIME_FRAPPE"), QStringLiteral("300"));
    // The dock belongs to the main window and the panel to the dock, so Qt deletes both together
    // with main and the test frees nothing.
    auto* dock = new QDockWidget(QStringLiteral("Interlocuteurs"), &main);
    auto* panel = new TFrmToolIndiv(dock);
    dock->setWidget(panel);
    main.addDockWidget(Qt::LeftDockWidgetArea, dock);
    panel->Load();
    main.resize(1280, 640);
    TFAM009A* list = open<TFAM009A>("TFAM009A", "FAM009A");
    ASSERT_NE(list, nullptr);
    list->showMaximized();
    // Lets the pending resize and layout events run, so that the picture is taken of the maximized
    // list.
    QCoreApplication::processEvents();
    const QString file = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("contacts-list.png"));
    EXPECT_TRUE(main.grab().save(file)) << file.toStdString();
    // The four statuses added above plus the tab for all.
    EXPECT_EQ(list->tsIndiv->count(), 5);
    EXPECT_EQ(panel->QSIndiv->recordCount(), 3);
}

} // namespace

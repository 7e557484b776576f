// The alert manager on a real database: the groups and welcome texts, the
// detail and buttons by kind, answering an invitation as the invited adviser
// (the organiser's element copied for him, the answer stored as typed), the
// acknowledgements and their questions, where "Gérer..." leads, and the
// detail text that loads nothing from outside.

#include "modules/planning/UAM039A.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UAlertLists.h"
#include "core/framework/UCurrentUser.h"
#include "core/framework/UFormEnvironment.h"
#include "db/testing/committed_statement.h"
#include "framework_test_support.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/grouped_list.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDate>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

// Lets Google Test print a QString as quoted text when a comparison fails.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// The main window's lists as its pass fills them: read from the alerts'
// dispatcher for the current user, the flag "1" from the eighth day on.
class Lists : public TAlertLists {
public:
    // Rebuilds all seven lists and the alert count from the database. The positions in each item
    // are fixed: 0 is the flag, 6 the message, 7 the kind that selects the list, 9 the HTML text
    // and 12 the adviser. The helper function item below must keep the same order.
    void load(db::Database& database, int user)
    {
        for (Items* list : {&mEch, &mAppel, &mPlan, &mFact, &mInvit, &mResa, &mDem})
            list->clear();
        mNbAlertes = 0;
        db::Transaction transaction(&database);
        transaction.start();
        db::Query query(&database, &transaction);
        query.setSql(QStringLiteral("select * from P_VIEW_APP_MSG_ALERT_EC(:U)"));
        query.setParam(QStringLiteral("U"), user);
        query.open();
        while (!query.eof()) {
            const auto text = [&](const char* name) { return query.fieldByName(QLatin1String(name))->asString(); };
            const QDate shown = query.fieldByName(QStringLiteral("DATE_SHOW_ALERT"))->value().toDate();
            // Counted in whole days: an alert shown on 5 January has the flag "0" on the 12th, 7
            // days later, and "1" from the 13th. A row without a date counts 0 days and stays at
            // "0".
            QStringList item{shown.daysTo(QDate::currentDate()) >= 8 ? QStringLiteral("1") : QStringLiteral("0"),
                             text("DATE_SHOW_ALERT"),
                             text("DATE_ECHEANCE_ALERT"),
                             text("FULL_NOM_CONS_ORIGIN_ALERT"),
                             text("FULL_NOM_CONS_ALERT"),
                             text("FULL_NOM_INDIV_ALERT"),
                             text("MESSAGE_ALERT"),
                             text("ORIGIN_DOMAINE_ALERT"),
                             text("NUM_ALERT"),
                             text("FULL_HTML_MESSAGE_ALERT"),
                             text("ORIGIN_NUM_ALERT"),
                             text("ORIGIN_NUM_FICHE_ALERT"),
                             text("NUM_CONS_ALERT")};
            // A kind without a list is skipped and not counted, so the count stays equal to the
            // sum of the lists.
            if (Items* list = listFor(item.at(7))) {
                list->append(item);
                ++mNbAlertes;
            }
            query.next();
        }
        // Nothing was written, so the transaction is simply dropped.
        transaction.rollback();
    }
    // Replaces one kind's list by hand and leaves the others alone. The kind must be one that
    // listFor knows, as its result is used without a test. The count is taken again over all seven
    // lists, because the old size of the replaced one is gone.
    void set(const QString& kind, const Items& items)
    {
        *listFor(kind) = items;
        mNbAlertes = 0;
        for (Items* list : {&mEch, &mAppel, &mPlan, &mFact, &mInvit, &mResa, &mDem})
            mNbAlertes += int(list->size());
    }
};

// Plays the main window for the alert manager. It supplies the lists, reloads them from the
// database when asked, counts those reloads, and notes as text which record it was asked to open
// instead of opening a window.
class MainWindow : public TStandInMainWindow {
public:
    const TAlertLists* alertLists() const override { return &lists; }
    void LoadAlertesEx(bool) override
    {
        // Counted even without a database, so that tests can tell whether an action asked for a
        // reload.
        ++loads;
        if (database)
            lists.load(*database, Session::current().userNumber);
    }
    void ShowONRessource(int n) override { opened << QStringLiteral("ressource %1").arg(n); }
    void ShowDispoInvitPlanning(int n, int c) override { opened << QStringLiteral("invitation %1/%2").arg(n).arg(c); }
    TFMainMDI* CreateUAM024F(int n, TFMainLstData*, const QString& caption, int activity) override
    {
        opened << QStringLiteral("suivi %1 %2 %3").arg(n).arg(caption).arg(activity);
        // No window is made, so the caller gets null.
        return nullptr;
    }
    Lists lists;
    db::Database* database = nullptr;
    int loads = 0;
    QStringList opened;
};

// Builds an alert without a database. Positions 8 and 11 hold the record number but position 10
// holds it plus 1000, so for record 41 a window opened on 1041 would show that the wrong position
// was read.
QStringList item(const QString& kind, int record, int adviser = 3, const QString& html = QStringLiteral("<b>x</b>"),
                 const QString& flag = QStringLiteral("0"))
{
    return {flag,
            QStringLiteral("2026-01-05"),
            QStringLiteral("2026-01-06"),
            QStringLiteral("NOM2 Paul"),
            QStringLiteral("Réunion"),
            QStringLiteral("EARL"),
            QStringLiteral("message"),
            kind,
            QString::number(record),
            html,
            QString::number(record + 1000),
            QString::number(record),
            QString::number(adviser)};
}

// Runs the real alert window as adviser 3, the one who gets invited, against a fresh database.
// Actions go through the window's own handlers, and their effects are read back with stored, with
// buttons, or from what MainWindow noted.
class AlertManagerTest : public ::testing::Test {
protected:
    AlertManagerTest()
    {
        formtest::ensureApplication();
        run(QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, VISU_PLAN_CONS) "
                           "values (3, 'LEROUX', 'Anne', 1)"));
        Session::current().userNumber = 3;
        CurrentUser::attach(*database.connection, 3);
        main.database = database.connection.get();
        previous = TFormEnvironment::current().mainWindow;
        // Installed before the window is created, so that the window finds these lists and not
        // those of another main window. The previous one is kept for the destructor.
        TFormEnvironment::current().mainWindow = &main;
        window = new TFAM039A;
        window->show();
    }
    ~AlertManagerTest() override
    {
        delete window;
        TFormEnvironment::current().mainWindow = previous;
        Session::current().userNumber = 0;
    }

    void run(const QString& sql, const QVariantList& params = {}) const
    {
        frameworktest::execute(database.path, sql, params);
    }
    // Reads through a second connection, which sees only what the window has committed.
    QString stored(const QString& sql) const
    {
        auto other = database.connect();
        return testdb::firstValue(*other, sql).toString();
    }
    // Shows the first item of a group, as a click does.
    void choose(int group, int row = 0)
    {
        QTreeWidgetItem* chosen = window->lstAlertes->group(group)->child(row);
        // The signal is emitted directly, so no mouse position or scrolling is involved. Items are
        // rebuilt when the list is reloaded, which is why tests choose again after each action.
        emit window->lstAlertes->itemClicked(chosen, 1);
    }
    // Describes the visible controls in one string, in the fixed order of the list below, with
    // "(off)" after a disabled one. A single comparison then covers both what is shown and what
    // can be used. It relies on the window being shown, since isVisible is false for the children
    // of a hidden window.
    QString buttons() const
    {
        QStringList shown;
        for (QWidget* widget : {static_cast<QWidget*>(window->btValider), static_cast<QWidget*>(window->btAccept),
                                static_cast<QWidget*>(window->btRejeter), static_cast<QWidget*>(window->btGerer),
                                static_cast<QWidget*>(window->memoMsg)})
            if (widget->isVisible())
                shown << widget->objectName() + (widget->isEnabled() ? QString() : QStringLiteral("(off)"));
        return shown.join(QLatin1Char(' '));
    }
    // Adviser 2 organises element 10 and adviser 3 is invited to it. The final refresh brings the
    // new invitation into the window's list.
    void invite()
    {
        run(QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, NUM_CONS_PLAN, DATE_TIME_DEB_PLAN, DATE_TIME_FIN_PLAN, "
                           "LIBELLE_PLAN, DATE_CRE_PLAN) values (10, 2, '2026-03-16 09:00', '2026-03-16 11:00', "
                           "'Réunion', current_timestamp)"));
        run(QStringLiteral("insert into GEN_PLANNING_INVIT (NUM_PLAN_INVIT, NUM_CONS_INVIT) values (10, 3)"));
        window->btActualiserClick();
    }

    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
    MainWindow main;
    TMainWindowInterface* previous = nullptr;
    TFAM039A* window = nullptr;
};

} // namespace

TEST_F(AlertManagerTest, OnlyGroupsWithAlertsAreShownInTheirOrderAndTheWelcomeTextSaysWhetherThereAreAny)
{
    // main.lists is still filled by hand in this test. A reload from the database would replace
    // those entries, so the checks also show that this call uses the lists as they stand.
    window->RefreshListAlertes();
    EXPECT_EQ(window->lstAlertes->groupCount(), 0);
    EXPECT_TRUE(window->htmItem->toPlainText().contains(QStringLiteral("Vous n'avez pas d'alertes actuellement.")));

    // Invitations are set first but expected second: the order comes from the window, not from the
    // order of filling.
    main.lists.set(QStringLiteral("INV"), {item(QStringLiteral("INV"), 10)});
    main.lists.set(QStringLiteral("PLAN"),
                   {item(QStringLiteral("PLAN"), 5, 3, QStringLiteral("<b>x</b>"), QStringLiteral("1")),
                    item(QStringLiteral("PLAN"), 6)});
    window->RefreshListAlertes();
    ASSERT_EQ(window->lstAlertes->groupCount(), 2);
    EXPECT_EQ(window->lstAlertes->group(0)->text(0), QStringLiteral("Planning en alerte (2)"));
    EXPECT_EQ(window->lstAlertes->group(1)->text(0), QStringLiteral("Invitations (1)"));
    // Only the first item was given the flag "1", and only it gets an icon.
    EXPECT_FALSE(window->lstAlertes->group(0)->child(0)->icon(0).isNull());
    EXPECT_TRUE(window->lstAlertes->group(0)->child(1)->icon(0).isNull());
    EXPECT_EQ(window->lstAlertes->group(0)->child(1)->text(6), QStringLiteral("message"));
    EXPECT_TRUE(window->htmItem->toPlainText().contains(QStringLiteral("Cliquez sur un élément de la liste")));
    // No control is offered until an alert has been chosen.
    EXPECT_EQ(buttons(), QString());

    // "Vue complète" shows the date raised and the addressee.
    EXPECT_TRUE(window->lstAlertes->isColumnHidden(1));
    window->btnVueAllAlertes->setChecked(true);
    EXPECT_FALSE(window->lstAlertes->isColumnHidden(1));
    EXPECT_FALSE(window->lstAlertes->isColumnHidden(4));
    // Column 7 holds the kind's code, which stays hidden even in the full view.
    EXPECT_TRUE(window->lstAlertes->isColumnHidden(7));
}

TEST_F(AlertManagerTest, EachKindShowsItsTitleAndButtons)
{
    // The buttons differ by kind: invoices and reservation requests can only be managed, the
    // user's own reservations only acknowledged, and invitations alone offer an answer and a text
    // box.
    struct Case {
        const char* kind;
        const char* title;
        const char* buttons;
    } cases[] = {
        {"ECH", "Echéance", "btValider btGerer"},
        {"TEL", "Fiche de contact", "btValider btGerer"},
        {"PLAN", "Elément de planning", "btValider btGerer"},
        {"FAC", "Facture", "btGerer"},
        {"RES", "Vos réservations de ressources", "btValider"},
        {"DEM", "Validation de réservation", "btGerer"},
        // An invitation not found: the pending state.
        {"INV", "Invitation : Réunion", "btValider(off) btAccept btRejeter btGerer memoMsg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The items are shown directly, without being in any list. Record 77 is not inserted in
        // the database.
        window->ShowItem(item(QString::fromUtf8(c.kind), 77));
        EXPECT_TRUE(window->htmItem->toPlainText().contains(QString::fromUtf8(c.title)));
        EXPECT_TRUE(window->htmItem->toPlainText().contains(QStringLiteral("x")));
        EXPECT_EQ(buttons(), QString::fromUtf8(c.buttons));
        // The title's size is in points.
        EXPECT_TRUE(window->htmItem->toHtml().contains(QStringLiteral("font-size:12pt")));
    }
}

// Follows one invitation through refusal to confirm, acceptance and rejection, checking at each
// step the stored answer, the adviser's copy of the element and the buttons offered next.
// ACCEPT_INVIT is 0 while pending, 1 once accepted and 2 once rejected.
TEST_F(AlertManagerTest, AcceptingCreatesTheInvitedAdvisersElementAndStoresTheAnswerAsTyped)
{
    invite();
    ASSERT_EQ(window->lstAlertes->groupCount(), 1);
    choose(0);
    EXPECT_EQ(buttons(), QStringLiteral("btValider(off) btAccept btRejeter btGerer memoMsg"));

    // No writes nothing, and still reloads.
    window->memoMsg->setPlainText(QStringLiteral("d'accord"));
    const int loads = main.loads;
    // The answer is queued before the click, because the question is asked and answered inside the
    // handler.
    environment.messages.answers = {ui::MessageAnswer::No};
    window->btAcceptClick();
    EXPECT_EQ(main.loads, loads + 1);
    EXPECT_EQ(stored(QStringLiteral("select ACCEPT_INVIT from GEN_PLANNING_INVIT")), QStringLiteral("0"));

    // The reload has reset the detail, so the invitation is chosen and the answer typed again.
    choose(0);
    window->memoMsg->setPlainText(QStringLiteral("d'accord"));
    environment.messages.answers = {ui::MessageAnswer::Yes};
    window->btAcceptClick();
    EXPECT_TRUE(environment.messages.lastText().startsWith(QStringLiteral("Confirmer votre participation")));
    // Joining both columns checks the answer and its text in one read. The apostrophe shows that
    // the text is stored unchanged.
    EXPECT_EQ(stored(QStringLiteral("select ACCEPT_INVIT || '|' || REPONSE_INVIT from GEN_PLANNING_INVIT")),
              QStringLiteral("1|d'accord"));
    // The copy is recognised by its link to element 10, its owner 3 and the organiser's start
    // time. A count of 1 also rules out a second copy.
    const QString copy = QStringLiteral("select count(*) from GEN_PLANNING where NUM_INVIT_PLAN = 10 and "
                                        "NUM_CONS_PLAN = 3 and DATE_TIME_DEB_PLAN = '2026-03-16 09:00'");
    EXPECT_EQ(stored(copy), QStringLiteral("1"));

    choose(0);
    EXPECT_EQ(window->memoMsg->toPlainText(), QStringLiteral("d'accord"));
    // Once answered, the alert may be taken out, and only the answer already given is disabled.
    EXPECT_EQ(buttons(), QStringLiteral("btValider btAccept(off) btRejeter btGerer memoMsg"));

    // Refusing keeps the element made; accepting again is offered.
    environment.messages.answers = {ui::MessageAnswer::Yes};
    window->btRejeterClick();
    EXPECT_EQ(stored(QStringLiteral("select ACCEPT_INVIT from GEN_PLANNING_INVIT")), QStringLiteral("2"));
    EXPECT_EQ(stored(copy), QStringLiteral("1"));
    choose(0);
    EXPECT_EQ(buttons(), QStringLiteral("btValider btAccept btRejeter(off) btGerer memoMsg"));
}

// Covers both alerts that one element can raise for the same adviser, its own and its invitation,
// and shows that taking out the first leaves the second in place.
TEST_F(AlertManagerTest, ValidatingAsksAndOnYesTakesTheAlertOutWhileNoLeavesEverything)
{
    invite();
    run(QStringLiteral("update GEN_PLANNING set ALERTE_PLAN = 1, TIME_ALERTE_PLAN = 73000 where NUM_PLAN = 10"));
    // Giving the element to adviser 3 makes its alert appear in his list, beside the invitation he
    // already has.
    run(QStringLiteral("update GEN_PLANNING set NUM_CONS_PLAN = 3 where NUM_PLAN = 10"));
    window->btActualiserClick();
    ASSERT_EQ(window->lstAlertes->groupCount(), 2); // the element and the invitation

    choose(0);
    const int loads = main.loads;
    environment.messages.answers = {ui::MessageAnswer::No};
    window->btValiderClick();
    EXPECT_EQ(environment.messages.lastText(),
              QStringLiteral("Souhaitez-vous réellement retirer ce rendez-vous de vos alertes ?"));
    // Unlike a declined acceptance, a declined acknowledgement doesn't even reload.
    EXPECT_EQ(main.loads, loads);
    EXPECT_EQ(stored(QStringLiteral("select ALERTE_PLAN from GEN_PLANNING where NUM_PLAN = 10")), QStringLiteral("1"));

    environment.messages.answers = {ui::MessageAnswer::Yes};
    window->btValiderClick();
    EXPECT_EQ(stored(QStringLiteral("select ALERTE_PLAN from GEN_PLANNING where NUM_PLAN = 10")), QStringLiteral("0"));
    ASSERT_EQ(window->lstAlertes->groupCount(), 1);
    EXPECT_TRUE(window->lstAlertes->group(0)->text(0).startsWith(QStringLiteral("Invitations")));

    // The invitation, once answered, may be taken out too.
    run(QStringLiteral("update GEN_PLANNING_INVIT set ACCEPT_INVIT = 2"));
    // The update above was made behind the window's back and the list has not been reloaded, so
    // showing the item has to read the answer from the database.
    choose(0);
    environment.messages.answers = {ui::MessageAnswer::Yes};
    window->btValiderClick();
    EXPECT_EQ(stored(QStringLiteral("select NO_ALERTE_INVIT from GEN_PLANNING_INVIT")), QStringLiteral("1"));
    EXPECT_EQ(window->lstAlertes->groupCount(), 0);
    // With its last alert gone, the window must not keep a selection pointing at it.
    EXPECT_FALSE(window->hasSelection());
}

// Tries three kinds that lead to three different windows. The invitation also passes the adviser's
// number, so its alert is built with adviser 3.
TEST_F(AlertManagerTest, ManagingOpensTheRecordBehindEachKind)
{
    window->ShowItem(item(QStringLiteral("ECH"), 41));
    window->btGererClick();
    window->ShowItem(item(QStringLiteral("DEM"), 42));
    window->btGererClick();
    window->ShowItem(item(QStringLiteral("INV"), 43, 3));
    window->btGererClick();
    // The list keeps the order of the calls, so a missing or repeated opening would show as well.
    EXPECT_EQ(main.opened,
              (QStringList{QStringLiteral("suivi 41 41 -1"), QStringLiteral("ressource 42"),
                           QStringLiteral("invitation 43/3")}));
}

TEST_F(AlertManagerTest, TheDetailTextShowsOnlyTheWindowsOwnImages)
{
    // Three sources from outside the window: a remote address, a file on disk and a relative name,
    // which must be refused too.
    window->ShowItem(item(QStringLiteral("PLAN"), 5, 3,
                          QStringLiteral("<img src=\"http://example.org/t.png\"><img src=\"file:///etc/t.png\">"
                                         "<img src=\"t.png\">")));
    // Laying out the document makes it ask for its images, and refused is only filled once they
    // have been asked for.
    window->htmItem->document()->adjustSize();
    QApplication::processEvents();
    EXPECT_TRUE(window->htmItem->refused.contains(QStringLiteral("http://example.org/t.png")));
    EXPECT_TRUE(window->htmItem->refused.contains(QStringLiteral("file:///etc/t.png")));
    EXPECT_TRUE(window->htmItem->refused.contains(QStringLiteral("t.png")));
    EXPECT_FALSE(window->htmItem->refused.contains(QStringLiteral("IDX:3")));
    // The window's own picture must actually load, since its absence from refused alone wouldn't
    // prove that.
    EXPECT_FALSE(
        window->htmItem->document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("IDX:3"))).isNull());
}

// Fills each kind with one flagged and one plain alert, and saves the window as a picture beside
// the test program. Only the saving is checked; the look is left to a person.
TEST_F(AlertManagerTest, APictureOfEveryKindIsKeptToLookAt)
{
    for (const TFAM039A::Kind& kind : TFAM039A::kKinds)
        main.lists.set(
            QLatin1String(kind.code),
            {item(QLatin1String(kind.code), 5, 3, QStringLiteral("<b>Détail</b> de l'alerte"), QStringLiteral("1")),
             item(QLatin1String(kind.code), 6)});
    window->RefreshListAlertes();
    EXPECT_EQ(window->lstAlertes->groupCount(), 7);
    window->resize(1000, 700);
    choose(4);
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("alert-manager.png"))));
}

TEST_F(AlertManagerTest, TheNamesOfUsersAndContactsAreShownWhole)
{
    QStringList alert = item(QStringLiteral("FAC"), 5);
    alert[3] = QStringLiteral("SUPERVISEUR Tamro");
    alert[4] = QStringLiteral("LE BRETON Yann");
    alert[5] = QStringLiteral("SARL Bresse Volailles");
    main.lists.set(QStringLiteral("FAC"), {alert});
    // Column 4 is hidden outside the full view, and a hidden column has a width of 0, which would
    // fail the comparison below.
    window->btnVueAllAlertes->setChecked(true);
    window->RefreshListAlertes();
    const QTreeWidgetItem* row = window->lstAlertes->group(0)->child(0);
    const QFontMetrics metrics(window->lstAlertes->font());
    for (int column : {3, 4, 5}) {
        SCOPED_TRACE(column);
        // The extra 10 pixels leave room for the cell's margins, without which a name that just
        // fits would still be cut.
        EXPECT_GT(window->lstAlertes->columnWidth(column), metrics.horizontalAdvance(row->text(column)) + 10);
    }
}

// Compares each named button with the picture of the given number and expects an empty list of
// faults. Two of them, btValider and btAccept, share picture 110.
TEST_F(AlertManagerTest, EveryButtonShowsItsOwnPicture)
{
    // Refresh and close carry the pictures of every list window's toolbar.
    EXPECT_EQ(formtest::pictureFaults(*window,
                                      {{"btActualiser", 35},
                                       {"btFermerAlertes", 121},
                                       {"btnVueAllAlertes", 78},
                                       {"btGerer", 5},
                                       {"btValider", 110},
                                       {"btAccept", 110},
                                       {"btRejeter", 109}}),
              QStringList());
}

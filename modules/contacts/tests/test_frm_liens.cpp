// The "Liens" page of the contact card: members dropped from the side panel
// on a company or a group, the refusals of self-links and of groups in a
// company, the roles, the member copies of a frozen copy and what "Ok" and
// "Fermer" make of the links.

#include "modules/contacts/UAM009C.h"
#include "CardOpeningWindow.h"
#include "modules/contacts/UFrmLiaIndiv.h"
#include "modules/contacts/UFrmLiens.h"
#include "modules/contacts/UPersonDrag.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UStandInMainWindow.h"
#include "shell/UModuleOpeners.h"
#include "db/testing/committed_statement.h"
#include "grid/BMDBGrid.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <functional>

#include <gtest/gtest.h>

// Opens contact cards on a test database and works on their links page by calling the drop
// handlers and by editing the datasets behind the grids. New links stay in the card's transaction
// until it is saved, so the tests look from two sides: links reads inside that transaction,
// committed through a second connection. Questions are answered by the environment, so an answer
// has to be queued before the click that asks. A closed card is deleted by a posted event, which
// the tests deliver themselves.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

constexpr int Company = 2;
constexpr int Group = 3;
constexpr int OtherGroup = 4;

class FrmLiensTest : public ::testing::Test {
protected:
    FrmLiensTest()
    {
        TClassRegistry::instance().RegisterWidgetClass<TFAM009C>(QStringLiteral("TFAM009C"));
        // All rights are granted by default; the read-only test takes them away for one round.
        environment.services.allowAll = true;
        environment.main->hide();
        // The second argument tells the workstations apart: 1 here, 2 for the other one in the
        // read-only test.
        main.setLockDatabase(database.connection.get(), 1);
        main.show();
        TFormEnvironment::current().mainWindow = &main;
        Session::current().departmentCode = QStringLiteral("29");
        addContact(Company, 0, 1, QStringLiteral("EARL DU BOIS"));
        addContact(Group, 0, 2, QStringLiteral("Groupe bio"));
        addContact(OtherGroup, 0, 2, QStringLiteral("CUMA"));
        for (int person = 10; person <= 13; ++person)
            addContact(person, 0, 0, QStringLiteral("NOM%1").arg(person));
    }
    ~FrmLiensTest() override
    {
        TFormFactory::instance().CloseAllMDIForm();
        // The deletion of a closed card is only posted, and no event loop runs here to deliver it.
        // It is sent now, while the database and the main window still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TFormEnvironment::current().mainWindow = environment.main.get();
        Session::current().departmentCode = QStringLiteral("00");
    }

    void exec(const QString& sql, const QVariantList& params = {})
    {
        testdb::execute(*database.connection, sql, params);
    }
    // What another workstation sees: committed rows only.
    QString committed(const QString& sql)
    {
        // A connection of its own has no part in the card's transaction, so links not yet saved
        // cannot show up. The value comes back as text, so a count of three reads "3".
        auto other = database.connect();
        return testdb::firstValue(*other, sql).toString();
    }

    // Sequence 0 is the live contact; a test below uses 50 for a frozen copy.
    void addContact(int number, int sequence, int kind, const QString& name)
    {
        exec(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV, "
                            "RAISON_INDIV, SEXE_INDIV, ARCHIVE_INDIV, A_VALID_INDIV) "
                            "values (?, ?, 'A029', ?, ?, ?, 'M', 0, 0)"),
             {number, sequence, kind, name, name});
    }

    // Returns null when no card was opened, so each caller asserts on the result before using it.
    // The card itself stays reachable through the member card.
    TFrmLiens* openLinks(int number, int kind, int sequence = 0)
    {
        card = qobject_cast<TFAM009C*>(
            main.CreateUAM009C(number, kind, nullptr, QStringLiteral("AM009-C:Contact"), sequence));
        // Lets events posted during the opening run before the page is changed.
        QCoreApplication::processEvents();
        if (!card)
            return nullptr;
        card->pgIndiv->setCurrentWidget(card->tsLiens);
        // Drops whatever the opening had to say, so the tests count only messages of the links
        // page.
        environment.messages.shown.clear();
        return card->findChild<TFrmLiens*>();
    }

    // The links the card's transaction holds, as "member/sequence:type" (or
    // "member/sequence" in a group), in member order.
    QString links(const QString& table, const QString& owner, int number)
    {
        // Only a company link carries a type, in the text and in the order, since one member may
        // have several roles there.
        const bool company = table == QLatin1String("LIA_INDIV_SOC");
        db::Statement read(card->transaction().database(), &card->transaction());
        // The inner select sorts before list joins the rows, which gives for instance
        // 10/0:101001|11/0:101001. Without rows the result is null and reads as an empty text.
        // Table and column names cannot be parameters, so arg puts them in and only the number is
        // bound.
        read.prepare(QStringLiteral("select list(NUM_INDIV_LIA || '/' || SEQ_INDIV_LIA%1, '|') from (select * from "
                                    "%2 where %3 = :NUMBER order by NUM_INDIV_LIA%4)")
                         .arg(company ? QStringLiteral(" || ':' || TYP_LIA") : QString(), table, owner,
                              company ? QStringLiteral(", TYP_LIA") : QString()));
        read.setParam(QStringLiteral("NUMBER"), number);
        read.execute();
        read.fetch();
        return read.value(0).toString();
    }
    QString companyLinks() { return links(QStringLiteral("LIA_INDIV_SOC"), QStringLiteral("NUM_SOC_LIA"), Company); }
    QString groupLinks() { return links(QStringLiteral("LIA_INDIV_GROUP"), QStringLiteral("NUM_GRP_LIA"), Group); }

    static TDraggedPerson person(int number, int kind = 0)
    {
        return TDraggedPerson{number, 0, kind, QStringLiteral("NOM%1").arg(number)};
    }
    // The first selected person also becomes the current row of the side panel. A test that needs
    // the two to differ changes current afterwards.
    static TPersonDrag drag(const QList<TDraggedPerson>& selected)
    {
        TPersonDrag payload;
        payload.current = selected.isEmpty() ? TDraggedPerson{} : selected.first();
        payload.selected = selected;
        return payload;
    }

    // Counts the messages with exactly this text, so a warning given once can be told from one
    // repeated for each person.
    int shown(const QString& text) const
    {
        int count = 0;
        for (const auto& message : environment.messages.shown)
            count += message.text == text ? 1 : 0;
        return count;
    }

    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
    CardOpeningWindow main;
    // Not owned here. The pointer is no longer valid once the card has been closed and its
    // deletion delivered, until openLinks sets it again.
    TFAM009C* card = nullptr;
};

TEST_F(FrmLiensTest, EachKindShowsItsGridAndButtons)
{
    // A person has links but no members, so neither grid shows; a company and a group each get
    // their own. A group also goes without panLien, and its tree stays empty.
    struct Case {
        int number, kind;
        bool companyGrid, groupGrid;
    } cases[] = {{10, 0, false, false}, {Company, 1, true, false}, {Group, 2, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TFrmLiens* frame = openLinks(c.number, c.kind);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->GridSoc->isVisibleTo(frame), c.companyGrid);
        EXPECT_EQ(frame->btAddIndiv->isVisibleTo(frame), c.companyGrid);
        EXPECT_EQ(frame->GridGrp->isVisibleTo(frame), c.groupGrid);
        EXPECT_EQ(frame->btDelGrp->isVisibleTo(frame), c.groupGrid);
        EXPECT_EQ(frame->panLien->isVisibleTo(frame), c.kind != 2);
        // The tree is built on arrival for individuals and companies only.
        EXPECT_EQ(frame->FrmLiaIndiv->mTree->topLevelItemCount(), c.kind != 2 ? 1 : 0);
    }
}

TEST_F(FrmLiensTest, IndividualsDroppedOnACompanyTakeTheFirstLinkTypeAndStayWithTheSave)
{
    TFrmLiens* frame = openLinks(Company, 1);
    ASSERT_NE(frame, nullptr);
    // A drop carries no role, so each new link gets the first type, 101001, whose label is Gérant.
    frame->GridSocDragDrop(drag({person(10), person(11), person(12)}));
    EXPECT_EQ(companyLinks(), QStringLiteral("10/0:101001|11/0:101001|12/0:101001"));
    EXPECT_EQ(frame->QIndivSoc->recordCount(), 3);
    EXPECT_EQ(frame->QIndivSoc->fieldByName(QStringLiteral("LIBELLE_LIA"))->asString(), QStringLiteral("Gérant"));
    EXPECT_TRUE(environment.messages.shown.isEmpty());
    // The card already holds three links, but the second connection counts none until Ok has saved
    // them.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from LIA_INDIV_SOC")), QStringLiteral("0"));
    card->btOk->click();
    EXPECT_EQ(committed(QStringLiteral("select count(*) from LIA_INDIV_SOC")), QStringLiteral("3"));
}

TEST_F(FrmLiensTest, ATypedRoleIsTheLinkTypeOfThatLabelOrTheFirstOne)
{
    TFrmLiens* frame = openLinks(Company, 1);
    ASSERT_NE(frame, nullptr);
    // A known label gives its own type, here 101002 for Associé. An unknown one and none at all
    // both end at the first type, 101001.
    const struct {
        int member;
        const char* typed;
        const char* kept;
    } cases[] = {{10, "Associé", "Associé"}, {11, "Inconnu", "Gérant"}, {12, "", "Gérant"}};
    for (const auto& c : cases) {
        frame->QIndivSoc->append();
        frame->QIndivSoc->fieldByName(QStringLiteral("NUM_INDIV_LIA"))->setValue(c.member);
        // An empty entry means that the field is not touched, which is not the same as writing an
        // empty text into it.
        if (*c.typed)
            frame->QIndivSoc->fieldByName(QStringLiteral("LIBELLE_LIA"))->setValue(QString::fromUtf8(c.typed));
        frame->QIndivSoc->post();
        // The label read back belongs to the type that was kept, so the unknown text "Inconnu" has
        // become "Gérant".
        EXPECT_EQ(frame->QIndivSoc->fieldByName(QStringLiteral("LIBELLE_LIA"))->asString(), QString::fromUtf8(c.kept))
            << c.member;
    }
    EXPECT_EQ(companyLinks(), QStringLiteral("10/0:101002|11/0:101001|12/0:101001"));
}

TEST_F(FrmLiensTest, ATypedMemberThatDoesNotExistIsRefused)
{
    TFrmLiens* frame = openLinks(Company, 1);
    ASSERT_NE(frame, nullptr);
    // No contact has this number. The row can be filled in freely, and the refusal comes only when
    // it is posted.
    frame->QIndivSoc->append();
    frame->QIndivSoc->fieldByName(QStringLiteral("NUM_INDIV_LIA"))->setValue(999);
    EXPECT_THROW(frame->QIndivSoc->post(), db::DatabaseError);
    EXPECT_EQ(companyLinks(), QString());
}

TEST_F(FrmLiensTest, AGroupInTheSelectionWarnsOnceAndTheCompanyItselfStopsTheDrop)
{
    TFrmLiens* frame = openLinks(Company, 1);
    ASSERT_NE(frame, nullptr);
    // The group in the middle is passed over with one warning, and the persons on both sides of it
    // are linked.
    frame->GridSocDragDrop(drag({person(10), person(Group, 2), person(11)}));
    EXPECT_EQ(companyLinks(), QStringLiteral("10/0:101001|11/0:101001"));
    EXPECT_EQ(shown(TFrmLiens::GroupInCompanyWarning), 1);

    // The company itself ends the drop at its place in the list: 12 comes before it and is linked,
    // 13 comes after it and is not.
    frame->GridSocDragDrop(drag({person(12), person(Company, 1), person(13)}));
    EXPECT_EQ(companyLinks(), QStringLiteral("10/0:101001|11/0:101001|12/0:101001"));
    EXPECT_EQ(shown(TFrmLiens::SelfCompanyWarning), 1);
}

TEST_F(FrmLiensTest, AGroupTakesEveryKindButNeverItself)
{
    TFrmLiens* frame = openLinks(Group, 2);
    ASSERT_NE(frame, nullptr);
    // A group is stricter than a company: person 10 stands before the group in the selection and
    // is still not linked, so the whole drop is refused.
    frame->GridGrpDragDrop(drag({person(10), person(Group, 2)}));
    EXPECT_EQ(groupLinks(), QString());
    EXPECT_EQ(shown(TFrmLiens::SelfGroupWarning), 1);

    // The side panel's current row counts even when it is not selected.
    TPersonDrag currentIsTheGroup = drag({person(10)});
    currentIsTheGroup.current = person(Group, 2);
    frame->GridGrpDragDrop(currentIsTheGroup);
    EXPECT_EQ(groupLinks(), QString());

    // Another group and a company are welcome in a group. The result is sorted by number, so 10
    // comes after 4 whatever the order of the drop.
    frame->GridGrpDragDrop(drag({person(10), person(Company, 1), person(OtherGroup, 2)}));
    EXPECT_EQ(groupLinks(), QStringLiteral("2/0|4/0|10/0"));
    EXPECT_EQ(shown(TFrmLiens::SelfGroupWarning), 2);
}

TEST_F(FrmLiensTest, ADropOnAnEditedLinkPostsItFirst)
{
    TFrmLiens* frame = openLinks(Company, 1);
    ASSERT_NE(frame, nullptr);
    frame->GridSocDragDrop(drag({person(10)}));
    frame->QIndivSoc->edit();
    // The edit is left open here. The next drop has to post it before adding its own row, or the
    // change to Salarié, type 101003, would be lost.
    frame->QIndivSoc->fieldByName(QStringLiteral("LIBELLE_LIA"))->setValue(QStringLiteral("Salarié"));
    frame->GridSocDragDrop(drag({person(11)}));
    EXPECT_EQ(companyLinks(), QStringLiteral("10/0:101003|11/0:101001"));
}

TEST_F(FrmLiensTest, OnACompanyCopyTheMemberGetsItsCopyWhichFermerKeeps)
{
    // The company has a copy at sequence 50 but person 10 has none, so the drop has to make one.
    addContact(Company, 50, 1, QStringLiteral("EARL DU BOIS"));
    TFrmLiens* frame = openLinks(Company, 1, 50);
    ASSERT_NE(frame, nullptr);
    frame->GridSocDragDrop(drag({person(10)}));
    EXPECT_EQ(companyLinks(), QStringLiteral("10/50:101001"));
    // The member's copy is visible to the second connection before the card is saved, so it was
    // committed apart from the link.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from GEN_INDIV where NUM_INDIV = 10 and SEQ_INDIV = 50")),
              QStringLiteral("1"));
    // A second role of the same member in the same copy finds its copy there.
    frame->QIndivSoc->append();
    frame->QIndivSoc->fieldByName(QStringLiteral("NUM_INDIV_LIA"))->setValue(10);
    frame->QIndivSoc->fieldByName(QStringLiteral("LIBELLE_LIA"))->setValue(QStringLiteral("Associé"));
    frame->QIndivSoc->post();
    EXPECT_EQ(companyLinks(), QStringLiteral("10/50:101001|10/50:101002"));

    // Closing without Ok gives up the links, which were only in the card's transaction. The
    // member's copy is beyond its reach by then and stays.
    card->closeWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from LIA_INDIV_SOC")), QStringLiteral("0"));
    EXPECT_EQ(committed(QStringLiteral("select count(*) from GEN_INDIV where NUM_INDIV = 10 and SEQ_INDIV = 50")),
              QStringLiteral("1"));
}

TEST_F(FrmLiensTest, DetailsOpenTheMembersCardAndDeleteAsksFirst)
{
    TFrmLiens* frame = openLinks(Group, 2);
    ASSERT_NE(frame, nullptr);
    frame->GridGrpDragDrop(drag({TDraggedPerson{Company, 0, 1, QStringLiteral("EARL DU BOIS")}}));
    // Emptied so that only the opening caused by the button is compared.
    main.opened.clear();
    frame->btDetGrp->click();
    EXPECT_EQ(main.opened, QStringList({QStringLiteral("2/1/0 EARL DU BOIS ")}));

    // The button gives the hint and adds nothing, as the unchanged links further down confirm.
    frame->btAddGrp->click();
    EXPECT_EQ(environment.messages.lastText(), TFrmLiens::AddHint);
    // No keeps the link and Yes removes it, so both answers are tried on the same row.
    environment.messages.answers = {ui::MessageAnswer::No};
    frame->btDelGrp->click();
    EXPECT_EQ(groupLinks(), QStringLiteral("2/0"));
    environment.messages.answers = {ui::MessageAnswer::Yes};
    frame->btDelGrp->click();
    EXPECT_EQ(groupLinks(), QString());
}

// The page as a user sees it, kept beside the test program.
TEST_F(FrmLiensTest, TheLinksPageOfACompanyWithMembersAndItsTree)
{
    addContact(5, 0, 1, QStringLiteral("SCI DU PRE"));
    // The links are committed before the card opens, so the page finds them as links saved
    // earlier.
    for (const auto& [member, type] : {std::pair{10, 101001}, {11, 101002}, {5, 101002}})
        exec(QStringLiteral("insert into LIA_INDIV_SOC (NUM_INDIV_LIA, NUM_SOC_LIA, SEQ_INDIV_LIA, SEQ_SOC_LIA, "
                            "TYP_LIA) values (?, ?, 0, 0, ?)"),
             {member, Company, type});
    exec(QStringLiteral("insert into LIA_INDIV_GROUP (NUM_GRP_LIA, NUM_INDIV_LIA, SEQ_GRP_LIA, SEQ_INDIV_LIA) "
                        "values (?, ?, 0, 0)"),
         {Group, Company});
    TFrmLiens* frame = openLinks(Company, 1);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->QIndivSoc->recordCount(), 3);
    // The root has two headings, one for the members and one for the groups.
    EXPECT_EQ(frame->FrmLiaIndiv->mTree->topLevelItem(0)->childCount(), 2);
    card->resize(900, 600);
    // The new size takes effect through events, which must run before the picture is taken.
    QCoreApplication::processEvents();
    // Only the saving is checked; what the picture shows is left for a person to look at.
    EXPECT_TRUE(card->grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("links_page_company.png"))));
}

} // namespace

TEST_F(FrmLiensTest, ALinkTheDatabaseRefusesIsDroppedAndTheCardStillSaves)
{
    // Each case holds a card, an action the database refuses and the table in which one good link
    // must survive.
    const struct {
        const char* what;
        int number;
        int kind;
        std::function<void(TFrmLiens*)> refused;
        const char* table;
    } cases[] = {
        {"a group member dropped twice", Group, 2, [](TFrmLiens* frame) { frame->GridGrpDragDrop(drag({person(10)})); },
         "LIA_INDIV_GROUP"},
        {"a company member typed that does not exist", Company, 1,
         [](TFrmLiens* frame) {
             frame->QIndivSoc->append();
             frame->QIndivSoc->fieldByName(QStringLiteral("NUM_INDIV_LIA"))->setValue(999);
             frame->QIndivSoc->post();
         },
         "LIA_INDIV_SOC"},
    };
    for (const auto& one : cases) {
        TFrmLiens* frame = openLinks(one.number, one.kind);
        ASSERT_NE(frame, nullptr) << one.what;
        // This name hides the fixture's links method inside the loop. The reference follows the
        // dataset of the card's kind.
        db::Query& links = one.kind == 2 ? *frame->QIndivGrp : *frame->QIndivSoc;
        // A good link goes in first. In the group case the refused action repeats it and so meets
        // the duplicate; in both cases it shows that earlier work is kept.
        if (one.kind == 2)
            frame->GridGrpDragDrop(drag({person(10)}));
        else
            frame->GridSocDragDrop(drag({person(10)}));
        EXPECT_THROW(one.refused(frame), db::DatabaseError) << one.what;
        // The refused row must be gone at once. If it stayed pending or in edit, Ok would try it
        // again and the whole save would fail.
        EXPECT_FALSE(links.updatesPending()) << one.what;
        EXPECT_FALSE(links.isEditing()) << one.what;
        EXPECT_EQ(links.recordCount(), 1) << one.what;

        const QString name = one.kind == 2 ? QStringLiteral("NOM_INDIV") : QStringLiteral("RAISON_INDIV");
        // A change to the contact itself gives Ok something more to write, and the new name read
        // back later proves that the save went through.
        card->QDetail->edit();
        card->QDetail->fieldByName(name)->setValue(QStringLiteral("RENOMME"));
        EXPECT_NO_THROW(card->btOk->click()) << one.what;
        // Deletes the card before the next round opens another one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(committed(QStringLiteral("select count(*) from %1").arg(QLatin1String(one.table))),
                  QStringLiteral("1"))
            << one.what;
        EXPECT_EQ(committed(QStringLiteral("select %1 from GEN_INDIV where NUM_INDIV = %2 and SEQ_INDIV = 0")
                                .arg(name)
                                .arg(one.number)),
                  QStringLiteral("RENOMME"))
            << one.what;
    }
}

TEST_F(FrmLiensTest, ACardOpenedReadOnlyTakesNoLinkAndHistoriserSavesNothingOfIt)
{
    // The other workstation needs a connection and a number of its own, so that its lock stands
    // against the card's.
    std::unique_ptr<db::Database> other = database.connect();
    TStandInMainWindow otherWorkstation;
    otherWorkstation.setLockDatabase(other.get(), 2);
    // The name must be the one the card asks for, which is AM009C2 for this company.
    const QString lock = QStringLiteral("AM009C%1").arg(Company);
    exec(QStringLiteral("insert into LIA_INDIV_SOC (NUM_INDIV_LIA, NUM_SOC_LIA, TYP_LIA) values (11, ?, 101001)"),
         {Company});
    // Two roads to the same read-only card. Each is undone at the end of its round, so the second
    // does not run under the lock of the first.
    const struct {
        const char* why;
        std::function<void()> makeReadOnly;
        std::function<void()> undo;
    } cases[] = {
        {"held by another workstation", [&] { ASSERT_TRUE(otherWorkstation.Lock(lock, QString(), false).isEmpty()); },
         [&] { otherWorkstation.UnLock(lock, QString()); }},
        {"no right to change contacts",
         [&] {
             environment.services.allowAll = false;
             environment.services.rights = {QStringLiteral("FIC_INDIV/1")};
         },
         [&] { environment.services.allowAll = true; }},
    };
    for (const auto& one : cases) {
        // The lock or the missing right has to be in place before the card opens, since the card
        // is expected to be read-only from the start.
        one.makeReadOnly();
        TFrmLiens* frame = openLinks(Company, 1);
        ASSERT_NE(frame, nullptr) << one.why;
        // Stops the test if the card can be changed, because the refusals below would then mean
        // nothing.
        ASSERT_FALSE(card->btEnregDet->isEnabled()) << one.why;
        EXPECT_TRUE(frame->GridSoc->ReadOnly()) << one.why;
        EXPECT_ANY_THROW(frame->GridSocDragDrop(drag({person(10)}))) << one.why;
        // The live links must still be member 11 alone, so the refused drop of person 10 was not
        // saved along with the history.
        card->pgIndiv->setCurrentWidget(card->tsHisto);
        card->btHisto->click();
        EXPECT_EQ(committed(QStringLiteral("select list(NUM_INDIV_LIA) from LIA_INDIV_SOC where SEQ_SOC_LIA = 0")),
                  QStringLiteral("11"))
            << one.why;

        // With Yes queued, the refusal can only come from the read-only state and not from the
        // answer.
        environment.messages.answers = {ui::MessageAnswer::Yes};
        EXPECT_ANY_THROW(frame->btDelClick()) << one.why;
        EXPECT_EQ(companyLinks(), QStringLiteral("11/0:101001")) << one.why;
        // The card is closed and deleted before the undo, so the next round starts with a new card
        // in its own state.
        card->closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        one.undo();
    }
}

TEST_F(FrmLiensTest, AMemberBeingEditedSurvivesLeavingTheLinksPageAndComingBack)
{
    exec(QStringLiteral(
             "insert into LIA_INDIV_GROUP (NUM_GRP_LIA, NUM_INDIV_LIA, OBS_FONCTION_LIA) values (?, 10, 'avant')"),
         {Group});
    TFrmLiens* frame = openLinks(Group, 2);
    ASSERT_NE(frame, nullptr);
    // The edit is not posted before the page is left. Reading the links afresh on the way back
    // would put "avant" in its place.
    frame->QIndivGrp->edit();
    frame->QIndivGrp->fieldByName(QStringLiteral("OBS_FONCTION_LIA"))->setValue(QStringLiteral("après"));
    card->pgIndiv->setCurrentWidget(card->tsGroupe);
    card->pgIndiv->setCurrentWidget(card->tsLiens);
    EXPECT_EQ(frame->QIndivGrp->fieldByName(QStringLiteral("OBS_FONCTION_LIA"))->asString(), QStringLiteral("après"));
    // Ok also has to post the row still in edit, and the second connection then reads the new
    // text.
    card->btOk->click();
    EXPECT_EQ(committed(QStringLiteral("select OBS_FONCTION_LIA from LIA_INDIV_GROUP")), QStringLiteral("après"));
}

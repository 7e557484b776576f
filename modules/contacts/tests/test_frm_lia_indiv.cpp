// The link tree of a contact: its headings and node texts by kind, the
// images of members, expansions by click (once in the whole tree, never for
// the root contact, always in the live version) and the cards a
// double-click opens.

#include "modules/contacts/UFrmLiaIndiv.h"

#include "FormTestSupport.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UStandInMainWindow.h"
#include "db/testing/committed_statement.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

// Lays out small networks of contacts and links in a test database, lets the frame draw them and
// compares the outline returned by shape with the expected lines. Clicks are played by passing a
// node, found by its text, to the frame's handlers. A double-click ends at the main window, which
// here only writes down what it was asked to open. Links have to be inserted before the call that
// reads them, be it GetTreeIndiv or a click that expands a node.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// Leaves one line for each card asked for: number, kind and sequence, then the caption. A member
// gives for instance "5/1/0 5: SCI DU PRE  (Gérant)".
class RecordingWindow : public TStandInMainWindow {
public:
    TFMainMDI* CreateUAM009C(int mNumIndiv, int mTypIndiv, TFMainLstData*, const QString& mCaption,
                             int mSEQ_INDIV) override
    {
        opened << QStringLiteral("%1/%2/%3 %4").arg(mNumIndiv).arg(mTypIndiv).arg(mSEQ_INDIV).arg(mCaption);
        // No card is made, so the frame has to accept null as an answer.
        return nullptr;
    }
    QStringList opened;
};

class FrmLiaIndivTest : public ::testing::Test {
protected:
    FrmLiaIndivTest()
    {
        environment.main->hide();
        TFormEnvironment::current().mainWindow = &main;
        addContact(2, 0, 1, QStringLiteral("EARL DU BOIS"));
        addContact(5, 0, 1, QStringLiteral("SCI DU PRE"));
        addContact(6, 0, 1, QStringLiteral("GAEC DES CHAMPS"));
        addContact(3, 0, 2, QStringLiteral("Groupe bio"));
        for (int person = 10; person <= 12; ++person)
            addContact(person, 0, 0, QStringLiteral("NOM%1").arg(person));
    }
    // The environment is shared by the whole process. Its own window is put back before the
    // members are destroyed, so the global pointer does not outlive main.
    ~FrmLiaIndivTest() override { TFormEnvironment::current().mainWindow = environment.main.get(); }

    void exec(const QString& sql, const QVariantList& params = {})
    {
        testdb::execute(*database.connection, sql, params);
    }
    // Kind 0 is a person, 1 a company and 2 a group. Only a person gets the first name Jean; the
    // others get null, which shows in the node texts.
    void addContact(int number, int sequence, int kind, const QString& name)
    {
        exec(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV, "
                            "RAISON_INDIV, PNOM_INDIV) values (?, ?, 'A029', ?, ?, ?, ?)"),
             {number, sequence, kind, name, name, kind == 0 ? QVariant(QStringLiteral("Jean")) : QVariant()});
    }
    // Both ends of the link get the same sequence: 0 joins the live versions, another number the
    // copies that bear it.
    void linkToCompany(int member, int company, int sequence = 0)
    {
        exec(QStringLiteral("insert into LIA_INDIV_SOC (NUM_INDIV_LIA, NUM_SOC_LIA, SEQ_INDIV_LIA, SEQ_SOC_LIA, "
                            "TYP_LIA) values (?, ?, ?, ?, 101001)"),
             {member, company, sequence, sequence});
    }
    void linkToGroup(int member, int group, int sequence = 0)
    {
        exec(QStringLiteral("insert into LIA_INDIV_GROUP (NUM_GRP_LIA, NUM_INDIV_LIA, SEQ_GRP_LIA, SEQ_INDIV_LIA, "
                            "NUM_FONCTION_LIA) values (?, ?, ?, ?, 203001)"),
             {group, member, sequence, sequence});
    }

    // The tree as indented lines "text [image]", expanded nodes marked "+".
    QStringList shape() const
    {
        QStringList lines;
        // The lambda calls itself by name, which is why it is a std::function. Children follow
        // their parent, two blanks deeper, and an empty heading gets no plus even if it counts as
        // expanded.
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* node, int depth) {
            lines << QString(depth * 2, u' ') + node->text(0) + QStringLiteral(" [%1]").arg(TFrmLiaIndiv::imageOf(node))
                    + (node->childCount() && node->isExpanded() ? QStringLiteral("+") : QString());
            for (int child = 0; child < node->childCount(); ++child)
                walk(node->child(child), depth + 1);
        };
        for (int top = 0; top < frame.mTree->topLevelItemCount(); ++top)
            walk(frame.mTree->topLevelItem(top), 0);
        return lines;
    }
    // Finds equal texts at every depth. The callers use value(0), which is null and not an error
    // when nothing matches.
    QList<QTreeWidgetItem*> nodes(const QString& text) const
    {
        return frame.mTree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    }

    // The order of these members counts: environment and frame take the connection of database, so
    // it is created first and destroyed last.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
    RecordingWindow main;
    TFrmLiaIndiv frame{nullptr, database.connection.get()};
};

TEST_F(FrmLiaIndivTest, AnIndividualWithoutLinksShowsTwoEmptyHeadings)
{
    frame.GetTreeIndiv(10, 0);
    EXPECT_EQ(shape(), QStringList({"NOM10 Jean [0]+", "  Sociétés [3]", "  Groupes [3]"}));
}

TEST_F(FrmLiaIndivTest, EachKindShowsItsLinks)
{
    linkToCompany(10, 2);
    linkToCompany(5, 2);
    linkToGroup(10, 3);
    linkToGroup(2, 3);
    linkToGroup(6, 3);
    frame.GetTreeIndiv(10, 0);
    // Person 10 appears again among the members of its own company, and the company is unfolded
    // while group 3 stays a leaf although it has members. Members come by name and not by number,
    // so NOM10 stands before SCI DU PRE. A company leaves a blank where a person has the first
    // name, hence the two blanks before its role.
    EXPECT_EQ(shape(),
              QStringList({"NOM10 Jean [0]+", "  Sociétés [3]+", "    2: EARL DU BOIS (Gérant) [1]+",
                           "      Membres [3]+", "        10: NOM10 Jean (Gérant) [0]",
                           "        5: SCI DU PRE  (Gérant) [1]", "  Groupes [3]+", "    3: Groupe bio [4]"}));
    frame.GetTreeIndiv(2, 0);
    EXPECT_EQ(shape(),
              QStringList({"EARL DU BOIS [1]+", "  Membres [3]+", "    10: NOM10 Jean (Gérant) [0]",
                           "    5: SCI DU PRE  (Gérant) [1]", "  Groupes [3]+", "    3: Groupe bio [4]"}));
    frame.GetTreeIndiv(3, 0);
    EXPECT_EQ(shape(),
              QStringList({"Groupe bio [4]+", "  Membres [3]+", "    2: EARL DU BOIS  [1]",
                           "    6: GAEC DES CHAMPS  [1]", "    10: NOM10 Jean [0]", "  Groupes [3]"}));
}

TEST_F(FrmLiaIndivTest, ACompanyMemberThatIsACompanyOpensACompanyCard)
{
    linkToCompany(5, 2);
    frame.GetTreeIndiv(2, 0);
    QTreeWidgetItem* member = nodes(QStringLiteral("5: SCI DU PRE  (Gérant)")).value(0);
    ASSERT_NE(member, nullptr);
    // Of the three double-clicks only the one on the member opens a card; the root and a heading
    // leave no line.
    frame.mTreeDblClick(member);
    frame.mTreeDblClick(frame.mTree->topLevelItem(0));
    frame.mTreeDblClick(nodes(QStringLiteral("Membres")).value(0));
    EXPECT_EQ(main.opened, QStringList({"5/1/0 5: SCI DU PRE  (Gérant)"}));
}

TEST_F(FrmLiaIndivTest, AMemberShownTwiceExpandsWhereFirstClickedAndTheRootNever)
{
    for (int company : {2, 6}) {
        // Persons 10 and 11 belong to both companies, so each of them appears twice below the
        // root.
        linkToCompany(10, company);
        linkToCompany(11, company);
    }
    linkToGroup(11, 3);
    frame.GetTreeIndiv(10, 0);
    const QList<QTreeWidgetItem*> root = nodes(QStringLiteral("10: NOM10 Jean (Gérant)"));
    ASSERT_EQ(root.size(), 2);
    // The root contact stands among the members of its own companies. Unfolding it there would
    // repeat the tree inside itself.
    frame.mTreeClick(root[0]);
    EXPECT_EQ(root[0]->childCount(), 0);

    const QList<QTreeWidgetItem*> twice = nodes(QStringLiteral("11: NOM11 Jean (Gérant)"));
    ASSERT_EQ(twice.size(), 2);
    // The second occurrence is clicked first, to show that the click decides and not the position.
    // Once it is open, the other occurrence has to stay closed.
    frame.mTreeClick(twice[1]);
    EXPECT_EQ(twice[1]->childCount(), 2);
    EXPECT_EQ(twice[1]->child(1)->child(0)->text(0), QStringLiteral("3: Groupe bio"));
    frame.mTreeClick(twice[0]);
    EXPECT_EQ(twice[0]->childCount(), 0);
}

TEST_F(FrmLiaIndivTest, ACopysTreeShowsItsSequenceAndAnExpansionTheLiveLinks)
{
    // Sequence 50 holds copies of company 2 and person 10 with one link between them. Person 11
    // and company 6 are linked in the live version only.
    addContact(2, 50, 1, QStringLiteral("EARL DU BOIS"));
    addContact(10, 50, 0, QStringLiteral("NOM10"));
    linkToCompany(10, 2, 50);
    linkToCompany(10, 2);
    linkToCompany(11, 2);
    linkToCompany(10, 6);
    frame.GetTreeIndiv(2, 50);
    // Person 11 is missing here, because the tree of a copy shows the links of its own sequence.
    EXPECT_EQ(shape(),
              QStringList({"EARL DU BOIS [1]+", "  Membres [3]+", "    10: NOM10 Jean (Gérant) [0]", "  Groupes [3]"}));
    QTreeWidgetItem* member = nodes(QStringLiteral("10: NOM10 Jean (Gérant)")).value(0);
    ASSERT_NE(member, nullptr);
    frame.mTreeClick(member);
    QStringList companies;
    for (int i = 0; i < member->child(0)->childCount(); ++i)
        companies << member->child(0)->child(i)->text(0);
    // Company 6 can only come from the live links, as the copies have no link to it.
    EXPECT_EQ(companies, QStringList({"2: EARL DU BOIS (Gérant)", "6: GAEC DES CHAMPS (Gérant)"}));
    frame.mTreeDblClick(member);
    // The card, unlike the expansion, keeps to the sequence of the tree: it opens on 50 and not on
    // 0.
    EXPECT_EQ(main.opened, QStringList({"10/0/50 10: NOM10 Jean (Gérant)"}));
}

TEST(FrmLiaIndivNumber, TheNumberIsTheTextBeforeTheFirstColon)
{
    // The colon inside the brackets has no effect, since the first one ends the number. Without a
    // colon the whole text is read, so "7" gives 7 and a heading gives 0.
    EXPECT_EQ(TFrmLiaIndiv::NumeroRUO(QStringLiteral("12: DUPONT Jean (Gérant: associé)")), 12);
    EXPECT_EQ(TFrmLiaIndiv::NumeroRUO(QStringLiteral("7")), 7);
    EXPECT_EQ(TFrmLiaIndiv::NumeroRUO(QStringLiteral("Membres")), 0);
}

} // namespace

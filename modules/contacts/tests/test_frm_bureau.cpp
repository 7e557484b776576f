// The desk on a real database: one group per kind of element in the order of
// the kinds, the newest first; another user's private elements never shown;
// the extended view adding the contacts linked to the person; the dossier's
// desk whatever the contact; what a double click opens.

#include "modules/contacts/UFrmBureau.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UStandInMainWindow.h"
#include "platform/db/query.h"
#include "platform/ui/grouped_list.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class MailRecordingMain : public TStandInMainWindow {
public:
    // Each call becomes one line, number|caption|type|carnet, so a test can compare count, order
    // and arguments at once. The null result means no window was created.
    TFMainMDI* CreateUAM006B(int mNumCou, TFMainLstData*, const QString& mCaption, const QString& mTypeCourrier,
                             int mNumCarnet) override
    {
        mailCalls << QStringLiteral("%1|%2|%3|%4").arg(mNumCou).arg(mCaption, mTypeCourrier).arg(mNumCarnet);
        return nullptr;
    }
    QStringList mailCalls;
};

class DeskTest : public ::testing::Test {
protected:
    DeskTest()
    {
        formtest::ensureApplication();
        // Set before any desk loads, since the session's user decides which private elements are
        // listed.
        Session::current().userNumber = 1;
        // The name fills both NOM_INDIV and RAISON_INDIV because %3 stands twice in the statement.
        // The company flag is %2, so it is given before the two names.
        const auto contact = [this](int number, const char* name, const char* first, int company) {
            database.exec(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, "
                                         "NOM_INDIV, PNOM_INDIV, RAISON_INDIV) values (%1, 0, 'A035', %2, '%3', '%4', "
                                         "'%3')")
                              .arg(number)
                              .arg(company)
                              .arg(QLatin1String(name), QLatin1String(first)));
        };
        contact(500, "LE GALL", "Yann", 0);
        contact(600, "GAEC DU VAL", "", 1);
        contact(700, "AUTRE", "Anne", 0);
        // Links person 500 to company 600, which is what brings the company's elements into the
        // extended view of 500. Contact 700 has no link and must not appear there.
        database.exec(
            QStringLiteral("insert into LIA_INDIV_SOC (NUM_INDIV_LIA, NUM_SOC_LIA, TYP_LIA) values (500, 600, 1)"));
        // The dossier is text placed without quotes in the statement: "null" becomes an SQL null
        // and "77" a number.
        const auto planning = [this](int number, int contact, int user, int privee, const char* start, const char* end,
                                     const char* label, const char* dossier) {
            database.exec(
                QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, NUM_INDIV_PLAN, SEQ_INDIV_PLAN, "
                               "NUM_CONS_PLAN, PRIVEE_PLAN, DATE_TIME_DEB_PLAN, DATE_TIME_FIN_PLAN, "
                               "LIBELLE_PLAN, NUM_SUIV_PLAN) values (%1, %2, 0, %3, %4, '%5', '%6', '%7', %8)")
                    .arg(number)
                    .arg(contact)
                    .arg(user)
                    .arg(privee)
                    .arg(QLatin1String(start), QLatin1String(end), QLatin1String(label), QLatin1String(dossier)));
        };
        // The six rows cover the cases: 1 and 6 are public on contact 500, 2 is private to user 1,
        // 3 private to user 2, 4 belongs to the linked company, and 5 to an unlinked contact but
        // to dossier 77. They are not inserted in date order, so the sorting is really tested.
        planning(1, 500, 1, 0, "2026-03-02 09:00", "2026-03-02 10:30", "Visite", "null");
        planning(2, 500, 1, 1, "2026-03-05 09:00", "2026-03-05 09:15", "Le mien", "null");
        planning(3, 500, 2, 1, "2026-03-06 09:00", "2026-03-06 09:15", "Prive autre", "null");
        planning(4, 600, 2, 0, "2026-02-01 08:00", "2026-02-01 12:00", "Chez la societe", "null");
        planning(5, 700, 2, 0, "2026-01-01 08:00", "2026-01-01 09:00", "Du dossier", "77");
        planning(6, 500, 1, 0, "2026-01-07 08:00", "2026-01-12 20:00", "Longue", "null");
        database.exec(QStringLiteral("insert into GEN_APPEL_TEL (NUM_APPEL_TEL, NUM_INDIV_TEL, SEQ_INDIV_TEL, "
                                     "DATE_DEB_TEL, NUM_CONS_TEL, MOTIF_TEL) values (11, 500, 0, '2026-02-03', 1, "
                                     "'Rappel')"));
        database.exec(QStringLiteral("insert into GEN_COURRIER (NUM_COU, TYPE_COU, DATE_COU, NUM_CONS_COU, "
                                     "LIBELLE_COU, NUM_EXPEDITEUR_COU) values (21, 'E', '2026-02-04', 1, 'Lettre', "
                                     "500)"));
        // Mail 21 is tied to contact 500 twice, as its sender in the row above and by this link,
        // and is expected under both Courrier and Expéditeur.
        database.exec(QStringLiteral("insert into LIA_INDIV_COURRIER (NUM_COU, NUM_INDIV_COU) values (21, 500)"));
        database.exec(QStringLiteral("insert into FAC_COMMANDE (NUM_COM, NUM_INDIV_COM, DATE_COM, NUM_CONS_COM, "
                                     "LIBELLE_COM) values (31, 500, '2026-02-05', 1, 'Facture conseil')"));
        database.exec(QStringLiteral("insert into GEN_TACHE (NUM_TAC, LIBELLE_TAC, NUM_CONS_TAC, NUM_INDIV_TAC, "
                                     "SEQ_INDIV_TAC, DATE_DEB_TAC) values (41, 'Relancer', 1, 500, 0, '2026-02-06')"));
    }
    // The session outlives the fixture, so the user is cleared for the tests that follow.
    ~DeskTest() override { Session::current().userNumber = 0; }

    // Group caption: the element's labels, in list order.
    static QList<QPair<QString, QStringList>> shown(const TFrmBureau& desk)
    {
        // A list of pairs rather than a map, so that a comparison also checks the order of the
        // groups.
        QList<QPair<QString, QStringList>> groups;
        for (int g = 0; g < desk.lstPlan->topLevelItemCount(); ++g) {
            QTreeWidgetItem* group = desk.lstPlan->topLevelItem(g);
            QStringList labels;
            for (int e = 0; e < group->childCount(); ++e)
                labels << group->child(e)->text(TFrmBureau::Libelle);
            // A group row carries its caption in the Icon column, while an element's label is in
            // the Libelle column.
            groups.append({group->text(TFrmBureau::Icon), labels});
        }
        return groups;
    }

    // The environment uses the database's connection, so the database is declared first and
    // destroyed last.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
};

using Groups = QList<QPair<QString, QStringList>>;

} // namespace

TEST_F(DeskTest, GroupsTheKindsInOrderNewestFirstAndHidesOtherUsersPrivateElements)
{
    TFrmBureau desk(nullptr, database.connection.get());
    EXPECT_TRUE(desk.chkExtended->isChecked());
    desk.SetIndiv(500, true);
    // Planning runs from 5 March to 2 March, 1 February and 7 January. "Prive autre" would come
    // first by date but is private to user 2, and "Du dossier" belongs to a contact not linked to
    // 500.
    const Groups expected{
        {"Contact", {"Rappel"}},
        {"Courrier", {"Lettre"}},
        {"Expéditeur", {"Lettre"}},
        {"Facture", {"Facture conseil"}},
        {"Planning", {"Le mien", "Visite", "Chez la societe", "Longue"}},
        {"Tâches", {"Relancer"}},
    };
    EXPECT_EQ(shown(desk), expected);
    // Group 4 is Planning and its child 1 is "Visite", after the newer "Le mien". The checks below
    // rely on these positions.
    QTreeWidgetItem* visit = desk.lstPlan->topLevelItem(4)->child(1);
    EXPECT_EQ(visit->text(TFrmBureau::Individu), QStringLiteral("LE GALL Yann"));
    EXPECT_EQ(visit->text(TFrmBureau::Debut), QStringLiteral("02/03/2026 09:00"));
    // From 09:00 to 10:30 is 90 minutes, shown as hours in decimals: 1,50.
    EXPECT_EQ(visit->text(TFrmBureau::Duree), QStringLiteral("1,50 H"));
    EXPECT_EQ(visit->text(TFrmBureau::Agent), QStringLiteral("MARTIN Paul"));
    EXPECT_EQ(visit->text(TFrmBureau::Numero), QStringLiteral("1"));
    EXPECT_EQ(visit->text(TFrmBureau::Type), QStringLiteral("PLANNING"));
    // The image number is kept as data on the Icon column, not as text.
    EXPECT_EQ(visit->data(TFrmBureau::Icon, Qt::UserRole).toInt(), 80);
    // "Le mien" lasts 15 minutes, a quarter of an hour.
    EXPECT_EQ(desk.lstPlan->topLevelItem(4)->child(0)->text(TFrmBureau::Duree), QStringLiteral("0,25 H"));
    // Durations read like the grids' amounts, thousands grouped.
    EXPECT_EQ(desk.lstPlan->topLevelItem(4)->child(3)->text(TFrmBureau::Duree), QStringLiteral("132,00 H"));
    EXPECT_TRUE(desk.lstPlan->isColumnHidden(TFrmBureau::Observation));
    EXPECT_TRUE(desk.lstPlan->isColumnHidden(TFrmBureau::Numero));
    EXPECT_TRUE(desk.lstPlan->isColumnHidden(TFrmBureau::Type));

    // The other user sees his private element and not the first user's.
    Session::current().userNumber = 2;
    // The desk is loaded again because the list already shown was read for user 1. Only the
    // private element changes: "Prive autre" takes the place of "Le mien", and the public ones
    // stay for both users.
    desk.SetIndiv(500, true);
    EXPECT_EQ(shown(desk)[4].second, (QStringList{"Prive autre", "Visite", "Chez la societe", "Longue"}));
}

TEST_F(DeskTest, TheSimpleViewListsOnlyThePersonsOwnElements)
{
    TFrmBureau desk(nullptr, database.connection.get());
    desk.SetIndiv(500, true);
    EXPECT_TRUE(shown(desk)[4].second.contains(QStringLiteral("Chez la societe")));
    // Changing the box reloads the list by itself, with no new SetIndiv. Only the company's
    // element drops out; the three of the person remain in the same order.
    desk.chkExtended->setChecked(false);
    EXPECT_EQ(shown(desk)[4].second, (QStringList{"Le mien", "Visite", "Longue"}));
    desk.chkExtended->setChecked(true);
    EXPECT_TRUE(shown(desk)[4].second.contains(QStringLiteral("Chez la societe")));
}

TEST_F(DeskTest, ADossiersDeskHidesTheExtendedViewAndListsItsElementsWhateverTheContact)
{
    TFrmBureau desk(nullptr, database.connection.get());
    desk.QPlanning->setParam(QStringLiteral("pNUM_CONS"), 1);
    // No contact is chosen: element 5 belongs to contact 700 and to user 2, and is listed because
    // its dossier is 77 and it is not private.
    desk.SetSuivi(77, true);
    EXPECT_TRUE(desk.chkExtended->isHidden());
    EXPECT_EQ(shown(desk), (Groups{{"Planning", {"Du dossier"}}}));
}

TEST_F(DeskTest, OpenQueryLoadsOnceAndDetailsShowTheObservation)
{
    database.exec(QStringLiteral("update GEN_PLANNING set OBS_PLAN = 'Apporter le dossier' where NUM_PLAN = 1"));
    TFrmBureau desk(nullptr, database.connection.get());
    // With false the contact is only remembered; nothing is listed until OpenQuery.
    desk.SetIndiv(500, false);
    EXPECT_EQ(desk.lstPlan->topLevelItemCount(), 0);
    desk.OpenQuery();
    EXPECT_EQ(desk.lstPlan->topLevelItemCount(), 6);
    database.exec(QStringLiteral("delete from GEN_TACHE"));
    // The task is already deleted, so six groups still showing proves that a second OpenQuery does
    // not read again.
    desk.OpenQuery();
    EXPECT_EQ(desk.lstPlan->topLevelItemCount(), 6);
    // The refresh button does read again: the Tâches group, left without elements, disappears. It
    // was the last one, so Planning keeps index 4 for the checks below.
    desk.btRefresh->click();
    EXPECT_EQ(desk.lstPlan->topLevelItemCount(), 5);

    // The button is a toggle: this click shows the observation both as a column and as a preview
    // under the row, and the next one hides both.
    desk.btDetails->click();
    EXPECT_FALSE(desk.lstPlan->isColumnHidden(TFrmBureau::Observation));
    QTreeWidgetItem* visit = desk.lstPlan->topLevelItem(4)->child(1);
    EXPECT_TRUE(desk.lstPlan->previewVisible());
    EXPECT_EQ(desk.lstPlan->previewText(visit), QStringLiteral("Apporter le dossier"));
    EXPECT_EQ(visit->text(TFrmBureau::Observation), QStringLiteral("Apporter le dossier"));
    EXPECT_EQ(desk.lstPlan->groupHeight(), 34);
    desk.btDetails->click();
    EXPECT_FALSE(desk.lstPlan->previewVisible());
    EXPECT_TRUE(desk.lstPlan->isColumnHidden(TFrmBureau::Observation));
    // Details are switched on again, so collapsing, expanding and the picture below are done with
    // the previews visible.
    desk.btDetails->click();
    desk.btCollapse->click();
    EXPECT_FALSE(desk.lstPlan->topLevelItem(0)->isExpanded());
    desk.btExpand->click();
    EXPECT_TRUE(desk.lstPlan->topLevelItem(0)->isExpanded());

    desk.resize(900, 360);
    desk.show();
    // Checks only that the desk can be drawn and the picture written beside the test program; its
    // content is not compared.
    EXPECT_TRUE(desk.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("desk.png"))));
}

// Needs no database or desk: the functions tested are static and work from the type text alone.
TEST(DeskKinds, CaptionsIconsAndOpenings)
{
    const struct {
        const char* type;
        const char* caption;
        int image;
        TFrmBureau::Opening opening;
    } cases[] = {
        {"PLANNING", "Planning", 80, TFrmBureau::Opening::Planning},
        {"APPEL", "Contact", 95, TFrmBureau::Opening::Request},
        {"COURRIER", "Courrier", 27, TFrmBureau::Opening::Mail},
        {"EXPED", "Expéditeur", 144, TFrmBureau::Opening::Mail},
        {"FACTURE", "Facture", 146, TFrmBureau::Opening::Invoice},
        {"TACHE", "Tâches", 60, TFrmBureau::Opening::Nothing},
        {"INCONNU", "", -1, TFrmBureau::Opening::Nothing},
    };
    for (const auto& c : cases) {
        const TFrmBureau::Kind kind = TFrmBureau::kindOf(QLatin1String(c.type));
        // The captions are read as UTF-8 because some hold accented letters.
        EXPECT_EQ(kind.caption, QString::fromUtf8(c.caption)) << c.type;
        EXPECT_EQ(kind.image, c.image) << c.type;
        EXPECT_EQ(TFrmBureau::openingOf(QLatin1String(c.type)), c.opening) << c.type;
    }
    EXPECT_EQ(TFrmBureau::durationText(QVariant(1234.5)), QStringLiteral("1 234,50 H"));
    // A null duration gives an empty text, not "0,00 H".
    EXPECT_EQ(TFrmBureau::durationText(QVariant()), QString());
}

TEST_F(DeskTest, ASendersMailOpensTheSameMailWindowAsItsContactsAndATaskNothing)
{
    MailRecordingMain main;
    TMainWindowInterface* before = TFormEnvironment::current().mainWindow;
    // The desk reaches the main window through this shared environment, so the recorder is put in
    // place before the desk is built and the former pointer restored before the recorder goes out
    // of scope.
    TFormEnvironment::current().mainWindow = &main;
    TFrmBureau desk(nullptr, database.connection.get());
    desk.SetIndiv(500, true);
    // Groups 1 and 2 are Courrier and Expéditeur, each holding mail 21, so two identical calls are
    // expected.
    desk.lstPlanDblClick(desk.lstPlan->topLevelItem(1)->child(0));
    desk.lstPlanDblClick(desk.lstPlan->topLevelItem(2)->child(0));
    desk.lstPlanDblClick(desk.lstPlan->topLevelItem(5)->child(0));
    // A group's own row is no element, so a double click on it must open nothing.
    desk.lstPlanDblClick(desk.lstPlan->topLevelItem(5));
    // A planning element is shown on the planning by the main window.
    desk.lstPlanDblClick(desk.lstPlan->topLevelItem(4)->child(0));
    desk.lstPlanDblClick(desk.lstPlan->topLevelItem(4));
    TFormEnvironment::current().mainWindow = before;
    EXPECT_EQ(main.mailCalls, (QStringList{"21|Courrier N°21||960001", "21|Courrier N°21||960001"}));
    // A single entry, the number of "Le mien": the double click on the Planning group's row added
    // none.
    EXPECT_EQ(main.shownOnPlanning, QList<int>{2});
}

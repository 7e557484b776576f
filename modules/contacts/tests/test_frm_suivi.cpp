// The dossiers frame on a real database: current and ended dossiers in two
// groups, none without rows; the extended view adding the dossiers of the
// person's company; the pages following the modules; the column widths; the
// double click opening the dossier.

#include "modules/contacts/UFrmSuivi.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UStandInMainWindow.h"
#include "modules/contacts/UFrmBureau.h"
#include "platform/ui/grouped_list.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Stands in for the main window and writes down each request to open a dossier form instead of
// opening one, so a test can compare the calls as plain text.
class DossierRecordingMain : public TStandInMainWindow {
public:
    TFMainMDI* CreateUAM024F(int mNumSuivi, TFMainLstData* mParentForm, const QString& mCaption, int mActivite) override
    {
        // The parent pointer is reduced to 1 or 0, so a request reads as one string: "82|0|82|-1"
        // is dossier 82, no parent list, caption "82", activity -1.
        calls << QStringLiteral("%1|%2|%3|%4").arg(mNumSuivi).arg(mParentForm ? 1 : 0).arg(mCaption).arg(mActivite);
        // No form is built, so the frame under test gets null back and has to cope with it.
        return nullptr;
    }
    QStringList calls;
};

// A fresh set of data for each test: person 500 linked to company 600, and contact 700 with
// neither link nor dossier.
class DossiersFrameTest : public ::testing::Test {
protected:
    // The database and environment members, though declared further down, are built before this
    // body runs, so the inserts can use the connection.
    DossiersFrameTest()
    {
        formtest::ensureApplication();
        // The session outlives the fixture, so the destructor sets the number back to 0. The
        // dossiers below carry the same user number 1.
        Session::current().userNumber = 1;
        // The name goes into both name columns, so a row shows the same text whichever one is
        // read. It is pasted between quotes in the SQL, so it must hold no apostrophe.
        for (const auto& [number, name, company] :
             {std::tuple{500, "LE GALL", 0}, std::tuple{600, "GAEC DU VAL", 1}, std::tuple{700, "SEUL", 0}})
            database.exec(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, "
                                         "NOM_INDIV, RAISON_INDIV) values (%1, 0, 'A035', %2, '%3', '%3')")
                              .arg(number)
                              .arg(company)
                              .arg(QLatin1String(name)));
        // This link alone makes the extended view cross from 500 to 600 and back.
        database.exec(
            QStringLiteral("insert into LIA_INDIV_SOC (NUM_INDIV_LIA, NUM_SOC_LIA, TYP_LIA) values (500, 600, 1)"));
        // The end date is pasted as bare SQL, so a caller passes either the word null or a literal
        // with its own quotes. The admin text gets its quotes from the statement.
        const auto dossier = [this](int number, int contact, const char* end, const char* admin) {
            database.exec(QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, DATE_FIN_SUIV, "
                                         "NUM_CONS_SUIV, NUM_ACT_SUIV, NUM_INDIV_SUIV, NUM_ADM_SUIV) values (%1, "
                                         "'2025-01-02', %2, 1, 900001, %3, '%4')")
                              .arg(number)
                              .arg(QLatin1String(end))
                              .arg(contact)
                              .arg(QLatin1String(admin)));
        };
        // No end date puts 81 among the current dossiers, while 82 has one and counts as ended. 83
        // belongs to the company and reaches person 500 only through the link.
        dossier(81, 500, "null", "A-81");
        dossier(82, 500, "'2025-06-30'", "A-82");
        dossier(83, 600, "null", "S-83");
    }
    ~DossiersFrameTest() override { Session::current().userNumber = 0; }

    // Flattens the tree to one list, titles flush left and dossiers indented by two spaces, so one
    // comparison checks the groups, their order and their rows.
    static QStringList shown(const TFrmSuivi& frame)
    {
        QStringList rows;
        for (int g = 0; g < frame.lstSuivi->topLevelItemCount(); ++g) {
            QTreeWidgetItem* group = frame.lstSuivi->topLevelItem(g);
            rows << group->text(0);
            for (int e = 0; e < group->childCount(); ++e)
                rows << QStringLiteral("  ") + group->child(e)->text(TFrmSuivi::Admin);
        }
        return rows;
    }

    // Must stay above the environment, whose initializer takes this connection. Destruction runs
    // the other way, so the environment goes first.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
};

} // namespace

TEST_F(DossiersFrameTest, ListsCurrentAndEndedDossiersWithTheCompanysInTheExtendedView)
{
    TFrmSuivi frame(nullptr, database.connection.get());
    frame.SetSuivi(500);
    // The box has not been touched yet, so the company's S-83 shows that a new frame starts in the
    // extended view.
    EXPECT_EQ(shown(frame), (QStringList{"Suivis en cours", "  A-81", "  S-83", "Suivis terminés", "  A-82"}));
    QTreeWidgetItem* own = frame.lstSuivi->topLevelItem(0)->child(0);
    EXPECT_EQ(own->text(TFrmSuivi::Numero), QStringLiteral("81"));
    EXPECT_EQ(own->text(TFrmSuivi::Individu), QStringLiteral("LE GALL"));
    EXPECT_EQ(own->text(TFrmSuivi::Debut), QStringLiteral("02/01/2025"));
    EXPECT_EQ(own->text(TFrmSuivi::Agent), QStringLiteral("MARTIN Paul"));
    EXPECT_EQ(own->text(TFrmSuivi::Kind), QStringLiteral("SUIV"));
    EXPECT_EQ(own->data(TFrmSuivi::Icon, Qt::UserRole).toInt(), 41);
    // The hidden column still holds its text, which is why SUIV could be read from the item above.
    EXPECT_TRUE(frame.lstSuivi->isColumnHidden(TFrmSuivi::Kind));
    // Changing the box must refill the list by itself, as SetSuivi is not called again before the
    // check.
    frame.chkExtended->setChecked(false);
    EXPECT_EQ(shown(frame), (QStringList{"Suivis en cours", "  A-81", "Suivis terminés", "  A-82"}));
    // The company's frame lists its member's dossiers too.
    frame.chkExtended->setChecked(true);
    frame.SetSuivi(600);
    EXPECT_EQ(shown(frame), (QStringList{"Suivis en cours", "  A-81", "  S-83", "Suivis terminés", "  A-82"}));
}

TEST_F(DossiersFrameTest, AContactWithoutDossiersShowsNoGroup)
{
    TFrmSuivi frame(nullptr, database.connection.get());
    frame.SetSuivi(700);
    // A title is added only with rows beneath it, so an empty result leaves the tree without
    // top-level items.
    EXPECT_EQ(frame.lstSuivi->topLevelItemCount(), 0);
}

TEST_F(DossiersFrameTest, PagesFollowTheModules)
{
    // The dossiers page needs ID_SUIVIS, and the desk page appears with one of the other modules
    // listed. The desk comes to the front only when the dossiers page is absent.
    const struct {
        QStringList modules;
        bool shown, dossiers, desk, deskActive;
    } cases[] = {
        {{"ID_SUIVIS", "ID_AGENDA"}, true, true, true, false},
        {{"ID_AGENDA"}, true, false, true, true},
        {{"ID_SUIVIS"}, true, true, false, false},
        {{"ID_VENTE"}, true, false, true, true},
        {{"ID_PROSPE"}, true, false, true, true},
        {{"ID_CONTACT"}, true, false, true, true},
        {{}, false, false, false, false},
    };
    for (const auto& c : cases) {
        // The modules are replaced before the frame is built, so its constructor and HideMenus
        // both work from this case's set.
        environment.services.modules = QSet<QString>(c.modules.begin(), c.modules.end());
        TFrmSuivi frame(nullptr, database.connection.get());
        EXPECT_EQ(frame.HideMenus(), c.shown) << c.modules.join(u',').toStdString();
        EXPECT_EQ(frame.pgCTRL->isTabVisible(0), c.dossiers) << c.modules.join(u',').toStdString();
        EXPECT_EQ(frame.pgCTRL->isTabVisible(1), c.desk) << c.modules.join(u',').toStdString();
        // With both pages hidden the current page means nothing, so the last case skips this
        // check.
        if (c.shown)
            EXPECT_EQ(frame.pgCTRL->currentWidget() == frame.tsBureau, c.deskActive)
                << c.modules.join(u',').toStdString();
    }
}

TEST_F(DossiersFrameTest, TheDeskPageLoadsTheContactsDeskOnArrival)
{
    database.exec(QStringLiteral("insert into GEN_TACHE (NUM_TAC, LIBELLE_TAC, NUM_CONS_TAC, NUM_INDIV_TAC, "
                                 "SEQ_INDIV_TAC) values (41, 'Relancer', 1, 500, 0)"));
    TFrmSuivi frame(nullptr, database.connection.get());
    EXPECT_EQ(frame.frmBureau->lstPlan->headerItem()->text(TFrmBureau::Suivi), QStringLiteral("Dossier"));
    frame.SetSuivi(500);
    // Choosing a contact does not read the desk while its page is behind. The reading waits until
    // the page becomes the current one.
    EXPECT_FALSE(frame.frmBureau->loaded());
    frame.pgCTRL->setCurrentWidget(frame.tsBureau);
    EXPECT_TRUE(frame.frmBureau->loaded());
    EXPECT_EQ(frame.frmBureau->lstPlan->topLevelItemCount(), 1);
}

TEST(DossiersFrameWidths, PartsOf1076OfTheListsWidth)
{
    // The nine parts add up to 974, so 102 of the 1076 units stay free. Other widths scale in
    // proportion and round down: at 700, 64 * 700 / 1076 is 41.6 and gives 41.
    EXPECT_EQ(TFrmSuivi::columnWidths(1076), (QList<int>{30, 64, 150, 150, 100, 90, 90, 150, 150}));
    EXPECT_EQ(TFrmSuivi::columnWidths(538), (QList<int>{15, 32, 75, 75, 50, 45, 45, 75, 75}));
    EXPECT_EQ(TFrmSuivi::columnWidths(700), (QList<int>{19, 41, 97, 97, 65, 58, 58, 97, 97}));
}

TEST_F(DossiersFrameTest, ResizingSetsTheWidthsAndADoubleClickOpensTheDossier)
{
    DossierRecordingMain main;
    // The environment is shared by the process, so the earlier main window is kept and put back
    // before the local one goes out of scope.
    TMainWindowInterface* before = TFormEnvironment::current().mainWindow;
    TFormEnvironment::current().mainWindow = &main;
    {
        TFrmSuivi frame(nullptr, database.connection.get());
        frame.SetSuivi(500);
        frame.resize(900, 300);
        frame.show();
        // Lets the pending show and resize events arrive, since the column widths are set in
        // response to them.
        QCoreApplication::processEvents();
        const QList<int> widths = TFrmSuivi::columnWidths(frame.lstSuivi->width());
        for (int column = 0; column < widths.size(); ++column)
            EXPECT_EQ(frame.lstSuivi->columnWidth(column), widths[column]) << column;
        EXPECT_TRUE(
            frame.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("dossiers.png"))));
        // A group title is not a dossier: this call must record nothing, which leaves the single
        // entry expected at the end.
        frame.lstSuiviDblClick(frame.lstSuivi->topLevelItem(0));
        frame.lstSuiviDblClick(frame.lstSuivi->topLevelItem(1)->child(0));
    }
    TFormEnvironment::current().mainWindow = before;
    EXPECT_EQ(main.calls, (QStringList{"82|0|82|-1"}));
}

TEST_F(DossiersFrameTest, AHeaderClickSortsEachGroupByNumberOrDateAndKeepsTheGroupsInOrder)
{
    // Numbers that sort otherwise as text (9 before 10), and dates that sort
    // otherwise as their dd/mm/yyyy texts.
    database.exec(QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, NUM_ACT_SUIV, "
                                 "NUM_INDIV_SUIV, NUM_ADM_SUIV) values (9, '2024-12-31', 1, 900001, 500, 'A-9')"));
    database.exec(QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, NUM_ACT_SUIV, "
                                 "NUM_INDIV_SUIV, NUM_ADM_SUIV) values (100, '2025-01-01', 1, 900001, 500, 'A-100')"));
    TFrmSuivi frame(nullptr, database.connection.get());
    // Leaves out the company's S-83, so the first group holds exactly dossiers 9, 81 and 100.
    frame.chkExtended->setChecked(false);
    frame.SetSuivi(500);
    const auto current = [&frame] {
        QStringList admins;
        QTreeWidgetItem* group = frame.lstSuivi->topLevelItem(0);
        for (int e = 0; e < group->childCount(); ++e)
            admins << group->child(e)->text(TFrmSuivi::Admin);
        return admins;
    };
    frame.sortBy(TFrmSuivi::Numero, Qt::AscendingOrder);
    // Compared as texts, the numbers would give 100, 81, 9.
    EXPECT_EQ(current(), (QStringList{"A-9", "A-81", "A-100"}));
    frame.sortBy(TFrmSuivi::Numero, Qt::DescendingOrder);
    EXPECT_EQ(current(), (QStringList{"A-100", "A-81", "A-9"}));
    // The sort was descending, and by title that would put "Suivis terminés" first. The groups
    // must stay where they are while their rows move.
    EXPECT_EQ(frame.lstSuivi->topLevelItem(0)->text(0), QStringLiteral("Suivis en cours"));
    EXPECT_EQ(frame.lstSuivi->topLevelItem(1)->text(0), QStringLiteral("Suivis terminés"));
    // 31/12/2024, 01/01/2025, 02/01/2025: the dates' order, not their texts'.
    frame.sortBy(TFrmSuivi::Debut, Qt::AscendingOrder);
    // As day-first texts the order would be A-100, A-81, A-9.
    EXPECT_EQ(current(), (QStringList{"A-9", "A-100", "A-81"}));
    // A header click turns the direction at the second click.
    emit frame.lstSuivi->header()->sectionClicked(TFrmSuivi::Numero);
    // The list was sorted by date before, so the first click on another column starts ascending.
    EXPECT_EQ(current(), (QStringList{"A-9", "A-81", "A-100"}));
    emit frame.lstSuivi->header()->sectionClicked(TFrmSuivi::Numero);
    EXPECT_EQ(current(), (QStringList{"A-100", "A-81", "A-9"}));
    EXPECT_EQ(frame.lstSuivi->topLevelItem(0)->text(0), QStringLiteral("Suivis en cours"));
}

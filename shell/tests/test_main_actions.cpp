// The main window's actions and openers against a class registry of
// recording stand-ins: each list action asks the factory for the class,
// window name, caption, image and flags users know; dialogs, own behaviour,
// the openers' rules for windows already open, the analyser's lock held by
// another user; and the small services (file-type icons, person drops).

#include "shell_test_support.h"

#include "core/framework/UActivityCubeRole.h"
#include "core/framework/UAlertListRole.h"
#include "core/framework/UBatchEditRole.h"
#include "core/framework/UDocumentChooserRole.h"
#include "core/framework/UFollowUpDataListRole.h"
#include "core/framework/UMailRecordRole.h"
#include "core/framework/UResourceRecordRole.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UContactCardRole.h"
#include "core/framework/UDossierListRole.h"
#include "core/framework/UDossierRole.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UMainMDI.h"
#include "core/framework/UPersonSearchPanelRole.h"
#include "core/framework/UPlanningRole.h"
#include "core/framework/UReportDesignerRole.h"
#include "core/framework/UReportPreviewWindow.h"
#include "core/framework/URecordWindow.h"
#include "shell/UMainActionEffects.h"
#include "shell/UMainActions.h"
#include "shell/UMainRUO.h"
#include "shell/UModuleOpeners.h"

#include "platform/report/preview_widget.h"
#include "platform/report/report.h"
#include "platform/ui/component_list.h"
#include "platform/ui/navigation_pane.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QTimer>

#include <stdexcept>

namespace {

using shelltest::ShellEnvironment;

// What the stand-ins were asked, in order.
QStringList gCalls;

// Records the opening and then lets the base class do its work, so the openers' rules for windows
// already open are tried on real windows. The class name is passed in because this one class
// stands for many registered names, which its meta-object could not tell apart.
class TRecordingWindow : public TFMainMDI {
    Q_OBJECT
public:
    TRecordingWindow(QWidget* parent, const QString& className) : TFMainMDI(parent), m_class(className) {}
    void SetParam(const QString& mName, const QString& mCaption, int mImgIndex, bool mApplyStyle,
                  bool DoRefreshData) override
    {
        // The text is class, window name, quoted caption, image, style and refresh, with the flags
        // as 1 or 0. The first list window gives: open TFAM009A FAM009A "AM009-A:Individus" 15 1
        // 1.
        gCalls << QStringLiteral("open %1 %2 \"%3\" %4 %5 %6")
                      .arg(m_class, mName, mCaption)
                      .arg(mImgIndex)
                      .arg(mApplyStyle)
                      .arg(DoRefreshData);
        TFMainMDI::SetParam(mName, mCaption, mImgIndex, mApplyStyle, DoRefreshData);
    }

private:
    QString m_class;
};

// Stands for a modal dialog without an event loop: exec is virtual, so this override runs when the
// opener runs the dialog, records the class and returns at once.
class TRecordingDialog : public QDialog {
    Q_OBJECT
public:
    TRecordingDialog(const QString& className) : m_class(className) {}
    int exec() override
    {
        gCalls << QStringLiteral("modal ") + m_class;
        return nextResult;
    }
    // Shared by all these dialogs because they are made inside the registry, out of a test's
    // reach. The fixture sets it back to Rejected before each test.
    static inline int nextResult = QDialog::Rejected;

private:
    QString m_class;
};

class TFAM009C : public TRecordingWindow, public TContactCardRole {
    Q_OBJECT
public:
    using TRecordingWindow::TRecordingWindow;
    // Records everything except the list pointer, in the order mode, key, kind, key field, second
    // key and its field. "SetData 1 12 1 NUM_INDIV 0 SEQ_INDIV" is existing contact 12 of kind 1;
    // the mode is 0 for a new one.
    void SetData(TRUODataMode mMode, const QString& mKeyValue, int mTypIndiv, const QString& mKeyField, TFMainLstData*,
                 int mKeyValue2, const QString& mKeyField2) override
    {
        gCalls << QStringLiteral("SetData %1 %2 %3 %4 %5 %6")
                      .arg(int(mMode))
                      .arg(mKeyValue)
                      .arg(mTypIndiv)
                      .arg(mKeyField)
                      .arg(mKeyValue2)
                      .arg(mKeyField2);
    }
};

class TFAM024F : public TRecordingWindow, public TRecordWindow, public TDossierRole {
    Q_OBJECT
public:
    using TRecordingWindow::TRecordingWindow;
    // The activity is recorded as an entry of its own, so a test can see that it arrives before
    // SetData.
    void setNUM_ACTIVITE(int mActivite) override { gCalls << QStringLiteral("NUM_ACTIVITE %1").arg(mActivite); }
    void SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData*) override
    {
        gCalls << QStringLiteral("SetData %1 %2 %3").arg(int(mMode)).arg(mKey.value.toString(), mKey.field);
    }
};

class TFAM024E : public TRecordingWindow, public TDossierListRole {
    Q_OBJECT
public:
    using TRecordingWindow::TRecordingWindow;
    void ChangeACT(const QString& mACT) override { gCalls << QStringLiteral("ChangeACT ") + mACT; }
    void setActivite(int mActivite) override { gCalls << QStringLiteral("mActivite %1").arg(mActivite); }
    void Search(const QString& whereSearch, bool NoWait) override
    {
        gCalls << QStringLiteral("Search \"%1\" %2").arg(whereSearch).arg(NoWait);
    }
};

class TFAM030A : public TRecordingWindow, public TPlanningRole {
    Q_OBJECT
public:
    using TRecordingWindow::TRecordingWindow;
    void RefreshPlan() override { gCalls << QStringLiteral("RefreshPlan"); }
};

class TFAM001A : public TRecordingWindow, public TReportDesignerRole {
    Q_OBJECT
public:
    using TRecordingWindow::TRecordingWindow;
    void StartDesigner(const QString& mReportName) override
    {
        gCalls << QStringLiteral("StartDesigner ") + mReportName;
    }
};

// Setting the flag and running are separate entries, because the flag has to be in place before
// RunCube.
class TFAM022B : public TRecordingWindow, public TActivityCubeRole {
    Q_OBJECT
public:
    using TRecordingWindow::TRecordingWindow;
    void setEntrepriseCube(bool on) override { gCalls << QStringLiteral("EntrepriseCube %1").arg(on); }
    void RunCube() override { gCalls << QStringLiteral("RunCube"); }
};

class TFAM039A : public TRecordingWindow, public TAlertListRole {
    Q_OBJECT
public:
    using TRecordingWindow::TRecordingWindow;
    void RefreshListAlertes() override { gCalls << QStringLiteral("RefreshListAlertes"); }
};

class TFAM022A : public TRecordingWindow {
    Q_OBJECT
public:
    using TRecordingWindow::TRecordingWindow;
};

// An analyser whose opening fails, as one whose first reading is refused.
class TFailingAnalyser : public TRecordingWindow {
    Q_OBJECT
public:
    using TRecordingWindow::TRecordingWindow;
    // Throws without calling the base class, so the failure comes when the window object exists
    // but has not been opened yet.
    void SetParam(const QString&, const QString&, int, bool, bool) override
    {
        throw std::runtime_error("opening failed");
    }
};

// Each setter leaves its own entry, which lets the mail test check the order: the data first, then
// type and register, and SetTypCou last, once both are set.
class TFAM006B : public TRecordingWindow, public TRecordWindow, public TMailRecordRole {
    Q_OBJECT
public:
    using TRecordingWindow::TRecordingWindow;
    void SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData*) override
    {
        gCalls << QStringLiteral("SetData %1 %2 %3").arg(int(mMode)).arg(mKey.value.toString(), mKey.field);
    }
    void setTYPE_COURRIER(const QString& type) override { gCalls << QStringLiteral("TYPE_COURRIER ") + type; }
    void setNUM_CARNET(int number) override { gCalls << QStringLiteral("NUM_CARNET %1").arg(number); }
    void SetTypCou() override { gCalls << QStringLiteral("SetTypCou"); }
};

class TFAM038B : public TRecordingWindow, public TRecordWindow, public TResourceRecordRole {
    Q_OBJECT
public:
    using TRecordingWindow::TRecordingWindow;
    void SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData*) override
    {
        gCalls << QStringLiteral("SetData %1 %2 %3").arg(int(mMode)).arg(mKey.value.toString(), mKey.field);
    }
    void showLogbookPage() override { gCalls << QStringLiteral("tsCarnet"); }
};

class TFAM024H : public TRecordingWindow, public TFollowUpDataListRole {
    Q_OBJECT
public:
    using TRecordingWindow::TRecordingWindow;
    void ChangeAct(const QString& mACT) override { gCalls << QStringLiteral("ChangeAct ") + mACT; }
};

class TFAM024M : public QDialog, public TBatchEditRole {
    Q_OBJECT
public:
    // The owner is compared at construction, where it is handed over: "owner 1" means the main
    // window was passed through the registry.
    explicit TFAM024M(QObject* owner) { gCalls << QStringLiteral("owner %1").arg(owner == FMainRUO); }
    void SetParam(int mACT, const QStringList& list, const QString& view, const QString& mWhere) override
    {
        gCalls << QStringLiteral("SetParam %1 %2 %3 %4").arg(mACT).arg(list.join(u','), view, mWhere);
    }
    int exec() override
    {
        gCalls << QStringLiteral("modal TFAM024M");
        return QDialog::Accepted;
    }
};

class TFAM002E : public QDialog, public TDocumentChooserRole {
    Q_OBJECT
public:
    explicit TFAM002E(QObject*) {}
    void SetType(const QString& mType) override { gCalls << QStringLiteral("SetType ") + mType; }
    // The number stays 0 until exec has run, so a caller reading it too early would get 0 instead
    // of 77. exec leaves no entry in gCalls, which is why the test expects SetType alone.
    int NUM_SELECT_COM() const override { return m_chosen; }
    int exec() override
    {
        m_chosen = 77;
        return QDialog::Accepted;
    }

private:
    int m_chosen = 0;
};

class TPersonPanel : public QWidget, public TPersonSearchPanelRole {
    Q_OBJECT
public:
    void setCurrentView(const QString& view) override { gCalls << QStringLiteral("mCurrentView ") + view; }
    void Load() override { gCalls << QStringLiteral("Load"); }
};

// The list windows as users know them: action, class, window name, caption, image, refresh.
const char* const kListWindows[] = {
    "acIndiv TFAM009A FAM009A \"AM009-A:Individus\" 15 1",
    "acContact TFAM009B FAM009B \"AM009-B: Mes interlocuteurs\" 139 1",
    "acArchive TFAM019A FAM019A \"AM019-A: Archives interlocuteurs\" 15 1",
    "acCourrier TFAM006A FAM006A \"AM006-A:Courrier\" 15 1",
    "acPubli TFAM018B FAM018B \"AM018-B:Publipostage\" 15 1",
    "acTel TFAM016A FAM016A \"AM016-A: Contacts\" 15 1",
    "acSuiviEch TFAM024B FAM024B \"AM024-B:Echéances\" 15 1",
    "acSuiviDoc TFAM024I FAM024I \"AM024-I:Documents\" 17 1",
    "acAlertes TFAM039A FAM039A \"AM039-A: Alertes\" 78 1",
    "acTaches TFAM030N FAM030N \"AM030-N:Tâches\" 60 1",
    "acPrevisionnel TFAM040A FAM040A \"AM040-A:Prévisionnel\" 182 1",
    "acRessources TFAM038A FAM038A \"AM038-A: Ressources\" 81 1",
    "acNoteFrais TFAM031A FAM031A \"AM031-A: Notes de frais\" 131 1",
    "acPlanRdv TFAM030L FAM030L \"AM030-L:Planifier une réunion\" 80 1",
    "acFactures TFAM002A FAM002A \"AM002-A : Liste des factures\" 146 1",
    "acStock TFAM002F FAM002F \"AM002-F : Articles\" 150 1",
    "acInventaire TFAM002I FAM002I \"AM002-I : Inventaires\" 147 1",
    "acStatRUO TFAM023A FAM023A \"AM023-A:Stat. Tamro\" 53 1",
    "acTimeCube TFAM022B FAM022B1 \"AM022-B: Activité Entreprise\" 101 1",
    "acFindCon TFAM035C FAM035C \"AM035-C: Recherche dans la base de connaissance\" 4 1",
    "acConnaissance TFAM035A FAM035A \"AM035-A: Base de connaissance\" 2 1",
    "acRefCommune TFAM021A FAM021A \"AM021-A:Communes\" 15 1",
    "acCommuneInter TFAM021C FAM021C \"AM021-C:InterCommunalités\" 70 1",
    "acGesCons TFAM012B FAM012B \"AM012-B:Agents\" 15 1",
    "acGesGroup TFAM012E FAM012E \"AM012-E: Groupes\" 15 1",
    "acRMAConsult TFAM027F FAM027F \"AM027-F:Prestations RMA\" 15 1",
};

const char* const kDialogs[] = {
    "acRefSimple TFAM011A",       "acParamAct TFAM030F",    "acCubeGere TFAM022D",   "acAdminFastScript TFAM007B",
    "acImportGenerique TFAM027D", "acExportFac TFAM002D",   "acRefFacture TFAM002C", "acFRWizard TFAM001B",
    "acMesFavoris TFAM015C",      "acGereFavoris TFAM015D", "acBackup TFAM003A",     "acExportHILDA TFAM027H",
    "acDumpRMA TFAM027E",
};

class MainActionsTest : public ::testing::Test {
protected:
    MainActionsTest()
    {
        // gCalls and nextResult are shared by all tests, so what an earlier one left has to go
        // first.
        gCalls.clear();
        TRecordingDialog::nextResult = QDialog::Rejected;
        Session::current().userNumber = 3;
        TFMainRUO::RegisterFiches();
        // The second word of a row is the class. TFAM022B and TFAM039A are in the table too and
        // get the plain recorder here; the recordAs calls further down replace it by classes
        // carrying their roles, so those lines have to come later.
        for (const char* row : kListWindows)
            recordAs<TRecordingWindow>(QString::fromUtf8(row).section(u' ', 1, 1));
        for (const char* row : kDialogs) {
            const QString className = QString::fromUtf8(row).section(u' ', 1, 1);
            replace(className, [className](QObject*) -> QObject* { return new TRecordingDialog(className); });
        }
        replace("TFAM024M", [](QObject* owner) -> QObject* { return new TFAM024M(owner); });
        replace("TFAM002E", [](QObject* owner) -> QObject* { return new TFAM002E(owner); });
        recordAs<TFAM006B>("TFAM006B");
        recordAs<TFAM038B>("TFAM038B");
        recordAs<TFAM024H>("TFAM024H");
        for (const char* className : {"TFAM024A", "TFAM024J"})
            replace(className, [className](QObject*) -> QObject* { return new TRecordingDialog(className); });
        recordAs<TFAM009C>("TFAM009C");
        recordAs<TFAM024F>("TFAM024F");
        recordAs<TFAM024E>("TFAM024E");
        recordAs<TFAM030A>("TFAM030A");
        recordAs<TFAM001A>("TFAM001A");
        recordAs<TFAM022B>("TFAM022B");
        recordAs<TFAM039A>("TFAM039A");
        recordAs<TFAM022A>("TFAM022A");
        recordAs<TRecordingWindow>("TFAM012C");
        window = std::make_unique<TFMainRUO>();
        // A start-up begun by showing the window must not end the test program's event loops.
        window->setTerminator([](int) {});
        window->resize(1024, 700);
    }
    ~MainActionsTest() override
    {
        TFormFactory::instance().CloseAllMDIForm();
        // No event loop runs here, so windows waiting for a deferred deletion would stay alive.
        // Delivering these events by hand removes them while the main window still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window.reset();
        // A class replaced twice, such as TFAM022B, is in the list twice, so UnregisterClass is
        // also called with a name already removed.
        for (const QString& name : m_registered)
            TClassRegistry::instance().UnregisterClass(name);
    }

    void replace(const QString& className, TClassRegistry::Constructor constructor)
    {
        // The old entry is taken out first, so that the name leads to the new constructor even
        // when a class was already registered under it.
        TClassRegistry::instance().UnregisterClass(className);
        TClassRegistry::instance().RegisterClass(className, std::move(constructor));
        m_registered << className;
    }
    template <class Window>
    void recordAs(const QString& className)
    {
        // The name is captured by value because the lambda outlives this call. An owner that is
        // not a widget gives a window without a parent.
        replace(className, [className](QObject* owner) -> QObject* {
            return new Window(qobject_cast<QWidget*>(owner), className);
        });
    }
    // Qt ignores trigger on an action that was disabled, so a test of such an action must enable
    // it first. The assertion leaves only this helper; the calling test goes on.
    void trigger(const QString& action)
    {
        QAction* target = window->actionByName(action);
        ASSERT_NE(target, nullptr) << action.toStdString();
        target->trigger();
    }
    // Closes the next modal dialog once it runs, keeping its class name.
    QString closeNextModal(const std::function<void()>& open)
    {
        // open blocks in the dialog's own event loop, where the timer fires every 10 ms until it
        // finds the modal window and closes it, which lets open return. If no modal dialog comes
        // up, the text stays empty and the test's comparison fails.
        QString seen;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&seen, &timer] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                seen = QString::fromLatin1(modal->metaObject()->className());
                timer.stop();
                modal->close();
            }
        });
        timer.start();
        open();
        return seen;
    }
    int mdiCount() const { return int(window->MDIArea->subWindowList().size()); }

    ShellEnvironment env;
    std::unique_ptr<TFMainRUO> window;
    QStringList m_registered;
};

TEST_F(MainActionsTest, ListActionsOpenTheirWindowsAsUsersKnowThem)
{
    for (const char* row : kListWindows) {
        const QString expected = QString::fromUtf8(row);
        const QString action = expected.section(u' ', 0, 0);
        gCalls.clear();
        // Disabled for good in the window; its effect is the table's all the same.
        window->actionByName(action)->setEnabled(true);
        trigger(action);
        ASSERT_FALSE(gCalls.isEmpty()) << row;
        // Style applied; AllowMultipleForm is shown by the windows of their own class below.
        EXPECT_EQ(gCalls.first(),
                  QStringLiteral("open ") + expected.section(u' ', 1, -2) + QStringLiteral(" 1 ")
                      + expected.section(u' ', -1))
            << row;
    }
}

TEST_F(MainActionsTest, AnalyserAndAlertsDoMoreOnceOpen)
{
    trigger("acTimeCube");
    EXPECT_EQ(gCalls.mid(1), QStringList({"EntrepriseCube 1", "RunCube"}));
    gCalls.clear();
    trigger("acAlertes");
    EXPECT_EQ(gCalls.last(), QStringLiteral("RefreshListAlertes"));
    trigger("acAlertes");
    trigger("acTimeCube");
    EXPECT_EQ(mdiCount(), 2) << "an open window of the class is brought to the front";
}

TEST_F(MainActionsTest, DialogActionsOpenTheirClassModally)
{
    for (const char* row : kDialogs) {
        const QString expected = QString::fromUtf8(row);
        gCalls.clear();
        trigger(expected.section(u' ', 0, 0));
        // Comparing the whole list also shows that nothing else is opened after a rejected dialog.
        EXPECT_EQ(gCalls, QStringList{QStringLiteral("modal ") + expected.section(u' ', 1, 1)}) << row;
    }
}

TEST_F(MainActionsTest, FollowUpDefinitionsNeedAdministrationAtLevelTwo)
{
    // User 3 is left with group 901 alone, which holds ADMIN with the see flag only, that is level
    // 1. The first two clicks must then do nothing.
    env.execute("delete from LIA_CONS_GRP where NUM_CONS_LIA = 3");
    env.execute("insert into GEN_CONS_GROUP (NUM_GRP, LIBELLE_GRP) values (901, 'Niveau 1')");
    env.execute("insert into LIA_CONS_GRP (NUM_CONS_LIA, NUM_GRP_LIA) values (3, 901)");
    env.execute("delete from GEN_CONS_GRP_DROITS where NUM_GROUP_DR = 901");
    env.execute("insert into GEN_CONS_GRP_DROITS (NUM_GROUP_DR, ID_GROUP_DR, VOIR_GROUP_DR) values (901, 'ADMIN', 1)");
    trigger("acSuiviModele");
    trigger("acSuiviVueRegion");
    EXPECT_TRUE(gCalls.isEmpty()) << gCalls.join(u',').toStdString();
    EXPECT_TRUE(env.recorder.shown.isEmpty()) << "nothing happens, silently";

    // The change flag raises ADMIN to level 2. The same window is used, so the right has to be
    // read at the click and not kept from the time the window was built.
    env.execute("update GEN_CONS_GRP_DROITS set MODIF_GROUP_DR = 1 where NUM_GROUP_DR = 901");
    trigger("acSuiviModele");
    trigger("acSuiviVueRegion");
    EXPECT_EQ(gCalls, QStringList({"modal TFAM024A", "modal TFAM024J"}));
}

TEST_F(MainActionsTest, BackupStartsOnlyWhenTheDialogSaysOk)
{
    int started = 0;
    QObject::connect(window.get(), &TFMainRUO::backupRequested, [&started] { ++started; });
    // 1 is QDialog::Accepted; 2 is neither accepted nor rejected and must not start a backup
    // either, so a test for "not zero" would fail here.
    for (int result : {1, 2}) {
        TRecordingDialog::nextResult = result;
        trigger("acBackup");
    }
    EXPECT_EQ(started, 1);
}

TEST_F(MainActionsTest, OwnAgentRecordButNotForTheSupervisor)
{
    // The user number goes into both the window name and the caption, AM012C3 and "Agent N°3" for
    // user 3.
    trigger("acCons");
    ASSERT_EQ(gCalls.size(), 1);
    EXPECT_EQ(gCalls.first(), QStringLiteral("open TFAM012C AM012C3 \"AM012-C:Agent N°3\" 17 1 1"));
    gCalls.clear();
    Session::current().userNumber = 1;
    trigger("acCons");
    EXPECT_TRUE(gCalls.isEmpty());
}

TEST_F(MainActionsTest, EditingTheCurrentReportNeedsAPreviewInFront)
{
    trigger("AcEditFR3EC");
    ASSERT_EQ(env.recorder.shown.size(), 1);
    EXPECT_EQ(env.recorder.lastText(), QStringLiteral("La fiche active n'est pas un état FastReport 3 !"));
    EXPECT_TRUE(gCalls.isEmpty());

    auto* preview = new TReportPreviewWindow;
    auto* report = new report::Report(preview);
    report->setTemplate(report::ReportTemplate(), QStringLiteral("/tmp/Etats/Facture.fr3"));
    preview->frxPreview->setReport(report);
    preview->showAsTab(QStringLiteral("Facture"), TReportPreviewWindow::kTabImage);
    trigger("AcEditFR3EC");
    EXPECT_EQ(env.recorder.shown.size(), 1);
    ASSERT_EQ(gCalls.size(), 2);
    // The end of the window name is left open here. The caption carries the file name alone, while
    // StartDesigner must get the full path to find the template.
    EXPECT_TRUE(gCalls.at(0).startsWith(QStringLiteral("open TFAM001A FAM001A")));
    EXPECT_TRUE(gCalls.at(0).contains(QStringLiteral("\"AM001-A:FRD-Facture.fr3\" 24 1 1")));
    EXPECT_EQ(gCalls.at(1), QStringLiteral("StartDesigner /tmp/Etats/Facture.fr3"));
}

TEST_F(MainActionsTest, PreparedReportsGoByTheirUpperCasedExtension)
{
    struct Case {
        const char* file;
        const char* message; // what the report runner answers for a file that is not there
    } cases[] = {{"/nowhere/a.fp3", "/nowhere/a.fp3"},
                 {"/nowhere/b.FP3", "/nowhere/b.FP3"},
                 {"/nowhere/c.frp", "FastReport (2"},
                 {"/nowhere/d.txt", nullptr}};
    // None of the files exists, so the answer shows which way a file took: for .fp3 in either case
    // the message contains the path, for .frp it speaks of "FastReport (2", and for .txt there is
    // none.
    for (const Case& c : cases) {
        env.recorder.shown.clear();
        // Replaces the choice of a file, so no dialog opens, and checks the filter on the way.
        // Capturing c by reference is enough because the trigger below happens within the same
        // pass.
        window->actionEffects().choosePreparedReport = [&c](const QString&, const QString& filter) {
            EXPECT_EQ(filter, TMainActionEffects::PreparedReportFilter);
            return QString::fromLatin1(c.file);
        };
        trigger("acOpenEtat3");
        if (!c.message) {
            EXPECT_TRUE(env.recorder.shown.isEmpty()) << c.file;
            continue;
        }
        ASSERT_EQ(env.recorder.shown.size(), 1) << c.file;
        EXPECT_TRUE(env.recorder.lastText().contains(QString::fromLatin1(c.message)))
            << c.file << ": " << env.recorder.lastText().toStdString();
    }
}

TEST_F(MainActionsTest, VerrousAndEntrepriseOpenTheRealWindows)
{
    EXPECT_EQ(closeNextModal([this] { trigger("acVerrou"); }), QStringLiteral("TFAM013A"));
    EXPECT_EQ(closeNextModal([this] { trigger("acEntreprise"); }), QStringLiteral("TFAM005A"));
    // As the application object gives it.
    const QString version = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("4.2.0.1"));
    EXPECT_EQ(closeNextModal([this] { trigger("acPropos"); }), QStringLiteral("TFAbout"));
    // The version belongs to the whole test program, so it is put back for the tests that follow.
    QCoreApplication::setApplicationVersion(version);
}

TEST_F(MainActionsTest, DatabaseConsoleIsStartedDirectlyOrReportedMissing)
{
    QStringList started;
    // Replacing startProgram keeps the console from really being run. The bar separates the
    // arguments, so "/bin/true|" means none were given.
    window->actionEffects().startProgram = [&started](const QString& program, const QStringList& arguments) {
        started << program + u'|' + arguments.join(u' ');
    };
    Session::current().installation.databaseConsole = env.folder.filePath("no-console");
    trigger("acIBOConsole");
    EXPECT_EQ(env.recorder.lastText(),
              QStringLiteral("Console de base de données introuvable : ") + env.folder.filePath("no-console"));
    EXPECT_TRUE(started.isEmpty());

    // The start needs a path to a file that exists, since a missing one is reported instead, as
    // above.
    Session::current().installation.databaseConsole = QStringLiteral("/bin/true");
    trigger("acIBOConsole");
    EXPECT_EQ(started, QStringList{"/bin/true|"});
    Session::current().installation.databaseConsole.clear();
}

TEST_F(MainActionsTest, HelpOpensOnlyAWebAddress)
{
    QList<QUrl> opened;
    window->actionEffects().openUrl = [&opened](const QUrl& url) {
        opened << url;
        return true;
    };
    // The first two addresses are web addresses and are opened. The other three open nothing and
    // each gives one message, in this order, so a local file or program cannot be started through
    // the help setting.
    for (const char* address :
         {"https://aide.example.org/tamro", "http://aide.example.org", "file:///bin/sh", "/usr/bin/xterm", ""}) {
        Session::current().installation.helpPage = QString::fromLatin1(address);
        trigger("acAide");
    }
    Session::current().installation.helpPage.clear();
    EXPECT_EQ(opened, QList<QUrl>({QUrl("https://aide.example.org/tamro"), QUrl("http://aide.example.org")}));
    // Every address not opened is told, the missing one as such.
    QStringList told;
    for (const auto& shown : env.recorder.shown)
        told << shown.text;
    EXPECT_EQ(told,
              QStringList({TMainActionEffects::HelpPageNotWebText.arg("file:///bin/sh"),
                           TMainActionEffects::HelpPageNotWebText.arg("/usr/bin/xterm"),
                           TMainActionEffects::NoHelpPageText}));
}

TEST_F(MainActionsTest, SameContactTwiceGivesOneWindowAndOneLoad)
{
    // The second call must return the same window and add no entry: another SetData would load the
    // card again while the user is working in it.
    TFMainMDI* first = window->CreateUAM009C(12, 1, nullptr, QStringLiteral("AM009-C:DUPONT"), 0);
    TFMainMDI* again = window->CreateUAM009C(12, 1, nullptr, QStringLiteral("AM009-C:DUPONT"), 0);
    EXPECT_EQ(first, again);
    EXPECT_EQ(gCalls,
              QStringList({"open TFAM009C AM009C12 \"AM009-C:DUPONT\" 7 1 1", "SetData 1 12 1 NUM_INDIV 0 SEQ_INDIV"}));
    // The sequence number is added to the name as S3, so this window stands beside AM009C12
    // instead of bringing it forward.
    TFMainMDI* history = window->CreateUAM009C(12, 0, nullptr, QStringLiteral("AM009-C:DUPONT"), 3);
    EXPECT_NE(history, first);
    EXPECT_EQ(history->objectName(), QStringLiteral("AM009C12S3"));

    gCalls.clear();
    // Key -1 asks for a new contact. Two of them must not share a name, or the second could not be
    // told from the first; both start with AM009CN and differ after it. The mode is then 0 and the
    // image 145.
    TFMainMDI* newOne = window->CreateUAM009C(-1, 2, nullptr, QStringLiteral("Nouveau"), 0);
    TFMainMDI* newTwo = window->CreateUAM009C(-1, 2, nullptr, QStringLiteral("Nouveau"), 0);
    EXPECT_NE(newOne->objectName(), newTwo->objectName());
    EXPECT_TRUE(newOne->objectName().startsWith(QStringLiteral("AM009CN")));
    EXPECT_EQ(gCalls.at(1), QStringLiteral("SetData 0 -1 2 NUM_INDIV 0 SEQ_INDIV"));
    EXPECT_TRUE(gCalls.at(0).contains(QStringLiteral(" 145 ")));
}

TEST_F(MainActionsTest, ContactOfAnUnknownKindGetsThePersonImage)
{
    // Kind 1 gets image 7 in the test above; kind 7 is not one the opener knows and falls back to
    // image 3.
    window->CreateUAM009C(40, 7, nullptr, QStringLiteral("AM009-C:X"), 0);
    ASSERT_FALSE(gCalls.isEmpty());
    EXPECT_EQ(gCalls.first(), QStringLiteral("open TFAM009C AM009C40 \"AM009-C:X\" 3 1 1"));
}

TEST_F(MainActionsTest, OpenDossierKeepsItsActivity)
{
    window->CreateUAM024F(8, nullptr, QStringLiteral("8"), 5);
    EXPECT_EQ(
        gCalls,
        QStringList({"open TFAM024F AM024F8 \"AM024-F:Suivi N°8\" 18 1 1", "NUM_ACTIVITE 5", "SetData 1 8 NUM_SUIV"}));
    gCalls.clear();
    // The dossier is already open with activity 5. Asking again with 9 records nothing at all, so
    // the open window is neither changed nor loaded again.
    window->CreateUAM024F(8, nullptr, QStringLiteral("8"), 9);
    EXPECT_TRUE(gCalls.isEmpty());
    window->CreateUAM024F(-1, nullptr, QStringLiteral("Nouveau"), 2);
    EXPECT_EQ(gCalls.mid(1), QStringList({"NUM_ACTIVITE 2", "SetData 0 -1 NUM_SUIV"}));
}

TEST_F(MainActionsTest, PlanningIsRefreshedEvenWhenOpen)
{
    trigger("acPlanning");
    // The first RefreshPlan comes from the click and the second from this call: the window is not
    // opened again, but its content is brought up to date.
    TFMainMDI* again = window->CreateUAM030A();
    EXPECT_EQ(gCalls, QStringList({"open TFAM030A FAM030A \"AM030-A:Planning\" 80 1 1", "RefreshPlan", "RefreshPlan"}));
    EXPECT_EQ(mdiCount(), 1);
    EXPECT_NE(again, nullptr);
}

TEST_F(MainActionsTest, DossierListChangesTypeAndSearchesOnlyWhenAsked)
{
    // The action opens the list with refresh 0 and passes neither type nor search, so the opening
    // is the only entry.
    trigger("acSuivListe");
    EXPECT_EQ(gCalls, QStringList({"open TFAM024E FAM024E \"AM024-E:Dossiers\" 15 1 0"}));
    gCalls.clear();
    // The list is open by now, so there is no new opening. The type and the activity are set first
    // and the search comes last, with an empty condition and NoWait on.
    window->CreateUAM024E(QStringLiteral("Vente"), 7);
    EXPECT_EQ(gCalls, QStringList({"ChangeACT Vente", "mActivite 7", "Search \"\" 1"}));
}

TEST_F(MainActionsTest, MailRecordTakesItsTypeAndRegisterOnceOpened)
{
    // The name of a new record has an ending that is not fixed, so its start and end are compared
    // apart; the count of five makes sure nothing else was called.
    window->CreateUAM006B(-1, nullptr, QStringLiteral("Nouveau"), QStringLiteral("Départ"), 4);
    ASSERT_EQ(gCalls.size(), 5);
    EXPECT_TRUE(gCalls.at(0).startsWith(QStringLiteral("open TFAM006B AM006BN")));
    EXPECT_TRUE(gCalls.at(0).endsWith(QStringLiteral("\"AM006-B:Nouveau\" 27 1 1")));
    EXPECT_EQ(gCalls.mid(1),
              QStringList({"SetData 0 -1 NUM_COU", "TYPE_COURRIER Départ", "NUM_CARNET 4", "SetTypCou"}));
    gCalls.clear();
    window->CreateUAM006B(15, nullptr, QStringLiteral("15"), QStringLiteral("Arrivée"), 0);
    // The repeated call leaves the five entries as they are: an open record is not given its data,
    // type and register a second time.
    window->CreateUAM006B(15, nullptr, QStringLiteral("15"), QStringLiteral("Arrivée"), 0);
    EXPECT_EQ(gCalls,
              QStringList({"open TFAM006B AM006B15 \"AM006-B:15\" 27 1 1", "SetData 1 15 NUM_COU",
                           "TYPE_COURRIER Arrivée", "NUM_CARNET 0", "SetTypCou"}));
}

TEST_F(MainActionsTest, ResourceOpensOnItsLogbookOnlyWhenAsked)
{
    // Resource 6 is opened without the logbook and records no tsCarnet. Resource 7 is asked for
    // twice but records it once, so an open window is not moved to another page under the user.
    window->CreateUAM038B(6, nullptr, QStringLiteral("Salle"), false);
    window->CreateUAM038B(7, nullptr, QStringLiteral("Véhicule"), true);
    window->CreateUAM038B(7, nullptr, QStringLiteral("Véhicule"), true);
    EXPECT_EQ(gCalls,
              QStringList({"open TFAM038B AM038B6 \"AM038-B: Salle\" 81 1 1", "SetData 1 6 NUM_RES",
                           "open TFAM038B AM038B7 \"AM038-B: Véhicule\" 81 1 1", "SetData 1 7 NUM_RES", "tsCarnet"}));
}

TEST_F(MainActionsTest, FollowUpDataListChangesTypeWhenNewOnly)
{
    window->CreateUAM024H(QStringLiteral("Vente"));
    // Unlike the dossier list, the open window is not given the new type: "Achat" leaves no entry
    // and the list stays on "Vente".
    window->CreateUAM024H(QStringLiteral("Achat"));
    EXPECT_EQ(gCalls,
              QStringList({"open TFAM024H FAM024H \"AM024-H:Données attributaires\" 15 1 1", "ChangeAct Vente"}));
}

TEST_F(MainActionsTest, BatchEditAndDocumentChooserAreModalDialogsOfTheMainWindow)
{
    // The dialog must have its activity, list, view and condition before it runs, so SetParam is
    // expected ahead of the modal entry.
    window->CreateUAM024M(3, {"1", "2"}, QStringLiteral("V_SUIVI"), QStringLiteral("NUM_ACT = 3"));
    EXPECT_EQ(gCalls, QStringList({"owner 1", "SetParam 3 1,2 V_SUIVI NUM_ACT = 3", "modal TFAM024M"}));
    gCalls.clear();
    EXPECT_EQ(window->CreateUAM002E(QStringLiteral("Modèle")), 77);
    EXPECT_EQ(gCalls, QStringList({"SetType Modèle"}));
}

TEST_F(MainActionsTest, AnalyserHeldByAnotherUserIsRefusedWithTheirName)
{
    // A lock row written by hand for user 4 stands for an analyser that user has open; ID_VER
    // holds the window name, FAM022A.
    env.execute("insert into APP_VERROU (NUM_CONS_VER, ID_VER, SUB_ID_VER, DATE_VER) "
                "values (4, 'FAM022A', '', current_timestamp)");
    const QString holder =
        env.value("select PNOM_CONS || ' ' || NOM_CONS from GEN_CONSEILLER where NUM_CONS = 4").toString();
    trigger("acTimeOld");
    EXPECT_EQ(mdiCount(), 0);
    ASSERT_EQ(env.recorder.shown.size(), 1);
    EXPECT_EQ(env.recorder.lastText(),
              QStringLiteral("Ce module est déjà utilisé par ") + holder + "\r\nveuillez réessayer plus tard.");

    env.execute("delete from APP_VERROU where ID_VER = 'FAM022A'");
    trigger("acTimeOld");
    EXPECT_EQ(gCalls, QStringList({"open TFAM022A FAM022A \"AM022-A:Temps\" 101 1 1"}));
    // The analyser is now open in this very window. Asking for it again must bring it forward and
    // not run into a refusal by the user's own lock.
    trigger("acTimeOld");
    EXPECT_EQ(mdiCount(), 1) << "the open analyser comes to the front";
}

TEST_F(MainActionsTest, AnalyserThatFailsToOpenGivesTheLockBack)
{
    replace("TFAM022A", [](QObject* owner) -> QObject* {
        return new TFailingAnalyser(qobject_cast<QWidget*>(owner), QStringLiteral("TFAM022A"));
    });
    // The exception has to reach the caller, but by then the window and the lock row must be gone.
    // A row left behind would keep other users out of an analyser nobody has open.
    EXPECT_THROW(window->CreateUAM022A(), std::runtime_error);
    EXPECT_EQ(mdiCount(), 0) << "no half-opened analyser is left to bring forward";
    EXPECT_EQ(env.value("select count(*) from APP_VERROU where ID_VER = 'FAM022A'").toInt(), 0);

    recordAs<TFAM022A>("TFAM022A");
    window->CreateUAM022A();
    EXPECT_EQ(mdiCount(), 1);
    EXPECT_EQ(env.value("select count(*) from APP_VERROU where ID_VER = 'FAM022A'").toInt(), 1);
}

TEST_F(MainActionsTest, PersonPanelLoadsOnItsFirstShowingOnly)
{
    auto* panel = new TPersonPanel;
    window->setIndivFrame(panel);
    const int indiv = window->PanLeft->indexOf(window->BarPanelIndiv);
    // The panel is shown, left and shown again, yet the view is set and Load runs once. Afterwards
    // its tag is 1, which a later showing can be told by.
    window->PanLeft->setCurrentIndex(indiv);
    window->PanLeft->setCurrentIndex(window->PanLeft->indexOf(window->BarPanelAgenda));
    window->PanLeft->setCurrentIndex(indiv);
    EXPECT_EQ(gCalls, QStringList({"mCurrentView V_GEN_ADRESSE", "Load"}));
    EXPECT_EQ(ui::ComponentList::tagOf(panel), 1);
}

TEST_F(MainActionsTest, TopPanelFollowsTheNavigationWidth)
{
    window->show();
    window->PanLeft->resize(260, window->PanLeft->height());
    window->AdjustTopPanel();
    // The width is read back rather than taken as 260, because the layout may not keep the size
    // asked for; at 260 the top panel would be 262 wide.
    EXPECT_EQ(window->PanTopLeft->width(), window->PanLeft->width() + 2);
}

TEST_F(MainActionsTest, FileTypeIconsWithOrWithoutTheDot)
{
    QString withoutDot;
    QString withDot;
    // Both spellings must end at the same index and type text, or one kind of file would be shown
    // in two ways.
    const int first = window->GetIconIndex(QStringLiteral("pdf"), 0, withoutDot);
    const int second = window->GetIconIndex(QStringLiteral(".pdf"), 0, withDot);
    EXPECT_EQ(first, second);
    EXPECT_EQ(withoutDot, withDot);
    EXPECT_FALSE(withDot.isEmpty());
    EXPECT_LE(withDot.size(), 80);
    QString text;
    // Another extension must give another index, which rules out one common icon for all files.
    EXPECT_NE(window->GetIconIndex(QStringLiteral("odt"), 0, text), first);
}

TEST_F(MainActionsTest, PersonDropFromAnotherProgramIsRefused)
{
    QMimeData data;
    data.setData(TMainServices::PersonMimeType, "12");
    data.setText(QStringLiteral("dbgSearch"));
    // An event built by hand has no source widget, as with a drag from another program. The data
    // carries the expected MIME type, so the content alone must not be enough to have the drop
    // accepted.
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(drop.source(), nullptr);
    EXPECT_FALSE(window->DragAcceptIndiv(&drop));
    // A null event is refused as well, so the method has to test the pointer before asking for the
    // source.
    EXPECT_FALSE(window->DragAcceptIndiv(nullptr));
}

} // namespace

#include "test_main_actions.moc"

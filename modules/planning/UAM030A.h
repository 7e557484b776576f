#pragma once
// "FAM030A : Planning": the advisers' planning elements in a day view (one
// column per adviser and day), a week view (one row per adviser), the agenda
// of one adviser's month with his month note, and the absences of a month in
// half-days; with the tasks falling due in the day view's header and the
// pending invitations behind the elements. Every change of view, date,
// adviser, group or filter reloads through RefreshPlan, which the main window
// and other windows call from outside too (TPlanningRole). Each load commits
// the window's transaction first, so what others committed shows.

#include "core/framework/UMainMDI.h"
#include "core/framework/UPlanningRole.h"
#include "core/framework/UReportWindow.h"
#include "modules/planning/UPlanningBuild.h"

#include <QDate>
#include <QDateTime>
#include <QSet>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QDateEdit;
class QDialog;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class QSpinBox;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace job {
class Job;
}

namespace report {
class Report;
}

namespace db {
class DataSource;
class Query;
class Transaction;
class UpdateSQL;
} // namespace db

class TBMDBGrid;

namespace ui {
class BarChart;
class DataSetItemSource;
class DayPlanner;
class MonthPlanner;
class PlannerView;
class TimelinePlanner;
} // namespace ui

class TFAM030A : public TFMainMDI, public TPlanningRole, public TReportWindow {
    Q_OBJECT
public:
    explicit TFAM030A(QWidget* parent = nullptr);
    ~TFAM030A() override;

    // TPlanningRole
    void RefreshPlan() override;
    void SetInactivePlan() override;
    QDate planDate() const override;
    void setPlanDate(QDate date) override;
    QTabWidget* pgPlan() const override { return m_pgPlan; }
    QWidget* tsRDV() const override { return TSRDV; }
    QWidget* tsRessources() const override { return m_tsRessources; }
    QTabWidget* pgRdv() const override { return m_pgRdv; }
    QWidget* tsRDVJour() const override { return m_tsRDVJour; }
    void setNextPerson(int numIndiv, const QString& caption) override
    {
        mNextNumIndiv = numIndiv;
        showNextPersonCaption(caption);
    }
    QComboBox* lstCons() const override { return m_lstCons; }
    ui::DataSetItemSource* DaySourceIndiv() const override { return m_DaySourceIndiv; }
    QSpinBox* edJour() const override { return m_edJour; }
    QSpinBox* edJourRes() const override { return m_edJourRes; }
    QComboBox* lkTypeRes() const override { return m_lkTypeRes; }
    QComboBox* lkSite() const override { return m_lkSite; }
    db::Query* QPlanner() const override { return m_QPlanner; }
    db::Query* QRessources() const override { return m_QRessources; }

    // The planner the page shows; nullptr on the agenda and the tally.
    ui::PlannerView* ActivePlanner() const;
    planning::PlanView currentView() const;

    void lstConsChange();
    void lkGroupChange();

    // TReportWindow: the element the "Etats" entries print.
    QVariant currentPlanNumber() const override;

    // Editing on the planning (UAM030AEdit.cpp)
    static const QString LockedText;
    static const QString NoConsentText;
    static const QString DateLockedText;
    static const QString NoOpenText;
    static const QString ReadOnlyText;
    static const QString DeleteQuestion;
    static const QString DeleteSeriesQuestion;
    static const QString ChangedElsewhereText;
    void acCreateClick();
    void acNewMatClick();
    void acNewPMClick();
    void acNewDayClick();
    void Copier1Click();
    void Coller1Click();
    void Supprimer1Click();
    void itemPeriodClick();
    void acTurnPlannerExecute();
    void OpenPlanElement(int numPlan);
    void OpenPeriodicity(int numPlan);
    void OpenTask(int numTac);
    // The three checks on vNUM_CONS_PLAN, vVERROU_PLAN and vDATE_PLAN; each
    // failing one is shown. A paste creates an element: no lock check.
    bool AllowPlanChange(bool checkLock = true);
    // The adviser's consent to others changing his planning, and the date
    // lock; each warns when it refuses.
    bool AdviserConsents(int adviser);
    bool DateOpenToChange(int adviser, QDate day);
    void ApplyHalfDayCreate(db::DataSet& data);
    // The element pop-up's and the cell pop-up's preparation.
    // Makes the element an item pop-up opens on the current row of its
    // planner's dataset; false for anything but a data item.
    bool selectPoppedItem(const ui::PlannerItem& item);
    void PlanIndivItemPopupPrepare(const ui::PlannerItem& item, QMenu* menu);
    void popGridPopupPrepare(QMenu* menu);
    void popPlanningPopupPrepare();
    // How the editors are shown; the tests answer for the user here.
    std::function<int(QDialog& dialog)> showModal;

    int mPlanCopie = -1;
    QString mLibelleCopie;
    int vNUM_CONS_PLAN = -1;
    int vVERROU_PLAN = 0;
    QDateTime vDATE_PLAN;
    QMenu* popGrid = nullptr;
    QMenu* popItem = nullptr;
    QAction* acCreate = nullptr;
    QAction* acNewMat = nullptr;
    QAction* acNewPM = nullptr;
    QAction* acNewDay = nullptr;
    QAction* Coller1 = nullptr;
    QAction* itemSelected = nullptr;
    QMenu* Etats = nullptr;
    QAction* Copier1 = nullptr;
    QAction* itemPeriod = nullptr;
    QAction* Supprimer1 = nullptr;
    QAction* acTourner = nullptr;
    QAction* acPlanifierReunion = nullptr;

    // Printing and the agenda export (UAM030APrint.cpp)
    static const QString ExportFailedText;
    void acPrintPlannerExecute();
    void acPrintNoteExecute();
    void acPrintSansNoteExecute();
    // Returns the export's job (the file is written on a connection of its
    // own); nullptr when the user stopped before.
    job::Job* ExportAgenda();
    QAction* acPrintPlanner = nullptr;
    QAction* acPrintNote = nullptr;
    QAction* acPrintSansNote = nullptr;
    QAction* acExportPlanner = nullptr;
    // The printer set-up and the file chooser; the tests answer here.
    std::function<bool(QPrinter& printer)> setUpPrinter;
    std::function<QString()> chooseExportFile;

    // The time tally (UAM030ATimes.cpp): read only, on its own transaction.
    void RefreshTimes();
    db::Transaction* trTPS = nullptr;
    db::Query* QGesTPS = nullptr;
    db::Query* QTotalTps = nullptr;
    db::Query* QTotalPrg = nullptr;
    db::Query* QTotalPrg2 = nullptr;
    db::Query* QConsTPS = nullptr;
    db::DataSource* DSGesTPS = nullptr;
    db::DataSource* DSTotalTps = nullptr;
    db::DataSource* DSTotalPrg = nullptr;
    db::DataSource* DSTotalPrg2 = nullptr;
    QComboBox* cbPeriode = nullptr;
    QDateEdit* edDateDeb = nullptr;
    QDateEdit* edDateFin = nullptr;
    QComboBox* cbConsTps = nullptr;
    QLabel* imgLock = nullptr;
    QAction* imgLockAction = nullptr;
    TBMDBGrid* gridTPS = nullptr;
    QTabWidget* pgTps = nullptr;
    QWidget* tsBilan = nullptr;
    QWidget* tsPrg = nullptr;
    QWidget* tsPrg2 = nullptr;
    TBMDBGrid* gridTotalTps = nullptr;
    TBMDBGrid* gridTotalPrg = nullptr;
    TBMDBGrid* gridTotalPrg2 = nullptr;
    ui::BarChart* chartTps = nullptr;
    ui::BarChart* chartPrg = nullptr;
    ui::BarChart* chartPrg2 = nullptr;
    QLabel* lbHeureJour = nullptr;
    QLabel* lbHeureSemaine = nullptr;
    QLabel* lbHeureMois = nullptr;
    QLabel* lbHeureAnnee = nullptr;

    // The resource views (UAM030ARes.cpp)
    static const QString DeleteResQuestion;
    void RefreshResWeek();
    void RefreshResDay();
    void lkTypeResChange();
    void lkSiteChange();
    void MenuItem1Click();
    void MenuItem2Click();
    void Copier2Click();
    void Coller2Click();
    void MenuItem7Click();
    void acTurnRessourceExecute();
    void OpenReservation(int numPlanRes);
    // The consent and date checks on vNUM_CONS_PLAN_RES and vDATE_PLAN_RES;
    // the consent is not asked of a holder of FIC_RESSOURCE at level 2.
    bool AllowResChange();
    void PlanResItemPopupPrepare(const ui::PlannerItem& item, QMenu* menu);
    void popGridResPrepare(QMenu* menu);
    QVariant currentReservationNumber() const;
    int vNUM_CONS_PLAN_RES = -1;
    QDateTime vDATE_PLAN_RES;
    int mResCopie = -1;
    QString mLibResCopie;
    QMenu* popGridRes = nullptr;
    QAction* MenuItem1 = nullptr;
    QAction* Coller2 = nullptr;
    QMenu* popItemRes = nullptr;
    QAction* MenuItem2 = nullptr;
    QAction* Copier2 = nullptr;
    QAction* MenuItem7 = nullptr;
    QMenu* popRessource = nullptr;
    QAction* acAjusterRes = nullptr;
    QAction* acTurnRessource = nullptr;
    QToolButton* btActionRes = nullptr;
    QWidget* pnLegendRes = nullptr;
    QList<QLabel*> legendRes;
    db::Query* QLstRes = nullptr;
    db::UpdateSQL* upRessources = nullptr;
    db::Transaction* trPasteRes = nullptr;
    db::Query* sqlPasteRes = nullptr;

    // Window state
    int mNUM_CONS = -1;
    int mNUM_GROUPE = -1;
    bool InRefresh = false;
    int mNUM_TYPE_RES = -1;
    int mNUM_ANT_RES = -1;
    int mID_Insert = -1;
    int mID_Res_Insert = -1;
    bool inDelete = false;
    int mItemCreate = 0;
    // The person the next opened element gets (the favourites list sets it
    // and shows the day view's caption in bold); 0 = none.
    int mNextNumIndiv = 0;
    void showNextPersonCaption(const QString& text);

    // The parts
    QWidget* TSRDV;
    QWidget* tsRDVSem;
    QWidget* tsRDVMois;
    QWidget* tsRdvConges;
    QWidget* tsTime;
    QTabWidget* pgRessource;
    QWidget* tsResJour;
    QWidget* tsResSem;
    ui::DayPlanner* PlanIndiv;
    ui::TimelinePlanner* PlanSem;
    ui::MonthPlanner* PlannerMonthView;
    ui::TimelinePlanner* PlanRTT;
    ui::DayPlanner* PlanResDay;
    ui::TimelinePlanner* PlanRes;
    QPlainTextEdit* edNote;
    QLabel* lbNotes;
    ui::DataSetItemSource* LineSource;
    ui::DataSetItemSource* HalfDaySource;
    ui::DataSetItemSource* MonthSource;
    ui::DataSetItemSource* LineSourceRes;
    ui::DataSetItemSource* DaySourceRes;
    QToolBar* ToolBarIndiv;
    QToolBar* ToolBarTemps;
    QToolBar* ToolBarRessource;
    QComboBox* lkGroup;
    QLabel* lbJour;
    QAction* sepJour;
    QAction* lbJourAction;
    QAction* edJourAction;
    QToolButton* btAction;
    QToolButton* btActualiser;
    QToolButton* btFermerIndiv;
    QMenu* popPlanning;
    QAction* acVoirTravaux;
    QAction* acVoirValidations;
    QAction* acVoirTaches;
    QAction* acVoirTachesAchevees;
    QAction* acVoirWeekends;
    QAction* acAjuster;

    db::Transaction* trPlan;
    db::Query* QCons;
    db::Query* QGroupe;
    db::Query* QNotes;
    db::Query* QConsAut;
    db::Query* QFerier;
    db::Query* QTypeRes;
    db::Query* QRefAntenneRes;
    db::Query* QTaches;
    db::Query* QInvit;
    db::UpdateSQL* upPlanner;
    db::UpdateSQL* upNotes;
    db::DataSource* DSPlanner;
    db::DataSource* DSRessources;

    // The working hours the last load read from the parameters.
    planning::WorkingHours hours() const { return m_hours; }

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void buildData();
    void buildWindow();
    QWidget* buildToolBars();
    void ShowToolBars();
    bool isActiveChild() const;
    void switchSourcesOff();
    void reloadFromControl();
    void readHours();
    void openMonthNote();
    void LoadDayResources();
    void LoadWeekResources();
    void SetWeekHours(ui::TimelinePlanner* planner);
    void LoadAbsenceResources();
    void ShadeLunchBreak(ui::DayPlanner* planner);
    void SyncMonthView();
    void ShowDueTasks();
    void ShowPendingInvitations(ui::PlannerView* planner);
    void QPlannerCalcFields(db::DataSet& data);
    void FieldsToPlanItem(db::DataSet& data, ui::PlannerItem& item);
    QList<int> shownAdvisers() const;
    void fillChooser(QComboBox* chooser, db::Query* query, const QString& key, const QString& label,
                     const QString& emptyText);
    void selectChooser(QComboBox* chooser, int value);

    QTabWidget* m_pgPlan;
    QWidget* m_tsRessources;
    QTabWidget* m_pgRdv;
    QWidget* m_tsRDVJour;
    QComboBox* m_lstCons;
    ui::DataSetItemSource* m_DaySourceIndiv;
    QSpinBox* m_edJour;
    QSpinBox* m_edJourRes;
    QComboBox* m_lkTypeRes;
    QComboBox* m_lkSite;
    db::Query* m_QPlanner;
    db::Query* m_QRessources;

    planning::WorkingHours m_hours;
    QSet<int> m_authorising;
    // The element query's fields by what reads them, found once per opening:
    // every row's text and look read some twenty of its ninety columns.
    struct ElementFields;
    std::unique_ptr<ElementFields> m_fields;
    void bindElementFields();
    // UAM030APrint.cpp
    void buildPrinting();

public:
    // The recapitulation of the elements last loaded; none when its template is missing.
    report::Report* printRecap(bool withNotes);

private:
    // UAM030ATimes.cpp
    void buildTimes();
    void QGesTPSBeforeOpen();
    bool m_timesFilling = false;
    bool m_timesShown = false;
    // UAM030AEdit.cpp
    void buildEditing();
    void QPlannerBeforePost(db::DataSet& data);
    void QPlannerAfterPost(db::DataSet& data);
    void QPlannerBeforeDelete(db::DataSet& data);
    void QPlannerAfterDelete(db::DataSet& data);
    void applyOrUndo();
    void createOnSelection(int halfDay);
    bool pastePlace(int& adviser, QDateTime& start) const;
    int runModal(QDialog& dialog);
    db::Query* QDefaultAction = nullptr;
    db::Query* QAuthOpen = nullptr;
    // UAM030ARes.cpp
    void buildResources();
    void fillResourceChoosers();
    void QRessourcesBeforePost(db::DataSet& data);
    void applyOrUndoRes();
    void QRessourcesCalcFields(db::DataSet& data);
    void FieldsToResItem(db::DataSet& data, ui::PlannerItem& item);
    void openResources(int resources);
    bool resourcePastePlace(int& resource, QDateTime& start) const;
    db::Query* QCopiedRes = nullptr;
    bool m_resDeleting = false;
    db::Query* ProcAdmitMaj = nullptr;
    db::Query* ProcAllowMod = nullptr;
    db::Query* ProcTpsAlloue = nullptr;
    db::Query* ProcPaste = nullptr;
    db::Query* QDeleteSeries = nullptr;
    db::Query* QStillAsLoaded = nullptr;
    bool m_changedElsewhere = false;
    bool m_filling = false;
    bool m_held = false;
};

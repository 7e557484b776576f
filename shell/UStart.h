#pragma once
// The home page: the dashboard the main window opens after the login and
// from its application button. A pager with tabs on the left; four pages show
// a chart of the organisation's or the user's figures above large buttons
// that run the main window's actions (following their caption, visibility
// and enablement); three pages are buttons laid out from the dashboards
// folder, the analysis menu and the help folder. The user's choices on the
// page are kept in his GEN_CONSEILLER row (TStartSettings).

#include "core/framework/UMainMDI.h"
#include "shell/UStartData.h"

#include <QList>
#include <QListWidget>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>

class QAbstractButton;
class QAction;
class QButtonGroup;
class QChartView;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolBar;
class QToolButton;
namespace db {
class Transaction;
}

// The pager's tabs: one row per page, its picture beside its caption, so that
// the seven pages fit beside the chart at any window height.
class TStartPager : public QListWidget {
public:
    explicit TStartPager(QWidget* parent = nullptr);
    void addTab(const QIcon& icon, const QString& caption);
    int count() const { return QListWidget::count(); }
    QString tabText(int index) const;
    int currentIndex() const { return currentRow(); }
    void setCurrentIndex(int index) { setCurrentRow(index); }
    void setTabVisible(int index, bool visible);
    bool isTabVisible(int index) const;
    QSize sizeHint() const override;
};

class TFStart : public TFMainMDI {
    Q_OBJECT
public:
    enum Page { PageIndiv, PageSuivis, PageActivites, PageVentes, PageEtats, PageAnalyses, PageAide, PageCount };

    explicit TFStart(QWidget* parent = nullptr);
    ~TFStart() override;

    void SetParam(const QString& mName, const QString& mCaption, int mImgIndex, bool mApplyStyle,
                  bool DoRefreshData) override;

    // What decides the pages and buttons shown; by default read from the
    // main window's ribbon once its rights and modules have shaped it.
    struct Visibility {
        bool administration = true; // the "Administration" ribbon page
        bool sales = true; // the "Ventes" page
        bool agenda = true; // the "Agenda" page
        bool dossiers = true; // the toolbar "Dossiers d'affaire"
    };
    std::function<Visibility()> visibility;
    // Opens the dossier list of a follow-up type; by default the main window's.
    std::function<void(const QString& caption, int number)> openDossiers;
    // Fills the analysis menu; by default the main window's builder.
    std::function<void(QMenu* menu)> buildAnalyses;
    // The folder the "Etats" and "Aide" pages read; by default the session's resources folder.
    QString resourcesFolder;

    // The window's creation: the run-time pages, the lists, the user's
    // settings, the visibility rules and the active tab's chart. SetParam runs it.
    void Load();

    // Called after each alert pass with its summary; the page shows none of it.
    void ShowAlerteMessage(const QString& mMessage);

    // Commits the read transaction and shows the active tab's figures again.
    void ShowTab();
    void SelectPage(int page);
    int currentPage() const;
    bool pageVisible(int page) const;

    // The choices of the page as they would be saved now.
    TStartSettings currentSettings() const;

    // Where a menu's buttons go, in menu order: a button per entry with a
    // click, a label line per sub-folder followed by its entries 12 pixels
    // further right; "-" entries are skipped.
    struct Placed {
        QAction* entry = nullptr;
        bool label = false;
        QRect geometry;
    };
    static QList<Placed> layoutMenu(const QList<QAction*>& entries, int perRow);
    static constexpr int ButtonWidth = 246;
    static constexpr int ButtonHeight = 47;
    static constexpr int Gap = 6;
    static constexpr int Indent = 12;
    static constexpr int LabelHeight = 22;

    // The widgets of the page, under the names other code finds them by.
    TStartPager* Pager;
    QStackedWidget* PagerPages;
    QToolButton* btQuitter;
    QLabel* lbTitles[PageCount] = {};
    QChartView* chartIndiv;
    QChartView* chartSuivis;
    QChartView* chartActivites;
    QChartView* chartVentes;
    QWidget* boxIndiv;
    QWidget* boxSuivis;
    QWidget* boxActivites;
    QWidget* boxVentes;
    QToolBar* tbActivites;
    QToolButton* btRdv;
    QToolButton* btAct;
    QToolButton* btProg;
    QButtonGroup* activityButtons;
    QDateEdit* dtDebut;
    QDateEdit* dtFin;
    QToolBar* tbVentes;
    QComboBox* cbAnnee;
    QToolButton* btAnneeN1;
    QComboBox* cbType;
    QTabBar* tabEtats;
    QWidget* boxEtats;
    QTabBar* tabAnalyses;
    QWidget* boxAnalyses;
    QGroupBox* panDocumentation;
    QWidget* boxAide;
    QMenu* menuEtats;
    QMenu* menuAnalyses;
    QMenu* menuAide;

    // The shortcut buttons by action name (the page's own first), and the follow-up type buttons.
    QList<QAbstractButton*> shortcutButtons(int page) const;
    QList<QAbstractButton*> followUpButtons() const;
    // The buttons laid out on a menu page (Etats, Analyses, Aide).
    QList<QAbstractButton*> menuButtons(int page) const;

protected:
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildChartPage(int page, QChartView*& chart, QWidget*& box, QToolBar* toolbar);
    QWidget* buildMenuPage(int page, QTabBar*& tabs, QWidget*& box);
    QAbstractButton* addShortcut(QWidget* box, const char* action, int icon, const QString& note);
    void layoutShortcuts(QWidget* box);
    void loadFollowUpButtons();
    void fillTabs(QTabBar* tabs, QMenu* menu);
    void showMenuTab(int page);
    void layoutEntries(QWidget* box, const QList<QAction*>& entries, int perRow, int page);
    void fillLists();
    void restoreSettings();
    void applyVisibility();
    void showActivities();
    void showContacts();
    void showFollowUps();
    void showSales();
    Visibility mainWindowVisibility() const;
    db::Database* database() const;

    db::Transaction* trRead = nullptr;
    db::Transaction* trSettings = nullptr;
    TStartSettings mSettings;
    QList<TStartData::SalesType> mTypes;
    QList<QAbstractButton*> mShortcuts[PageCount];
    QList<QAbstractButton*> mFollowUps;
    QList<QWidget*> mCreated[PageCount];
    QAbstractButton* mSuiviModele = nullptr;
    QAbstractButton* mParamAct = nullptr;
    bool mLoaded = false;
    bool mShowing = false;
};

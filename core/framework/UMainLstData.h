#pragma once
// The base of every module list window: the rows of QData in a TBMDBGrid, a
// search box that rebuilds the statement as the user types, the follow-up type
// filter, sorting by up to ten column titles, the SQL panel and the tool and
// report menus. Modules set QData's statement (select, from, where, order by
// as separate lines), WhereClause for their fixed condition, and re-declare
// btAddClick, btDetailClick and btDelClick, which open the record of the
// current row (CurrentRecordKey) or a new one through OpenRecord.

#include "core/framework/UMainMDI.h"
#include "core/framework/URecordKey.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QTimer;
class QToolBar;
class QToolButton;
class QPushButton;
class TBMDBGrid;
class TListCubeFrame;

namespace db {
class DataSource;
class Query;
class Transaction;
} // namespace db

class TFMainLstData : public TFMainMDI {
    Q_OBJECT
public:
    explicit TFMainLstData(QWidget* parent = nullptr);
    ~TFMainLstData() override;

    void SetParam(const QString& mName, const QString& mCaption, int mImgIndex, bool mApplyStyle,
                  bool DoRefreshData) override;
    virtual void ApplyModules();
    virtual void RefreshData();
    // The record a record window of this list showed: the next RefreshData
    // puts the list back on it by that window's key, which finds the row
    // again also when the window changed its other columns.
    void KeepRecord(const TRecordKey& mKey) { m_recordToKeep = mKey; }
    // The search of the box combined with whereSearch; with NoWait false only
    // the type-ahead delay is (re)started.
    void Search(const QString& whereSearch, bool NoWait);

    virtual void btAddClick() {}
    virtual void btDetailClick() {}
    virtual void btDelClick() {}

    // The key of the current row: the value of mKeyField (by default the first
    // of QData's key fields) and of mKeyField2 when given (by default the
    // second key field, if any). Empty when the list shows no row.
    TRecordKey CurrentRecordKey(const QString& mKeyField = {}, const QString& mKeyField2 = {}) const;
    // Opens the record window of the key (TRecordKey::newRecord for a new
    // one) with this list as its parent, through the form factory; nothing
    // for an empty key.
    TFMainMDI* OpenRecord(const QString& mClassName, const TRecordKey& mKey, const QString& mName,
                          const QString& mCaption, int mImgIndex);

    // Handlers reached from the widgets; public so that modules and tests run them.
    void tmSearchTimer();
    void edSearchKeyUp(int key);
    void btSearchClick() { Search(QString(), true); }
    // Drops the whole filter: the text of the box and any advanced condition.
    void btNoFiltreClick();
    void btAvanceeClick();
    void cbActiviteChange();
    void gridDataTitleBtnClick(const QString& fieldName);
    void VoirSQL1Click(bool show);
    void btExecuteSQLClick();
    void btCopySQLClick();
    void paramSearchClick();
    void CompterLesLignesClick();
    void acColorUniqueClick(bool single);
    // "Analyser les données": the analysis tool bar shown or hidden; the cube
    // and chart frames are made on first use, and hidden with the bar.
    void ShowCube(bool Value);
    // The analysis tool bar's toggles.
    void btGrilleClick();
    void btCubeClick();
    void btGraphClick();
    // The grid menu's entries take the state of their tool-bar twins.
    void syncContextMenu();
    void reportMenuPopup(QMenu* menu);

    // The advanced search builder's place: given the list's query and
    // whether it uses aliases, returns a condition (empty = none).
    std::function<QString(db::Query& query, bool useAliases)> advancedSearch;
    // The builder every list window created from now on starts with (none
    // until the start-up gives one).
    static std::function<QString(db::Query& query, bool useAliases)>& defaultAdvancedSearch();
    // The report service's place: fills the single-record reports ("Etats")
    // and the list reports ("Etats sur liste") each time a report menu drops
    // down, after both were emptied.
    std::function<void(QMenu& recordReports, QMenu& listReports)> loadReportTrees;

    // Fields modules set or read.
    QString WhereClause;
    QString mFieldAct;
    int mActivite = -1;
    bool UseAliases = false;
    QString SQLAliases;
    QStringList LstSearchField;
    QString mCaption;
    bool optFrappe = false;
    bool optFilter = false;
    QString MyWhereSearch;
    static constexpr int kSortSlots = 11;
    QString TriField[kSortSlots];
    bool TriDesc[kSortSlots] = {};
    bool FCtrlState = false;
    db::Query* CubeQuery = nullptr;
    // The analysis frames, made by the analysis module on first use.
    TListCubeFrame* Cube = nullptr;
    QWidget* CubeGraph = nullptr;

    // Components.
    TBMDBGrid* gridData;
    db::DataSource* DSData;
    db::Query* QData;
    db::Transaction* trData;
    db::Query* QDelete;
    db::Transaction* trDelete;
    db::Query* QActivite;
    db::Transaction* trActivite;
    QToolBar* ToolBarForm;
    QLabel* lbSearch;
    QLineEdit* edSearch;
    QToolButton* btSearch;
    QToolButton* btAvancee;
    QToolButton* btNoFiltre;
    QAction* AdvToolBarSeparator1;
    QComboBox* cbActivite;
    QAction* cbActiviteAction;
    QToolBar* ToolBar1;
    QToolButton* btTool;
    QToolButton* btClose;
    QToolButton* btDel;
    QToolButton* btAdd;
    QToolButton* btRefresh;
    QToolButton* btDetail;
    QToolButton* btEtats;
    QWidget* panSQL;
    QLineEdit* edSELECT;
    QLineEdit* edFrom;
    QLineEdit* edWhere;
    QLineEdit* edOrder;
    QPushButton* btExecuteSQL;
    QPushButton* btCopySQL;
    QTimer* tmSearch;
    QToolBar* toolBarCube;
    QToolButton* btGrille;
    QToolButton* btCube;
    QToolButton* btGraph;
    QMenu* popTool;
    QMenu* popLst;
    QMenu* popEtats;

    // Shows or hides a button of the search bar or of the tool bar. A tool bar
    // shows its widgets through their actions, so a window that does not offer
    // a button's action says so here, not through the button itself.
    void setToolVisible(QToolButton* button, bool visible);
    bool isToolVisible(QToolButton* button) const;

    // Menu entries the list tools reach by name.
    QAction* menuAction(const QString& name) const;

    // Searches run so far (the type-ahead tests count them).
    int searchCount() const { return m_searchCount; }
    // The follow-up types offered: number and label, after "Toutes activités...".
    QList<QPair<int, QString>> activites() const { return m_activites; }

    static QString sortLimitMessage();

    ReportKind reportKind() const override { return ReportKind::List; }
    db::DataSet* reportDataSet() const override;
    QList<QMenu*> reportMenus() const override { return {popEtats, popLst}; }

protected:
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool locateRecord(const TRecordKey& mKey);
    void buildSearchBar();
    void buildToolBar();
    void buildSqlPanel();
    void buildMenus();
    void QDataBeforeOpen();
    void QDataAfterOpen();
    void QActiviteAfterOpen();
    void loadSearchFields();
    QStringList searchFields() const;
    QString sortLine() const;
    QAction* toolAction(QToolButton* button) const;
    void showFilterState(const QString& whereSearch);

    QStringList m_dataFieldNames; // fields of QData at its last opening
    QList<QPair<int, QString>> m_activites;
    int m_searchCount = 0;
    TRecordKey m_recordToKeep;
};

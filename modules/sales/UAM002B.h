#pragma once
// The sales document window ("AM002-B:"): one invoice, quote or order,
// delivery note or model, its customer and dossier, lines, discounts and
// totals, reminders and progress steps. Every rule of the document lives in
// its model, TSalesDocument, whose transaction and header query are the
// window's own: the controls edit the model's datasets, and the window only
// shows the document's states (its type's view, the lock after printing).

#include "core/framework/UMainDetData.h"
#include "core/framework/UReportWindow.h"

#include <QRect>

#include <functional>
#include <memory>

class QFrame;
class QGroupBox;
class QPlainTextEdit;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
class TBMDBGrid;
class TFrmArticles;

namespace sales {
class TSalesDocument;
class TNumberDrawer;
struct TSalesTotals;
} // namespace sales

namespace ui {
class TreeLookupCombo;
class CellOverlay;
class DBDateEdit;
class DBEdit;
class DBLookupComboBox;
class DBMemo;
} // namespace ui

class TFAM002B : public TFMainDetData, public TReportWindow {
    Q_OBJECT
public:
    explicit TFAM002B(QWidget* parent = nullptr);
    ~TFAM002B() override;

    using TFMainDetData::SetData;
    void SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm) override;

    sales::TSalesDocument& document() { return *m_document; }
    // Locked while the edition date is set (or the delivery note validated).
    bool Locked = false;

    // The window's own lists.
    db::Query* refType;
    db::Query* QTyp;
    db::Query* refREGL;
    db::Query* QRefCons;
    db::Query* QRefIndiv;
    db::Query* QRefSuiv;
    db::Query* refArticle;
    db::Query* refTVA;
    db::Query* RefDevis;
    db::Query* QRefParentCom;
    db::Query* QRefPieceEnfant;
    db::DataSource* dsArticle;
    db::DataSource* dsRem;
    db::DataSource* dsRelance;
    db::DataSource* dsAvanceDevis;
    db::DataSource* dsTVA;

    QTabWidget* pgFacture;
    QWidget* tsFacture;
    QWidget* tsIndividu;
    QWidget* tsTraitement;
    QWidget* tsDetail;
    QWidget* tsRelances;
    QWidget* tsMaintenance;

    ui::DBLookupComboBox* cbType;
    ui::DBEdit* edNum;
    ui::DBEdit* edNumAdm;
    QPushButton* btCalcAdm;
    QPushButton* btDuplique;
    QMenu* popDuplique;
    ui::DBMemo* edObs;
    QGroupBox* gbEmission;
    ui::DBDateEdit* edDateCom;
    ui::DBDateEdit* edDateEmi;
    ui::DBDateEdit* edDateEch;
    ui::DBLookupComboBox* cbCons;
    ui::DBEdit* edLibelle;
    QGroupBox* gbReglement;
    ui::DBDateEdit* edDateRegl;
    ui::DBLookupComboBox* cbModeRegl;
    ui::DBEdit* edIdRegl;
    QGroupBox* gbEdition;
    ui::DBDateEdit* edDateEdit;
    QPushButton* btUnlock;
    QPushButton* btValid; // "Valider la livraison": takes the note's stocked lines out of the stock

    ui::DBLookupComboBox* cbIndiv;
    QLabel* lbCodeCompta;
    ui::DBLookupComboBox* cbSuivi;
    ui::DBEdit* edAdresse[6];

    QGroupBox* gbAvancement;
    TBMDBGrid* dbgAvance;
    QPushButton* btGenerer;
    QMenu* popGenerer;
    QGroupBox* gbReference;
    ui::DBEdit* edParent;
    QLabel* lbParent;
    QGroupBox* gbEnfants;
    TBMDBGrid* dbgEnfants;

    TBMDBGrid* dbgArticle;
    QMenu* popArticle;
    TBMDBGrid* dbgTVA;
    QLabel* lbTotalBrut;
    QLabel* lbTotalNet;
    QLabel* lbTotalTVA;
    QLabel* lbTotalTTC;
    QLabel* lbNetAPayer;
    QPushButton* btCalc;
    TBMDBGrid* dbgRem;
    QLabel* lbBanner;

    TBMDBGrid* dbgRelance;

    // The article palette, made and loaded on first use, never while the
    // window is read-only or locked.
    TFrmArticles* FrmArticles = nullptr;
    QRect ColTreeRect;
    void showPalette();
    // A person dropped from the side panel's search grid becomes the
    // customer; a group is refused with its message.
    void cbIndivDragDrop(int numAdr, int societeAdr);
    // The customer's contact card.
    void btIndivClick();
    QPushButton* btIndiv;
    // Opens the chosen dossier in its own window.
    void btSuiviClick();
    QPushButton* btSuivi;
    // The observation memo laid over a line's observation cell, opened by
    // the cell's edit button; typing writes the line's observation.
    static constexpr int ObsColumn = 8;
    static constexpr int MemoHeight = 140;
    QFrame* panMemo = nullptr;
    QPlainTextEdit* edMemo = nullptr;
    QWidget* barMemo = nullptr;
    QToolButton* btMemoClose = nullptr;
    ui::CellOverlay* ovMemo = nullptr;
    void showMemo();
    // Writes the memo's text, hides it and goes back to the observation column.
    void closeMemo();
    // The memo over a cell of a grid this high: below the cell's top when
    // there is room for it, else ending at the cell (its hint bar then on top).
    static QRect memoRect(const QRect& cellInGrid, int gridHeight, bool* above = nullptr);
    // The date pickers laid over the reminder and progress date cells.
    ui::CellOverlay* ovRelance = nullptr;
    ui::CellOverlay* ovAvance = nullptr;
    // The two action trees: time-tracking actions (restricted to the
    // dossier's type once a dossier is chosen) and programme actions.
    db::Query* QRefSuiviTPS;
    db::Query* QRefSuiviPRG;
    ui::TreeLookupCombo* cbActionTps;
    ui::TreeLookupCombo* cbActionPrg;
    QPushButton* btClearTps;
    QPushButton* btClearPrg;
    // The chosen actions' icons beside the trees, from the application's images.
    QLabel* imgActionTps;
    QLabel* imgActionPrg;
    void showActionIcons();
    bool FlagFiltre = false;
    void reloadActions();
    QStringList RefPickList;
    QStringList TvaPickList;
    void paletteChosen(const QString& reference);

    // Draws the administrative number when the document may get one.
    void btCalcAdmClick();
    // Post all, totals, then the framework's save (and stay) or "Ok".
    void btEnregDetSalesClick() { saveDocument(true); }
    void btOkSalesClick() { saveDocument(false); }
    void btCalcClick();
    void btUnlockClick();
    void btValidClick();
    void PrintReport(report::Report* Sender) override;
    // The copies: from a number typed, a model or another document (the
    // chooser answers with a number, below 1 for none).
    void loadFromNumber(int sourceNumber);
    void loadFromChooser(const QString& kind);
    // A new document of the type made from this quote, opened in its window.
    int generate(int type);
    // The totals shown in the "Récapitulatifs" labels.
    void CalculTOTAL();
    // The type's view: groups and pages for its nature.
    void applyTypeView();
    // The window lock: billing fields and grids read-only, payment,
    // observations, dossier and actions open.
    void applyLock(bool locked);
    // The display patterns of the lines from FAC_DECIM_LIGNE.
    void applyLinePatterns();

    // Asks which document to load; a stand-in in tests. Returns below 1 for none.
    std::function<int(const QString& kind)> chooseDocument;

    static QString amountPattern(int decimals);
    static QString formatAmount(double value, int decimals);

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildData();
    QWidget* buildInvoicePage();
    QWidget* buildCustomerPage();
    QWidget* buildProgressPage();
    QWidget* buildDetailPage();
    QWidget* buildRemindersPage();
    QWidget* buildMaintenancePage();
    void afterRecordOpen();
    void saveDocument(bool stay);
    void showTotals(const sales::TSalesTotals& totals);
    void rebuildGenerateMenu();
    void openDocument(int number, const QString& caption);
    void pageChanged(int index);
    int currentNature();

    std::unique_ptr<sales::TSalesDocument> m_document;
    void writeMemo();
    bool m_memoWanted = false;
    bool m_memoFilling = false;
    int m_memoRow = -1;
    int m_lastPage = 0;
    bool m_pageGuard = false;
};

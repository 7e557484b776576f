#pragma once
// "AM024-F": one follow-up (GEN_SUIVI_INDIV) in its record window: the header
// page "Suivi" (contact, type, adviser, dates, end reason and switch to
// another dossier, snapshot of the contact), the attribute values of its type
// on "Données" with the ten comments, its dated notes, its deadlines, its desk
// and its documents. The type fixes which pages show and who may see or
// change the dossier (right "SUIV_" + type number); the record lock is the
// window name, "AM024F" + the follow-up number.

#include "core/framework/UDossierRole.h"
#include "core/framework/UMainDetData.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QTabWidget;
class QToolButton;
class TBMDBGrid;
class TFollowUpAttrValues;
class TFrmRTF;
class TFrmTableAttr;
class TfrmFiles;
struct TDraggedPerson;

namespace db {
class MemTable;
class Query;
class UpdateSQL;
} // namespace db

namespace ui {
class CellOverlay;
class DBDateEdit;
class DBEdit;
class DBLookupComboBox;
class DBMemo;
} // namespace ui

class TFrmBureau;
class TFAM024F : public TFMainDetData, public TDossierRole {
    Q_OBJECT
public:
    explicit TFAM024F(QWidget* parent = nullptr);
    ~TFAM024F() override;

    void setNUM_ACTIVITE(int mActivite) override { NUM_ACTIVITE = mActivite; }

    using TFMainDetData::SetData;
    void SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm) override;
    void SaveData(bool mStay) override;
    void LockData(bool GrantCause) override;

    // The follow-up's number and type; -1 while it has none.
    int numSuiv() const;
    int typeSuiv() const;

    // The header page's rules, run when their field changes.
    void EndDateRule();
    void EndReasonRule();
    // "Historiser": asks, saves, takes a snapshot of the contact and ties the follow-up to it.
    void btHistoClick();
    void btIndivClick();
    void btSuivClick();
    // A person dropped from the side panel's search grid on the contact box.
    void dropIndiv(const TDraggedPerson& person);
    // The address text of the contact, as the memo over the person button shows it.
    QString calc_adresse() const;
    QString calc_ID_Suivi() const;

    // The page settings of the type (REF_SUIVI flags).
    void ApplyPageSettings();

    // "Données": the values of the selected tab, the tabs, the check of a posted row.
    void LoadAttr();
    void FilterAttr(const QString& group);
    void tabAttrChange(int index);
    TFollowUpAttrValues& attrValues() { return *m_attr; }
    // The colour of a deadline's due-date cell: late, done or open (today is not late).
    static QColor deadlineColor(const QDate& due, const QVariant& realise, const QDate& today);

    // Whether an attribute tab is a table item's tab (its data is the item's number).
    bool isTableTab(int index) const;
    // "Lier un dossier": saves as "Enregistrer" does, then shows the link dialog for that kind (1 to 7).
    void lierDossier(int kind);

    // Comments: the editor bound to "COMMENTAIRE_" + (index + 1) + "_SUIV".
    void tabCommChange(int index);

    static QString histoQuestion();
    // The save of a follow-up another user deleted meanwhile.
    static QString goneText(int numSuiv);

    int NUM_ACTIVITE = -1;
    // -1 until a tab was selected: the first showing is "Toutes les données".
    int mTabActif = -1;

    QTabWidget* pgSuivi;
    QWidget* tsSuivi;
    QWidget* tsDonnees;
    QWidget* tsComment;
    QWidget* tsEch;
    QWidget* tsBureau;
    TFrmBureau* frmBureau;
    QWidget* TSDoc;
    QLabel* DBText1;
    ui::DBLookupComboBox* edIndiv;
    QToolButton* btIndiv;
    QPlainTextEdit* DBMemo2;
    ui::DBDateEdit* edDateDeb;
    ui::DBLookupComboBox* edAct;
    ui::DBLookupComboBox* edCons;
    ui::DBEdit* edNumSuiv;
    ui::DBDateEdit* edDateFin;
    ui::DBEdit* edNumAdm;
    ui::DBMemo* edObs;
    ui::DBLookupComboBox* edMotifFin;
    QLabel* lbBascule;
    ui::DBLookupComboBox* edBascule;
    QToolButton* btSuiv;
    QPushButton* btHisto;
    QGroupBox* gbMaintenance;

    QTabWidget* pgDonnees;
    QWidget* tsAttr;
    QWidget* pgcomm;
    QTabBar* tabAttr;
    TBMDBGrid* dbgAttr;
    db::MemTable* memAttr;
    QDateEdit* DatePicker;
    QComboBox* lkConseiller;
    ui::DBLookupComboBox* lkIndividu;
    QComboBox* lkExploitation;
    QComboBox* lkRefProd;
    QComboBox* lkReferentiel;
    QTabBar* tabComm;
    TFrmRTF* FrmRTFSuiv;
    TfrmFiles* frmFiles1;

    TBMDBGrid* dbgEch;
    TBMDBGrid* BMDBGrid1;
    QDateEdit* DatePickerEch1;
    QDateEdit* DatePickerEch2;
    QDateEdit* DatePickerPt;

    db::Query* QIndiv;
    db::Query* QActivite;
    db::Query* QCons;
    db::Query* QRefFinSuiv;
    db::Query* QRefNewSuiv;
    db::Query* QOnglets;
    db::Query* QEchSuiv;
    db::Query* QSuivPt;
    db::Query* QSuivAct;
    db::Query* QComment;
    db::Query* QIndividu;
    db::UpdateSQL* upEch;
    db::UpdateSQL* upPt;
    db::Transaction* trHisto;

    // The table attributes (tabs of tabAttr marked with their item's number);
    // the frame keeps the four object lists (QList, QFieldList, QList2,
    // QFieldList2) of the lookup fields and queries it makes per table.
    TFrmTableAttr* FrmTableAttr;
    QToolButton* btLierDossier;

protected:
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildData();
    void buildHeader();
    void buildAttrPage();
    void buildSatellites();
    void QDetailAfterOpen();
    void QDetailBeforePost();
    void pageChanged(int index);
    void loadPage(QWidget* page);
    void refreshDBText();
    bool followUpExists(int number) const;
    void loadDeadlineLabels();
    void attrRowChanged();
    void attrBeforePost();
    void attrAfterPost();
    void placeAttrEditor(int col, int row);
    bool attrEditorWanted(QWidget* editor) const;
    void storeAttrChoice(QComboBox* combo);
    void storeAttrDate();
    // The click, Enter and leave rules of the attribute lookup combos; true when the event is taken.
    bool attrComboEvent(QComboBox* combo, QEvent* event);
    QString currentAttrKind() const;
    void fillLookupCombo(QComboBox* combo, const QString& kind, int category);
    void setupDateOverlay(TBMDBGrid* grid, QDateEdit* picker, db::Query* data, const QString& field);

    std::unique_ptr<TFollowUpAttrValues> m_attr;
    QWidget* m_currentPage = nullptr;
    bool m_changingPage = false;
    bool m_opening = false;
    bool m_rightsChecked = false;
    bool m_readOnly = false;
    bool m_filling = false;
    int m_commTab = 0;
    QComboBox* m_comboCleared = nullptr;
    QList<ui::CellOverlay*> m_overlays;
};

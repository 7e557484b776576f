#pragma once
// "AM009-C": the card of one contact (an individual, a company or a group) of
// the versioned table GEN_INDIV. Sequence 0 is the live record, any other a
// frozen history copy of it. The card lays its pages out by the contact's
// kind, warns on a copy, saves the record without ever writing its
// validation state, makes history copies and opens them, and hands its
// number, sequence and transaction to the frames of its pages when a page is
// reached. The pages and controls are built by TAM009CPageBuilder.

#include "core/framework/UContactCardRole.h"
#include "core/framework/UMainDetData.h"

#include <QDate>
#include <QPointer>
#include <QUrl>

#include <functional>

class QComboBox;
class QGroupBox;
class QTabWidget;
class QToolButton;
class TAM009CReloadingLookup;
class TBMDBGrid;

namespace ui {
class DBCheckBox;
class DBDateEdit;
class DBEdit;
class DBLookupComboBox;
class DBMemo;
class DBRadioGroup;
} // namespace ui

// The controls of one of the two pages that show the main address and the
// " Contact " box (Individu, Société): same columns, names told apart by the
// page's suffix.
struct TAM009CAddressContact {
    QGroupBox* gbAdresse = nullptr;
    ui::DBEdit* edIdentAdr = nullptr;
    ui::DBEdit* edCpltIdent = nullptr;
    ui::DBEdit* edRue = nullptr;
    ui::DBEdit* edLieuDit = nullptr;
    ui::DBEdit* edCodPos = nullptr;
    ui::DBEdit* edCommune = nullptr;
    QToolButton* btLocate = nullptr;
    QToolButton* BitBtn1 = nullptr;
    QToolButton* btCopy = nullptr;
    QToolButton* btPaste = nullptr;
    QGroupBox* gbContact = nullptr;
    ui::DBEdit* edIndicTel = nullptr;
    ui::DBEdit* edTel = nullptr;
    ui::DBEdit* edIndicPort = nullptr;
    ui::DBEdit* edPort = nullptr;
    ui::DBEdit* edIndicFax = nullptr;
    ui::DBEdit* edFax = nullptr;
    ui::DBEdit* edPoste = nullptr;
    ui::DBEdit* edMail = nullptr;
    QToolButton* btRunMail = nullptr;
    ui::DBEdit* edWeb = nullptr;
    QToolButton* btRunWeb = nullptr;
};

class TFAM009C : public TFMainDetData, public TContactCardRole {
    Q_OBJECT
public:
    explicit TFAM009C(QWidget* parent = nullptr);
    ~TFAM009C() override;

    using TFMainDetData::SetData;
    // The opener's call: the kind added to the detail form's arguments.
    void SetData(TRUODataMode mMode, const QString& mKeyValue, int mTypIndiv, const QString& mKeyField,
                 TFMainLstData* mParentForm, int mKeyValue2, const QString& mKeyField2) override;
    // Also the reload after "Enregistrer": the card's own steps each time.
    void SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm) override;
    void SetParam(const QString& mName, const QString& mCaption, int mImgIndex, bool mApplyStyle,
                  bool DoRefreshData) override;

    // What the card's tools and frames work with.
    db::Transaction& transaction() { return *trDetail; }
    db::Query& detail() { return *QDetail; }
    // -1 for a contact not saved yet.
    int numIndiv() const;
    int seqIndiv() const;
    int kind() const { return m_kind; }
    bool isHistoryCopy() const { return seqIndiv() > 0; }
    // Puts a frame on one of the card's pages; the page-arrival steps find
    // its interface (UAM009CFrames.h) there.
    void addPageFrame(QWidget* page, QWidget* frame);

    // Handlers of the card's controls.
    void btOkClick();
    void btEnregDetClick();
    void btHistoClick();
    void BMDBGrid1DblClick();
    void lkTitreChange();
    void edColorChange(QComboBox* box);
    void btRunMailClick();
    void btRunWebClick();
    void pgIndivChange();
    void pgPropChange();
    void saveBeforeReport() override { btEnregDetClick(); }
    // Read-only (rights or a lock held elsewhere): the links page too.
    void LockData(bool GrantCause) override;

    // The card this copy was opened from by its history list.
    QPointer<TFAM009C> mOpener;

    // The desktop's mail program and the embedded browser; tests record them.
    std::function<bool(const QUrl&)> openUrl;
    std::function<void(const QString&)> openWebPage;
    // The date the age is counted to.
    std::function<QDate()> today;

    static QString historyCopyWarning();
    static QString historyCopyLabel(const QString& modified);

    // Pages and controls (objectName = member name).
    QTabWidget* pgIndiv;
    QWidget* tsIndiv;
    QWidget* tsSoc;
    QWidget* tsGroupe;
    QWidget* tsDetail;
    QWidget* tsAdresses;
    QWidget* tsSuivi;
    QWidget* tsLiens;
    QWidget* tsHisto;
    QWidget* TSDoc;
    QTabWidget* pgProp;
    QWidget* tsComp;
    QWidget* tsInter;
    QWidget* tsBanque;
    QWidget* tsSociale;
    QWidget* tsMaintenance;
    QWidget* tsDonnee;

    // Individu
    ui::DBEdit* edNum;
    ui::DBLookupComboBox* lkTitre;
    ui::DBEdit* edNom;
    ui::DBEdit* edPrenom;
    ui::DBRadioGroup* rgSexe;
    ui::DBEdit* edNomPat;
    ui::DBLookupComboBox* lkStatutIndiv;
    QComboBox* edColor;
    ui::DBMemo* mmComment;
    TAM009CAddressContact indiv;
    // Société
    ui::DBEdit* edNumSoc;
    ui::DBEdit* edRaison;
    TAM009CReloadingLookup* lkFormJur;
    ui::DBEdit* edSiret;
    ui::DBEdit* edApe;
    ui::DBLookupComboBox* lkStatut;
    QComboBox* edColorSoc;
    ui::DBMemo* mmCommentSoc;
    TAM009CAddressContact soc;
    // Groupe
    ui::DBEdit* edNumGrp;
    ui::DBEdit* edNomGrp;
    TAM009CReloadingLookup* lkTypGrp;
    QComboBox* edColorGrp;
    ui::DBMemo* mmCommentGrp;
    // Détails
    ui::DBDateEdit* edDateNaiss;
    ui::DBEdit* edAge;
    ui::DBLookupComboBox* lkCommuneNaiss;
    ui::DBLookupComboBox* lkNationalite;
    TBMDBGrid* dbgInter;
    ui::DBEdit* edRibEtab;
    ui::DBEdit* edRibGuichet;
    ui::DBEdit* edRibCompte;
    ui::DBEdit* edRibClef;
    ui::DBEdit* edRibDom;
    QPushButton* btVerifBanque;
    ui::DBEdit* edCodeCompta;
    ui::DBEdit* edTvaIntra;
    ui::DBEdit* edBic;
    ui::DBEdit* edIban;
    QPushButton* btVerifIBAN;
    ui::DBEdit* edNumSS;
    ui::DBEdit* edClefSS;
    QPushButton* btVerifINSEE;
    ui::DBCheckBox* cbArchive;
    ui::DBEdit* edDatCre;
    ui::DBEdit* edDatMod;
    ui::DBEdit* edConsMod;
    QPushButton* btValider;
    QPushButton* btReattrib;
    QWidget* panLog;
    ui::DBEdit* edUid;
    ui::DBEdit* edIdExt1;
    ui::DBEdit* edIdExt2;
    ui::DBEdit* edIdExt3;
    // Historique
    TBMDBGrid* BMDBGrid1;
    QPushButton* btHisto;

    // Reference lists and the history list.
    db::Transaction* trFormJur;
    db::Transaction* trTypGrp;
    db::Transaction* trHisto;
    db::Transaction* trCommunes;
    db::Query* QRefTitre;
    db::Query* QFormJur;
    db::Query* QtypGrp;
    db::Query* QRefNat;
    db::Query* QRefStatut;
    db::Query* QRefSitFam;
    db::Query* QRefDiplome;
    db::Query* QRefDiplomeGen;
    db::Query* QRefCat601;
    db::Query* QCommuneAll;
    db::Query* QInter;
    db::Query* QRefAPE;
    db::Query* QHisto;

signals:
    // A page of either pager was reached (after the card's own arrival step).
    void pageArrived(QWidget* page);
    // The record was (re)loaded: after opening and after every "Enregistrer".
    void recordLoaded();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    friend class TAM009CPageBuilder;

    void buildData();
    void buildUpdateStatements();
    db::Query* referenceList(const QString& name, int category, db::Transaction* transaction, bool byLabelOnly = false);
    void wireControls();
    void QDetailAfterOpen();
    void QDetailBeforePost();
    void QDetailCalcFields();
    void reopenReferenceLists();
    void reopenInFull(db::Query* list, db::Transaction* own);
    void showActivityHint();
    void applyKindLayout();
    void showHistoryCopyOnce();
    QString savedName() const;
    void showValidationButton();
    void selectColour();
    void arriveAt(QWidget* page);
    bool pageNeedsSavedRecord(QWidget* page) const;
    void pgIndivChanged(int index);
    void saveLinksAndPanel();
    void refreshSidePanel();
    void reopenHistory();
    QList<QComboBox*> colourBoxes() const;
    template <class Frame>
    Frame* frameOn(QWidget* page) const;

    int m_kind = 0;
    QWidget* m_currentPage = nullptr;
    bool m_changingPage = false;
    bool m_historyShown = false;
    bool m_dataHidden = false;
    bool m_laidOut = false;
};

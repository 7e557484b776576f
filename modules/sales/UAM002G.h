#pragma once
// "AM002-G:<designation>" ("Article"): one article keyed by its reference
// ("-1" for a new one): its sale data ("Article"), its accounting codes,
// stock and movement journal ("Détail"), its composition ("Composition").
// The stock quantity is shown, never written: it changes only through
// movements ("Gérer" opens the movement dialog), so a save cannot put back
// a quantity read before another workstation's movement.

#include "core/framework/UMainDetData.h"

#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class TBMDBGrid;
class TFAM002H;

namespace db {
class DataSource;
class Query;
class UpdateSQL;
} // namespace db

namespace ui {
class DBCheckBox;
class DBDateEdit;
class DBEdit;
class DBLookupComboBox;
class DBMemo;
class TreeLookupCombo;
} // namespace ui

class TFAM002G : public TFMainDetData {
    Q_OBJECT
public:
    explicit TFAM002G(QWidget* parent = nullptr);

    using TFMainDetData::SetData;
    void SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm) override;
    void SaveData(bool mStay) override;

    QString reference() const;
    void stockState();
    void compositionState();
    void btGererClick();
    void openComponent();
    void openJournalLine();
    // How "Gérer" shows the movement dialog: modally, unless a test says otherwise.
    static std::function<void(TFAM002H&)>& movementDialogRunner();

    db::Query* QCatList;
    db::DataSource* DSCatList;
    db::Query* QTVA;
    db::DataSource* DSTVA;
    db::Query* QAllArt;
    db::Query* QCompose;
    db::UpdateSQL* upCompose;
    db::DataSource* DSCompose;
    db::Query* QVirtual;
    db::Query* QMove;
    db::DataSource* DSMove;

    QTabWidget* pcArticle;
    QWidget* tsArticle;
    QWidget* tsDetail;
    QWidget* tsComposition;
    ui::DBEdit* edRef;
    ui::TreeLookupCombo* cbCat;
    ui::DBEdit* edLibelle;
    ui::DBEdit* edMontantHT;
    ui::DBEdit* edAchatHT;
    ui::DBLookupComboBox* cbTVA;
    ui::DBEdit* edUnite;
    ui::DBCheckBox* ckDispo;
    ui::DBDateEdit* edDateDeb;
    ui::DBDateEdit* edDateFin;
    ui::DBMemo* edObs;
    ui::DBEdit* edMontantTTC;
    ui::DBEdit* edAchatTTC;
    QGroupBox* gbCompta;
    ui::DBEdit* edCptGest;
    ui::DBEdit* edCptTva;
    QGroupBox* gbStock;
    ui::DBCheckBox* ckStock;
    QLabel* lbAlerte;
    ui::DBEdit* edAlerte;
    QLabel* lbNbStock;
    ui::DBEdit* edNbStock;
    QPushButton* btGerer;
    QGroupBox* gbJournal;
    TBMDBGrid* gridMove;
    TBMDBGrid* gridCompose;
    ui::DBCheckBox* ckCompose;
    QLabel* lbVirtuel;
    QLabel* lbVirtuelValue;

    static constexpr int kImage = 18;

private:
    void afterRead();
    bool flag(const char* column) const;
};

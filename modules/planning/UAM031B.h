#pragma once
// An expense note ("AM031-B:Note de frais N°..."): an adviser's request for
// the expenses of a period, the appointments whose expenses it holds, and
// its approval and payment. Appointments are linked within the note's
// transaction (kept by "Ok" or "Enregistrer", dropped by closing unsaved);
// approval and payment are stamped once, by whoever comes first.

#include "core/framework/UMainDetData.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QComboBox;
class TBMDBGrid;

namespace ui {
class DBDateEdit;
class DBEdit;
class DBLookupComboBox;
class DBMemo;
} // namespace ui

class TFAM031B : public TFMainDetData {
    Q_OBJECT
public:
    explicit TFAM031B(QWidget* parent = nullptr);

    using TFMainDetData::SetData;
    void SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm) override;

    db::Query* QCons;
    db::DataSource* DSCons;
    db::Query* QRdv;
    db::Query* QLiens;
    db::DataSource* DSLiens;
    db::UpdateSQL* upLiens;
    db::Query* QFrais;
    db::DataSource* DSFrais;

    QTabWidget* pgNote;
    QWidget* tsDemande;
    QWidget* tsDetail;
    QWidget* tsReglement;
    ui::DBEdit* edNum;
    ui::DBEdit* edLibelle;
    ui::DBMemo* edObservation;
    ui::DBLookupComboBox* cbCons;
    ui::DBEdit* edCreation;
    ui::DBEdit* edCreationPar;
    ui::DBDateEdit* edDateDebut;
    ui::DBDateEdit* edDateFin;
    QLabel* lbResponsable;
    QComboBox* cbRdv;
    QPushButton* btAjouter;
    QPushButton* btAjouterTous;
    QPushButton* btRetirer;
    TBMDBGrid* gridLiens;
    TBMDBGrid* gridFrais;
    QPushButton* btApprouve;
    ui::DBMemo* edApprobObs;
    QLabel* lbApprobPar;
    ui::DBEdit* edApprobDate;
    ui::DBEdit* edMontantDemande;
    QPushButton* btRegle;
    ui::DBEdit* edRegleDate;
    QLabel* lbReglePar;
    ui::DBMemo* edRegleObs;
    ui::DBEdit* edMontantRegle;
    ui::DBEdit* edRefCompta;
    ui::DBEdit* edRefPaiement;

    int noteNumber() const;
    // The appointments offered, the links and their expenses, read again.
    void reopenDetail();
    void btAjouterClick();
    void btAjouterTousClick();
    void btRetirerClick();
    // Stamps the approval (or the payment) when still empty, then saves.
    void btApprouveClick();
    void btRegleClick();
    // Who may approve (the adviser's responsible, a validator) and pay (a validator).
    bool mayApprove() const;
    bool mayPay() const;
    void showStampButtons();

    static inline const QString AmountMissingText = QStringLiteral("Veuillez saisir le montant réglé.");
    static QString approvedFirstText(const QString& name);
    static QString paidFirstText(const QString& name);
    static QString onAnotherNoteText(const QString& appointment);
    static constexpr int kImage = 60;

protected:
    void FormShow() override;

private:
    void buildData();
    QWidget* buildRequestPage();
    QWidget* buildDetailPage();
    QWidget* buildPaymentPage();
    void pageChanging(int index);
    void reopenConsultants();
    void showNames();
    void linkAppointment(const QVariant& plan, const QString& label);
    bool stamp(const QString& numberColumn, const QString& dateColumn, const QString& dateValue);

    int m_page = 0;
    bool m_changingPage = false;
};

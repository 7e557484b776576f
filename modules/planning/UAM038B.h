#pragma once
// "AM038-B": the record of one shared resource. Its pages: the resource
// itself, its service dates and amounts, the log book of a vehicle (shown for
// the vehicle type only, following the type as it changes), the reservation
// rules with the adviser groups whose requests need no validation, and the
// history of the reservations made of it. Log-book and group rows are written
// at once in the window's transaction and committed with the record.

#include "core/framework/UMainDetData.h"
#include "core/framework/UResourceRecordRole.h"

#include "platform/ui/field_data_link.h"

class QLabel;
class QTabWidget;
class QGroupBox;
class TBMDBGrid;

namespace ui {
class DBCheckBox;
class DBDateEdit;
class DBEdit;
class DBLookupComboBox;
class DBMemo;
} // namespace ui

class TFAM038B : public TFMainDetData, public TResourceRecordRole {
    Q_OBJECT
public:
    explicit TFAM038B(QWidget* parent = nullptr);

    // TResourceRecordRole: the log book first.
    void showLogbookPage() override;

    using TFMainDetData::SetData;
    // Every reading of the record reads its lists again.
    void SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm) override;

    // Shows the log-book page when the record is a vehicle.
    void showLogbookForType();
    bool logbookShown() const;
    // The lock a saved new resource holds ("AM038B" and its number), empty otherwise.
    QString savedResourceLock() const { return savedRecordLock(); }

    db::Query* QCons;
    db::DataSource* DSCons;
    db::Query* QType;
    db::DataSource* DSType;
    db::Query* QAntenne;
    db::DataSource* DSAntenne;
    db::Query* QCarnet;
    db::UpdateSQL* upCarnet;
    db::DataSource* DSCarnet;
    db::Query* QTypeEnt;
    db::Query* QNoResa;
    db::UpdateSQL* upNoResa;
    db::DataSource* DSNoResa;
    db::Query* QGroup;
    db::Query* QHisto;
    db::DataSource* DSHisto;

    QTabWidget* pgCTRL;
    QWidget* tsRessource;
    QWidget* tsDetail;
    QWidget* tsCarnet;
    QWidget* tsReservations;
    QWidget* tsHistorique;
    ui::DBEdit* edNum;
    ui::DBEdit* edLibelle;
    ui::DBEdit* edSerie;
    ui::DBMemo* edObs;
    ui::DBLookupComboBox* cbType;
    ui::DBLookupComboBox* cbResp;
    ui::DBLookupComboBox* cbSite;
    ui::DBDateEdit* edDateDeb;
    ui::DBDateEdit* edDateFin;
    ui::DBEdit* edAchat;
    ui::DBEdit* edVente;
    TBMDBGrid* gridCarnet;
    ui::DBCheckBox* ckReservation;
    ui::DBCheckBox* ckAlertResp;
    ui::DBCheckBox* ckValidResp;
    TBMDBGrid* gridNoResa;
    TBMDBGrid* gridHisto;

    static constexpr int kVehicleType = 927001;
    static constexpr int kImage = 81;
    static inline const QString LogbookCaption = QStringLiteral("Carnet \r\nde bord");

protected:
    void FormShow() override;

private:
    void buildData();
    QWidget* buildResourcePage();
    QWidget* buildDetailPage();
    QWidget* buildLogbookPage();
    QWidget* buildReservationPage();
    QWidget* buildHistoryPage();
    void afterRecordOpen();
    void reopenResponsibles();
    void beforeRecordPost();
    // A row of the log book or of the groups needs the record's number: a new
    // record is posted first, which draws it.
    QVariant recordNumber();
    void pageChanging(int index);

    ui::FieldDataLink m_typeLink;
    int m_page = 0;
    bool m_turning = false;
    bool m_rightsChecked = false;
};

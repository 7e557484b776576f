#pragma once
// "AM021-B:<commune>": one commune of REF_COMMUNE with its department,
// canton and small agricultural region (page "Commune"), its postal codes
// ("Code postaux") and the intercommunalities it belongs to
// ("Intercommunalités"). The region lives in REF_COM_PRA, at most one row
// per commune, written with the record.

#include "core/framework/UMainDetData.h"

class QTabWidget;
class TBMDBGrid;

namespace db {
class DataSource;
class Query;
class UpdateSQL;
} // namespace db

namespace ui {
class DBEdit;
class DBLookupComboBox;
} // namespace ui

class TFAM021B : public TFMainDetData {
    Q_OBJECT
public:
    explicit TFAM021B(QWidget* parent = nullptr);

    using TFMainDetData::SetData;
    void SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm) override;
    void LockData(bool GrantCause) override;

    // The number a record is read by: a numeric key of four characters or
    // fewer lost its leading zero on the way and gets it back.
    static QString inseeNumber(const QString& key);

    // The region chosen in the box: the commune's REF_COM_PRA row changes,
    // or one is added when it has none.
    void chooseRegion(const QVariant& region);
    // The department chosen: its cantons are offered.
    void reopenCantons();
    // The commune's number as typed or read.
    QString communeNumber() const;

    db::Query* QDept;
    db::DataSource* DSDept;
    db::Query* QCanton;
    db::DataSource* DSCanton;
    db::Query* QPra;
    db::DataSource* DSPra;
    db::Query* QComPra;
    db::Query* QInsPra;
    db::UpdateSQL* upComPra;
    db::Query* QCodPostal;
    db::UpdateSQL* upCodPostal;
    db::DataSource* DSCodPostal;
    db::Query* QRefInter;
    db::Query* QLiaInter;
    db::UpdateSQL* upLiaInter;
    db::DataSource* DSLiaInter;

    QTabWidget* pcCommune;
    ui::DBEdit* edLibelle;
    ui::DBEdit* edInsee;
    ui::DBLookupComboBox* cbDept;
    ui::DBLookupComboBox* cbCanton;
    ui::DBLookupComboBox* cbPra;
    TBMDBGrid* gridCodPostal;
    TBMDBGrid* gridInter;

    static QString tooLongMessage(const QString& label, int length);

private:
    void pageChanging(int index);
    void reopenLookups();
    void showRegion();
    void QDetailBeforePost();

    // The region chosen for a commune not saved yet, written once it is.
    QVariant m_pendingRegion;
    int m_page = 0;
    bool m_showingRegion = false;
};

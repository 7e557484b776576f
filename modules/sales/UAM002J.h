#pragma once
// "AM002-J:<inventory>": one inventory, its header ("Inventaire": label,
// start and end, the application to the stock) and its lines ("Articles":
// one per stocked, non-composed article, created the first time the page is
// shown, the counted quantity typed in "Nombre réel"). An inventory with an
// end date is closed and read-only; applying it moves every line's whole
// difference through P_FAC_ART_MOVE, in a transaction of its own, as a job
// that "Annuler" rolls back whole.

#include "core/framework/UMainDetData.h"
#include "modules/sales/USortOrder.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TBMDBGrid;

namespace db {
class DataSource;
class Query;
class UpdateSQL;
} // namespace db

namespace ui {
class DBEdit;
}

class TFAM002J : public TFMainDetData {
    Q_OBJECT
public:
    explicit TFAM002J(QWidget* parent = nullptr);

    using TFMainDetData::SetData;
    void SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm) override;

    void btNowDebClick();
    void btNowFinClick();
    void btAppliquerClick();
    // Reads the lines again with the filter box and the sort.
    void edFiltreChange();
    // A sortable title clicked (ctrl: Ctrl held).
    void sortBy(const QString& field, bool ctrl);
    void pageChanged(int index);
    const TSortOrder& sortOrder() const { return m_sort; }
    int number() const;

    db::Query* QLines;
    db::UpdateSQL* upLines;
    db::DataSource* dsLines;

    QTabWidget* pcInventaire;
    QWidget* tsInventaire;
    QWidget* tsArticles;
    ui::DBEdit* edNum;
    ui::DBEdit* edLibelle;
    ui::DBEdit* edDateDeb;
    ui::DBEdit* edDateFin;
    QPushButton* btNowDeb;
    QPushButton* btNowFin;
    QGroupBox* gbAction;
    QPushButton* btAppliquer;
    QLineEdit* edFiltre = nullptr;
    TBMDBGrid* gridLines;

    static inline const QString EndQuestion = QStringLiteral(
        "Attention, en appliquant une date de fin d'inventaire, vous ne pourrez plus y enregistrer de nouvelles "
        "informations !\r\n\r\nl'inventaire est il réellement clos ? ");
    static inline const QString ClosedText = QStringLiteral("Inventaire terminé le ");
    static inline const QString DateMask = QStringLiteral("!99/99/0000 90:00:00;1;_");
    static constexpr int kImage = 147;

private:
    void afterRead();
    void beforeHeaderPost();
    QString linesSql() const;
    void showSortMarkers();

    TSortOrder m_sort;
    bool m_closed = false;
};

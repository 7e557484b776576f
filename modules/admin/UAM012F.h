#pragma once
// "AM012-F": a user group, its members chosen from the users it does not hold
// yet (buttons or drag and drop between the two grids), and its permissions
// right by right: see, modify, delete. The rows of the permissions exist for
// every right (the database gives a new group one per right); this window
// only updates them, never for group 1, the supervisors.

#include "core/framework/UMainDetData.h"

class QLabel;
class QPushButton;
class QTabWidget;
class TBMDBGrid;
class TDBGColumn;

namespace db {
class Query;
class DataSource;
class UpdateSQL;
} // namespace db

class TFAM012F : public TFMainDetData {
    Q_OBJECT
public:
    explicit TFAM012F(QWidget* parent = nullptr);
    ~TFAM012F() override;

    using TFMainDetData::SetData;
    void SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm) override;

    // The members.
    void btAjouterClick();
    void btRetirerClick();
    // A drop on a grid, from the grid the drag started in; false when refused.
    bool GridAffectDragDrop(QObject* source);
    bool GridDispoDragDrop(QObject* source);
    // The permissions.
    void toggleColumn(const QString& fieldName);
    void btDupliquerClick();
    // Whether this group's permissions can change (every group but 1).
    bool permissionsEditable() const { return !mSupervisors; }

    static inline const QString SupervisorText =
        QStringLiteral("Vous ne pouvez pas modifier les permissions du groupe superviseur !");
    static inline const QString DuplicateTitle = QStringLiteral("Duplication de droits");
    static inline const QString DuplicatePrompt =
        QStringLiteral("Indiquez le numéro Tamro de groupe servant de référence");
    static constexpr int kGrantedImage = 110;
    static constexpr int kRefusedImage = 109;

    QTabWidget* pgGroup;
    QWidget* tsGroupe;
    QWidget* tsMembres;
    QWidget* tsPermissions;
    QWidget* tsFavoris;
    db::Query* QAffect;
    db::UpdateSQL* UpdAffect;
    db::DataSource* DSAffect;
    db::Query* QAllCons;
    db::DataSource* DSAllCons;
    db::Query* QDispo;
    db::DataSource* DSDispo;
    db::Query* QDroits;
    db::UpdateSQL* UpdDroits;
    db::DataSource* DSDroits;
    db::Query* QFav;
    db::UpdateSQL* UpdFav;
    db::DataSource* DSFav;
    db::Query* QWebFav;
    TBMDBGrid* GridAffect;
    TBMDBGrid* GridDispo;
    TBMDBGrid* GridDroits;
    TBMDBGrid* GridFav;
    QPushButton* btAjouter;
    QPushButton* btRetirer;
    QPushButton* btDupliquer;
    QLabel* lbSupervisor;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildData();
    void buildGroupPage();
    void buildMembersPage();
    void buildPermissionsPage();
    void buildFavouritesPage();
    void drawPermissionCell(QPainter& canvas, const QRect& rect, TDBGColumn* column);
    int groupNumber() const;
    void reopenAvailable(const QVariant& user);
    void addMember(int user);
    void startDrag(TBMDBGrid* grid);

    bool mSupervisors = false;
    QPoint mPressPosition;
    bool mPressed = false;
};

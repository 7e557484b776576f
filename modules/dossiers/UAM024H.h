#pragma once
// "Données attributaires": the follow-ups of one type, one row each, with
// their header fields and one column per visible attribute item. In the edit
// mode the grid edits an in-memory copy of the list, every listed follow-up
// held by its record lock, and leaving the mode writes the copy back row by
// row (UByTypeEdit). The query assistant and the advanced search filter the
// list; the batch modification changes one field of the whole list.

#include "core/framework/UFollowUpDataListRole.h"
#include "core/framework/UMainLstData.h"
#include "modules/dossiers/UByTypeEdit.h"
#include "modules/dossiers/UFollowUpFilterTarget.h"

#include <QHash>
#include <QSet>
#include <QStringList>

class QAction;
class QLineEdit;
class QTabBar;
class QToolBar;

namespace db {
class MemTable;
}
namespace ui {
class CellOverlay;
}

class TFAM024H : public TFMainLstData, public TFollowUpDataListRole, public TFollowUpFilterTarget {
    Q_OBJECT
public:
    explicit TFAM024H(QWidget* parent = nullptr);
    ~TFAM024H() override;

    // TFollowUpDataListRole
    void ChangeAct(const QString& mACT) override;
    // TFollowUpFilterTarget: the assistant rewrites and reopens the list query.
    db::Query& followUpListQuery() override { return *QData; }

    static QString viewOfTab(int tab);
    // The list query of a type over a header view.
    static QStringList statement(const QString& view, int type);

    // The type of the combo loaded again, leaving the edit mode first.
    void Reload();
    void LoadType(int type);
    void TabEchChange(int tab);
    void RefreshData() override;
    void btDetailClick() override;
    void acModifToggled(bool on);
    void acAnnulerClick();
    void acLotClick();
    void acFiltreToggled(bool on);
    void btAvanceeClickEx();
    void btNoFiltreClickEx();
    void titleClick(const QString& fieldName);

    bool editMode() const { return m_editMode; }
    QList<int> heldLocks() const { return m_locks; }
    const bytype::SaveOutcome& lastSave() const { return m_lastSave; }

    // What the grid offers for each column: the items of the type shown.
    struct Item {
        int number = 0;
        QString label;
        QString kind;
        bool visible = false;
        QStringList choices;
    };
    QList<Item> items() const { return m_items; }

    static inline const QString NoRightText =
        QStringLiteral("ATTENTION ! vous ne disposez pas des droits nécessaires \r\npour modifier ces informations.");
    static inline const QString FinishEditText = QStringLiteral("Veuillez achever vos modification");
    static inline const QString NoSortText =
        QStringLiteral("Tri non disponible en mode édition !\r\n\r\nSortez du mode édition pour trier les données");
    static inline const QString EditNoticeText = QStringLiteral(
        "Vous pouvez désormais modifier les données de ces dossiers\r\n\r\nVos modifications seront prisent en "
        "compte à la désactivation du bouton \"Modifier les données\"");
    static inline const QString LockingText = QStringLiteral("Réservation des suivis");
    static inline const QString SavingText = QStringLiteral("Enregistrement des suivis");

    int Activite = -1;
    QString mCurrentView;
    QString mWhere;
    bool noSave = false;

    QTabBar* TabEch;
    QToolBar* ToolBarEdit;
    QAction* acModif;
    QAction* acAnnuler;
    QAction* acLot;
    QAction* acFiltre;
    db::MemTable* memCopy;
    db::DataSource* DSCopy;
    QLineEdit* edDate;
    ui::CellOverlay* dateOverlay;

    // Test seam: each row saved is told to it before its statement runs.
    bytype::KeepGoing saveWatch;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void QDataAfterOpenEx();
    void typesAfterOpen();
    void readItems(int type);
    void buildColumns(bool editing);
    bool enterEditMode();
    void leaveEditMode();
    void releaseLocks();
    bool isDateColumn(const QString& fieldName) const;
    QString typeLabel() const;
    void setListOptions(bool editing);

    QList<Item> m_items;
    QStringList m_endReasons;
    QStringList m_advisers;
    bytype::EditCopy m_layout;
    bytype::SaveOutcome m_lastSave;
    QList<int> m_locks;
    bool m_editMode = false;
    bool m_switching = false;
};

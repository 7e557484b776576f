#pragma once
// A contact's dossiers, current and ended, and on a second page its desk. The
// contact card and the favourite contacts list show it; the pages follow the
// modules the organisation runs. A double click opens the dossier.

#include "modules/contacts/UAM009CFrames.h"

#include <QFrame>

class QCheckBox;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFrmBureau;

namespace db {
class Database;
class Query;
class Transaction;
} // namespace db

class TFrmSuivi : public QFrame, public TContactFollowUpsFrame {
    Q_OBJECT
public:
    // On the run's database unless one is given.
    explicit TFrmSuivi(QWidget* parent = nullptr, db::Database* database = nullptr);
    ~TFrmSuivi() override;

    void SetSuivi(int mNumIndiv) override;
    bool HideMenus() override;
    void LoadSuivi();
    void pgCTRLChange();
    void lstSuiviDblClick(QTreeWidgetItem* item);
    // A header click: the items of each group by that column (the number as
    // a number, the dates as dates), the groups in their order.
    void sortBy(int column, Qt::SortOrder order);
    // The widths of "Type" to "Détail" for a list that wide.
    static QList<int> columnWidths(int listWidth);

    enum Column { Icon, Numero, Individu, TypeSuivi, Admin, Debut, Fin, Agent, Detail, Kind, ColumnCount };

    QTabWidget* pgCTRL;
    QWidget* tsSuivis;
    QWidget* tsBureau;
    TFrmBureau* frmBureau;
    QTreeWidget* lstSuivi;
    QToolButton* btRefresh;
    QToolButton* btCollapse;
    QToolButton* btExpand;
    QCheckBox* chkExtended;
    db::Transaction* trSuivi;
    db::Query* QSuiviEnCours;
    db::Query* QSuiviPasse;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setQueries();
    void applyWidths();
    int m_numIndiv = 0;
};

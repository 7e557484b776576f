#pragma once
// The desk of a contact or of a dossier: everything the other modules recorded
// about it (planning elements, contact requests, mail, invoices, tasks), read
// from V_GEN_BUREAU and shown one group per kind, the newest first. A double
// click opens the element's own window. It only reads, through its own read
// transaction, committed before each load so that it shows what others
// committed meanwhile.

#include <QFrame>
#include <QString>

class QCheckBox;
class QToolButton;
class QTreeWidgetItem;

namespace db {
class Database;
class Query;
class Transaction;
} // namespace db
namespace ui {
class GroupedList;
}

class TFrmBureau : public QFrame {
    Q_OBJECT
public:
    // On the run's database unless one is given.
    explicit TFrmBureau(QWidget* parent = nullptr, db::Database* database = nullptr);
    ~TFrmBureau() override;

    void SetIndiv(int mNUM_INDIV, bool AlsoOpen);
    // The desk of one dossier.
    void SetSuivi(int mNUM_SUIVI, bool AlsoOpen);
    void LoadBureau();
    // Loads the first time only.
    void OpenQuery();
    bool loaded() const { return m_loaded; }

    // The kind's group caption and icon (-1 none).
    struct Kind {
        QString caption;
        int image;
    };
    static Kind kindOf(const QString& type);

    // What a double click on an element of that kind opens.
    enum class Opening { Nothing, Planning, Request, Mail, Invoice };
    static Opening openingOf(const QString& type);
    void lstPlanDblClick(QTreeWidgetItem* item);
    // "1 234,50 H": the grid's "# ##0.00" display format, empty without a duration.
    static QString durationText(const QVariant& hours);

    // The columns of the list; column 0 holds the group caption, the icon and
    // the element's check box.
    enum Column {
        Icon,
        Individu,
        Suivi,
        Debut,
        Fin,
        Duree,
        Action,
        Agent,
        Observation,
        Libelle,
        Numero,
        Type,
        ColumnCount
    };

    db::Transaction* trPlanning;
    db::Query* QPlanning;
    ui::GroupedList* lstPlan;
    QToolButton* btRefresh;
    QToolButton* btDetails;
    QToolButton* btCollapse;
    QToolButton* btExpand;
    QCheckBox* chkExtended;

private:
    void setContactQuery();
    int m_numIndiv = 0;
    bool m_dossier = false;
    bool m_loaded = false;
    bool m_filling = false;
};

#pragma once
// The table attributes of a follow-up: the rows of one table item of the
// follow-up's type in an editable grid, and, when the table holds nested
// table items, the rows of the nested table that belong to the current row
// in a second grid under a splitter, with a tab per nested item. Fields,
// lookups, drop-down lists and the update statements are built from the item
// definitions each time a table is opened. The follow-up detail window hosts
// this frame on its "Données" page, among its attribute group tabs; the rows
// are written in that window's transaction as they are posted.

#include "core/framework/URuoFrame.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QSplitter;
namespace ui {
class CellOverlay;
class DBDateEdit;
} // namespace ui
class QTabBar;
class TBMDBGrid;

namespace db {
class DataSource;
class Database;
class Field;
class Query;
class Transaction;
class UpdateSQL;
enum class FieldType;
} // namespace db

class TFrmTableAttr : public TRUOFrame {
    Q_OBJECT
public:
    TFrmTableAttr(QWidget* parent, db::Database* database, db::Transaction* trDetail);
    ~TFrmTableAttr() override;

    // Where a table tab goes among the tabs of the attribute tab set: before
    // the first tab but the last whose caption sorts after the label
    // (ordinal comparison), else before the last ("Toutes les données").
    static int tableTabIndex(const QStringList& captions, const QString& label);
    // A column's width from its field type and its label.
    static int columnWidth(db::FieldType type, const QString& label);
    // The update statements of a table item's table for its C_ columns.
    struct Statements {
        QStringList deleteSql;
        QStringList modifySql;
        QStringList insertSql;
    };
    static Statements statements(int type, int item, const QStringList& columns, bool nested);

    // The follow-up whose rows are shown and its type.
    void setFollowUp(int followUp, int type);
    // The top-level table items of the type, in label order: (number, label).
    QList<QPair<int, QString>> tableItems();
    // LoadTableAttr: the table whose item has this label (a tab's caption);
    // nothing when no table item has it.
    void LoadTableAttr(const QString& caption);
    // LoadSubTableAttr: the nested table of the nested tab selected.
    void LoadSubTableAttr();

    db::Query* QTableaux;
    db::Query* QTableaux2;
    db::Query* QFieldsTabAttr;
    db::Query* QFieldsTabAttr2;
    db::Query* QLstChoixTab;
    db::Query* QLstChoixTab2;
    db::Query* QTypeAttr;
    db::Query* QTabAttr;
    db::Query* QTabAttr2;
    db::UpdateSQL* upTabAttr;
    db::UpdateSQL* upTabAttr2;
    db::DataSource* DSTabAttr;
    db::DataSource* DSTabAttr2;
    db::DataSource* DSTableaux2;
    TBMDBGrid* GridTabAttr;
    TBMDBGrid* GridTabAttr2;
    QTabBar* tabAttr2;
    QSplitter* Splitter;
    QWidget* pnTabAttr2;
    // The date editors laid over the date cells of each grid.
    ui::DBDateEdit* DatePickerTab;
    ui::DBDateEdit* DatePickerTab2;
    ui::CellOverlay* DateOverlayTab;
    ui::CellOverlay* DateOverlayTab2;
    // Whether the grid's cell (col, row) holds a date item's value.
    bool isDateCell(TBMDBGrid* grid, int col) const;

    // Posts a row being typed at either level (its update is applied at once).
    void PostPending();
    // Frees the fields and queries made for the tables shown (the window's
    // closing), leaving both row queries closed and without fields.
    void FreeCreatedObjects();
    // A read-only window: the rows are shown, never written.
    void setReadOnly(bool readOnly);

    // The objects made for the table shown last at each level (lookup
    // fields and their reference queries).
    int createdObjectCount() const;

private:
    struct Level {
        db::Query* rows = nullptr;
        db::UpdateSQL* update = nullptr;
        db::Query* items = nullptr; // the table items of the level
        db::Query* children = nullptr;
        db::Query* choices = nullptr;
        TBMDBGrid* grid = nullptr;
        std::vector<db::Field*> fieldList; // QFieldList, QFieldList2
        std::vector<std::unique_ptr<db::Query>> queryList; // QList, QList2
        int item = 0;
    };
    void load(Level& level, int item, bool nested);
    void freeLevel(Level& level);
    db::Query* lookupRows(Level& level, const QString& kind, int category, QString& key, QString& result, int& rows);
    void beforePost(Level& level, bool nested);
    void rebuildNestedTabs();

    void loadKinds();

    QHash<QString, QString> m_kinds; // C_<n>: the item's kind, from QTypeAttr
    db::Database* m_database;
    db::Transaction* m_trDetail;
    db::Query* QConseiller;
    db::Query* QIndividuTab;
    db::Query* Qexploitation;
    db::Query* QRefProd;
    Level m_levels[2];
    int m_followUp = 0;
    int m_type = 0;
    bool m_loading = false;
    bool m_readOnly = false;
};

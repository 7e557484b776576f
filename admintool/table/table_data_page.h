#pragma once
// The " Data " page of the table window: the rows of the table or view in a
// grid, read, filtered, sorted and counted on the page's own worker and
// edited through the data set's cache, written under a savepoint of the
// page's transaction only on Commit. Import, Export, Compress, Decompress
// and the BLOB editor are hooks of the transfer windows, hidden while empty.

#include "admintool/table/table_data_types.h"
#include "admintool/common/record_value.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTableView;
class QTableWidget;
class QToolBar;
class QToolButton;

namespace ui {
class DBNavigator;
}

namespace wyn {

class TTableData;
class TTableDataModel;
class TTableDataSession;
struct TSettings;

class TTableDataPage : public QWidget {
    Q_OBJECT
public:
    // The actions that open the windows of the transfer part of the tool.
    struct Hooks {
        std::function<void(const QString& objectName, const QString& primaryKeys)> importData;
        std::function<void(const QString& objectName, const QString& statement)> exportData;
        std::function<void(TTableData& data, const QString& objectName)> compress;
        std::function<void(TTableData& data, const QString& objectName)> decompress;
        std::function<void(TTableData& data, const QString& objectName, const QString& fieldName)> blobEditor;
    };
    struct Services {
        // The active connection: database, attachment parameter lines and character set; false when none.
        std::function<bool(QString& database, QStringList& params, QString& charset)> connection;
        // Whether the connection is alive (CheckConnected).
        std::function<bool()> connected;
        // The settings of the tool; null gives the defaults.
        const TSettings* settings = nullptr;
        // The window's status panels 0 to 2.
        std::function<void(int panel, const QString& text)> status;
        std::function<void(bool modified)> modifiedChanged;
        std::function<void(TTableData& data)> recordView;
        std::function<void(const QString& text)> clipboard;
        // The window's caption, which the question about pending edits names.
        std::function<QString()> caption;
        Hooks hooks;
    };

    explicit TTableDataPage(Services services, QWidget* parent = nullptr);
    ~TTableDataPage() override;

    // What Refresh sets before the page opens.
    void setObject(const QString& objectName, bool isTable, const QString& primaryKeys);
    void setEditStatements(const TEditStatements& statements) { m_statements = statements; }
    void setLayoutPlace(const QString& fileName, const QString& section);

    // Algorithm of the page: close, keep the sort and filter in force, open.
    void openData();
    // The filter step: byAction for the Filter action or button.
    void filter(bool byAction);
    void recordCount();
    void commit();
    void rollback();
    // Before a page change and the window's close: false when an apply failed (the edits stay).
    bool CheckTransaction(const QString& caption);
    void emptyTable();
    void copyRow();
    void pasteRow();
    void setNull();
    void sortByColumn(int column);
    void stop();
    // Closes the data and lets the attachment go, committing what it read.
    void closeData();
    // The server is lost: the edits go and the attachment is let go, without a question.
    void connectionLost();
    void writeLayout();

    bool Modified() const { return m_modified; }
    QString statement() const { return m_statement; }
    QStringList SortFields() const { return m_sortFields; }
    QString FFilter() const { return m_filter; }
    bool FFiltered() const { return m_filtered; }
    const RecordValue& FCopyBuffer() const { return m_copyBuffer; }
    bool opening() const { return m_opening; }
    TTableData& data() const { return *m_data; }
    TTableDataSession& session() const { return *m_session; }
    QTableView* grid() const { return m_grid; }
    QTableWidget* footer() const { return m_footer; }
    QComboBox* filterBox() const { return m_filterBox; }
    QMenu* popup() const { return m_popup; }
    QMenu* columnMenu() const { return m_columnMenu; }
    ui::DBNavigator* navigator() const { return m_navigator; }
    QAction* action(const char* name) const;
    // Enables the actions as the page's state allows.
    void SetControls();

signals:
    // The data opened (or failed to): the opening's work is over.
    void dataOpened(bool succeeded);
    void countShown();

private:
    void buildActions();
    void buildToolBar(QToolBar* toolBar, QToolBar* filterBar);
    void buildPopup();
    void ensureSession();
    void startOpening(const QString& sql, bool restoreOnFailure);
    void opened(const TDataOpening& opening);
    void openFailed(const QString& message);
    void afterOpen();
    void setModified(bool modified);
    void rebuildColumnMenu();
    void fillFooter();
    void showFetchCount();
    // The grid's current cell moves to the data set's current row.
    void followCurrentRow();
    QStringList fieldNames() const;
    const TSettings& settings() const;
    void applyAndCommit();
    // Before the data closes for a new statement: false when the edits could not be written.
    bool settleEditsBeforeClosing();
    void status(int panel, const QString& text);
    bool blobActionAllowed() const;

    Services m_services;
    QString m_objectName;
    bool m_isTable = true;
    QString m_primaryKeys;
    TEditStatements m_statements;
    QString m_layoutFile;
    QString m_layoutSection;
    QString m_statement;
    // The statement that runs now and the one to go back to when a filter fails.
    QString m_savedStatement;
    bool m_restoreOnFailure = false;
    bool m_opening = false;
    QStringList m_sortFields;
    QString m_filter;
    bool m_filtered = false;
    bool m_modified = false;
    bool m_layoutReady = false;
    bool m_followingDataSet = false;
    RecordValue m_copyBuffer;
    TTableData* m_data = nullptr;
    TTableDataSession* m_session = nullptr;
    TTableDataModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QTableWidget* m_footer = nullptr;
    QLabel* m_emptyLabel = nullptr;
    QComboBox* m_filterBox = nullptr;
    QToolButton* m_filterButton = nullptr;
    QMenu* m_popup = nullptr;
    QMenu* m_columnMenu = nullptr;
    ui::DBNavigator* m_navigator = nullptr;
};

} // namespace wyn

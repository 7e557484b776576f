#pragma once
// The window of one table or view: its columns, constraints and indices read
// from the catalogue on the data module's attachment, the statements the
// Fields list writes for the user, and the Data page, which browses and
// edits the rows on an attachment of its own. The Dependencies, Triggers,
// DDL, Grants and Documentation pages are entered through laterPages.

#include "admintool/metadata/object_type.h"
#include "admintool/shell/child_window.h"
#include "admintool/table/table_data_page.h"
#include "admintool/table/table_nodes.h"

#include <QWidget>

#include <functional>
#include <map>

class QLabel;
class QMenu;
class QSplitter;
class QTabWidget;
class QTextEdit;

namespace wyn {

class MdiHeaderBand;
class TStatusBarPro;
class TTableTree;
class Tdm_wyn_Main;

class Twnd_wyn_Table : public QWidget, public IChildControls, public IRefreshable, public IConnectionBound {
    Q_OBJECT
public:
    static constexpr const char* kPlacementName = "wnd_wyn_Table";
    enum Page {
        pgFields,
        pgConstraints,
        pgIndices,
        pgDependencies,
        pgTriggers,
        pgDDL,
        pgData,
        pgGrants,
        pgDocumentation
    };

    struct Services {
        Tdm_wyn_Main* dataModule = nullptr;
        const TSettings* settings = nullptr;
        // FLF: the grid layout file (WYN.lay in the data folder).
        QString layoutFile;
        // WYN.ini, where the window's placement is kept; empty: not kept.
        QString placementFile;
        // An SQL editor to append a statement to (the active one, else the newest, else a new one).
        std::function<ISqlTextSink*()> sqlEditor;
        // Null: the application's clipboard.
        std::function<void(const QString& text)> clipboard;
        // Whether the connection is alive (CheckConnected); null: always.
        std::function<bool()> connected;
        std::function<void(TTableData& data, QWidget* owner)> recordView;
        TTableDataPage::Hooks hooks;
        // What entering pages 3, 4, 5, 7 and 8 does, once their part of the tool fills it.
        std::map<int, std::function<void(Twnd_wyn_Table& window)>> laterPages;
    };

    explicit Twnd_wyn_Table(Services services, QWidget* parent = nullptr);
    ~Twnd_wyn_Table() override;

    QString ObjectName;
    QString ParentObject;
    TObjectType ObjectType = otTable;
    QString PrimaryKeys;
    QString ForeignFields;
    QString UniqueFields;
    QString FLF;
    QString FLS;

    bool Modified() const { return m_modified; }
    void setModified(bool modified);
    QStringList SortFields() const { return m_data->SortFields(); }
    QString FFilter() const { return m_data->FFilter(); }
    bool FFiltered() const { return m_data->FFiltered(); }
    const RecordValue& FCopyBuffer() const { return m_data->FCopyBuffer(); }

    // IRefreshable
    void Refresh() override;
    // IChildControls
    void SetControls() override;
    // IConnectionBound: the window closes with the connection.
    Answer disconnecting() override;
    // Settles the Data page's transaction; false when the edits could not be written.
    bool CheckTransaction();

    // The page's action, as entering it runs it.
    void enterPage(int page);
    // The Fields popup's statements.
    QString selectStatement() const;
    QString viewDefinition() const;
    QString insertStatement(bool requiredOnly) const;
    QString updateStatement() const { return m_statements.modify; }
    QString deleteStatement() const { return m_statements.remove; }
    // The column names in the Fields tree's current order.
    QStringList fieldOrder() const;

    QTabWidget* pages() const { return m_pages; }
    TTableTree* fieldsTree() const { return m_fields; }
    TTableTree* primaryKeyTree() const { return m_primaryKeys; }
    TTableTree* foreignKeyTree() const { return m_foreignKeys; }
    TTableTree* checkTree() const { return m_checks; }
    TTableTree* uniqueTree() const { return m_uniques; }
    TTableTree* indexTree() const { return m_indices; }
    QTabWidget* constraintPages() const { return m_constraintPages; }
    QTextEdit* fieldDescription() const { return m_fieldDescription; }
    QLabel* descriptionHeader() const { return m_description; }
    MdiHeaderBand* header() const { return m_header; }
    TStatusBarPro* statusBar() const { return m_sb; }
    TTableDataPage* dataPage() const { return m_data; }
    QMenu* fieldsPopup() const { return m_fieldsPopup; }
    const QList<TFieldNode>& fieldNodes() const { return m_fieldNodes; }
    const QList<TIndexNode>& indexNodes() const { return m_indexNodes; }
    const TEditStatements& editStatements() const { return m_statements; }
    QAction* action(const char* name) const;
    void setStatusText(int panel, const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildPages();
    void buildFieldsPopup();
    QWidget* treePage(TTableTree* tree, QWidget* panel = nullptr);
    void fillFields();
    void fillConstraints();
    void fillIndices();
    void showCount(int count);
    void constraintPageChanged();
    void pageChanged(int page);
    void buildEditStatements();
    void toClipboard(const QString& text);
    void toSqlEditor(const QString& text);
    QString caption() const;

    Services m_services;
    bool m_modified = false;
    int m_currentPage = pgFields;
    bool m_switchingBack = false;
    TEditStatements m_statements;
    QList<TFieldNode> m_fieldNodes;
    QList<TIndexNode> m_indexNodes;
    MdiHeaderBand* m_header = nullptr;
    QLabel* m_description = nullptr;
    QTabWidget* m_pages = nullptr;
    QTabWidget* m_constraintPages = nullptr;
    TTableTree* m_fields = nullptr;
    TTableTree* m_primaryKeys = nullptr;
    TTableTree* m_foreignKeys = nullptr;
    TTableTree* m_checks = nullptr;
    TTableTree* m_uniques = nullptr;
    TTableTree* m_indices = nullptr;
    QTextEdit* m_fieldDescription = nullptr;
    QTextEdit* m_indexDescription = nullptr;
    TTableDataPage* m_data = nullptr;
    TStatusBarPro* m_sb = nullptr;
    QMenu* m_fieldsPopup = nullptr;
};

} // namespace wyn

#pragma once
// The window of one table or view: its columns, constraints and indices read
// from the catalogue on the data module's attachment, the statements the
// Fields list writes for the user, the Data page, which browses and edits
// the rows on an attachment of its own, and the pages around the object:
// its dependencies, triggers, DDL, grants and a printable sheet.

#include "admintool/metadata/object_type.h"
#include "admintool/shell/child_window.h"
#include "admintool/table/table_data_page.h"
#include "admintool/table/table_nodes.h"

#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class QSplitter;
class QTabWidget;
class QTextEdit;

namespace wyn {

class MdiHeaderBand;
class TTableDdlPage;
class TTableDependenciesPage;
class TTableDocumentationPage;
class TTableGrantsPage;
class TTableTriggersPage;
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
        // ShowObjectProps of the main window (dependencies and triggers), with no parent.
        std::function<void(TObjectType type, const QString& objectName)> showObjectProps;
        // The grant manager with the grantee and the object focused.
        std::function<void(const QString& grantee, TObjectType granteeKind, const QString& objectName,
                           TObjectType objectKind)>
            grantManager;
        // Null: the application's clipboard, the page as HTML and as text.
        std::function<void(const QString& html, const QString& text)> clipboardPage;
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
    void connectionLost() override;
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
    // The Documentation page's sheet, in the current order of the Fields and Indices trees.
    QStringList documentationLines() const;
    void PreviewHTML();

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
    TTableDependenciesPage* dependenciesPage() const { return m_dependencies; }
    TTableTriggersPage* triggersPage() const { return m_triggers; }
    TTableDdlPage* ddlPage() const { return m_ddl; }
    TTableGrantsPage* grantsPage() const { return m_grants; }
    TTableDocumentationPage* documentationPage() const { return m_documentation; }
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
    TTableDependenciesPage* m_dependencies = nullptr;
    TTableTriggersPage* m_triggers = nullptr;
    TTableDdlPage* m_ddl = nullptr;
    TTableGrantsPage* m_grants = nullptr;
    TTableDocumentationPage* m_documentation = nullptr;
    TStatusBarPro* m_sb = nullptr;
    QMenu* m_fieldsPopup = nullptr;
};

} // namespace wyn

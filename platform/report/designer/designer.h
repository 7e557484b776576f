#pragma once
// The report designer: a template edited on a canvas of pages, with a
// palette of bands and objects, rulers, guides, grid and snap, an undo
// stack, the clipboard, loading and saving. Each command of the window's
// menus and tool bars is one public operation here. It shows no message
// box: its questions and errors go through the message hook of its host.

#include "platform/report/designer/design_document.h"
#include "platform/report/designer/object_alignment.h"
#include "platform/ui/message_service.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QActionGroup;
class QLabel;
class QStackedWidget;
class QDockWidget;
class QMainWindow;
class QTabBar;
class QToolBar;

namespace db {
class Database;
}

namespace os {
class SettingsStore;
}

namespace ui {
class CodeEditor;
}

namespace report {

class DesignPageScene;
class DesignRuler;
class DesignView;
class DataTree;
class MemoEditor;
class PictureEditor;
class RichTextEditor;
class ObjectInspector;
class ReportTree;
class UserFunctions;

class Designer : public QWidget {
    Q_OBJECT
public:
    using MessageHook = std::function<ui::MessageAnswer(ui::MessageKind, const QString&, ui::MessageButtons)>;
    // The dataset of a new data band among the report's; std::nullopt: none chosen.
    using DataSetChooser = std::function<std::optional<QString>(const QStringList& dataSets)>;
    // The file to save a new template to; empty: none chosen.
    using FileChooser = std::function<QString()>;

    explicit Designer(QWidget* parent = nullptr);
    ~Designer() override;

    DesignDocument& document() { return *m_document; }
    DesignView* view() const { return m_view; }
    DesignPageScene* scene(int page) const;
    QTabBar* pageTabs() const { return m_tabs; }
    QToolBar* palette() const { return m_palette; }
    ObjectInspector* inspector() const { return m_inspector; }
    ReportTree* reportTree() const { return m_reportTree; }
    DataTree* dataTree() const { return m_dataTree; }
    // The data tree's sources: the report connection (not owned), the
    // application's datasets, its functions (not owned).
    void setConnection(db::Database* database);
    void publishDataSet(const QString& name, const QStringList& fields);
    void setFunctions(const UserFunctions* functions);
    // A field, variable or system value dropped on a band makes a memo there
    // (a field's at its display width); dropped on a memo, it is added to
    // its text. One undo step; false where nothing takes it.
    bool dropExpression(QPointF scenePosition, const QString& expression, double width);
    // "Edit": the editor of the first selected object (a memo's text).
    void edit();
    std::unique_ptr<MemoEditor> createMemoEditor(const QString& memoName);
    std::unique_ptr<RichTextEditor> createRichTextEditor(const QString& objectName);
    std::unique_ptr<PictureEditor> createPictureEditor(const QString& objectName);
    // The docks by their object names: "Object Inspector", "Data Tree", "Report Tree".
    QDockWidget* dock(const QString& name) const;
    // The docks' places, kept in the settings store.
    void saveLayout();

    void setMessageHook(MessageHook hook) { m_messageHook = std::move(hook); }
    void setDataSetChooser(DataSetChooser chooser) { m_dataSetChooser = std::move(chooser); }
    void setFileChooser(FileChooser chooser) { m_fileChooser = std::move(chooser); }
    // The grid size and snap are read from and kept in it (not owned).
    void setSettingsStore(os::SettingsStore* store);

    // Files: errors go through the hook and give false.
    bool open(const QString& path);
    bool save();
    bool saveAs(const QString& path);
    // Asks whether to save a modified template; false: the user cancelled.
    bool queryClose();
    void newReport();
    void newPage();
    void deletePage();

    // Editing the selection.
    void selectAll();
    void deleteSelection();
    void group();
    void ungroup();
    void bringToFront();
    void sendToBack();
    void align(Alignment alignment);
    void cut();
    void copy();
    void paste();
    void moveSelection(int dx, int dy, Qt::KeyboardModifiers modifiers);

    // Inserting.
    QString insertBand(BandKind kind);
    void setInsertTool(std::optional<ObjectKind> kind);

    // The "Code" page, a tab after the pages: the report's script. Leaving
    // it, and before a preview, the script is compiled; an error goes to the
    // status line with its line and column, and the caret to its place.
    void showCode();
    bool compileScript();
    ui::CodeEditor* codeEditor() const { return m_codeEditor; }
    QString statusText() const;

    // The view.
    int currentPage() const;
    void setCurrentPage(int page);
    double zoom() const;
    void setZoom(double zoom);
    double gridSize() const { return m_gridSize; } // centimetres
    void setGridSize(double centimetres);
    bool snapToGrid() const { return m_snapToGrid; }
    void setSnapToGrid(bool snap);
    bool rulersVisible() const;
    void setRulersVisible(bool visible);
    bool guidesVisible() const { return m_guidesVisible; }
    void setGuidesVisible(bool visible);
    void deleteGuides();
    void addGuide(Qt::Orientation orientation, double position);

signals:
    void zoomChanged(double zoom);
    void currentPageChanged(int page);

private:
    void buildPalette();
    void buildDocks();
    QDockWidget* addDock(const QString& name, QWidget* content, Qt::DockWidgetArea area);
    void rebuildScenes();
    void showScene(int page);
    void showScript();
    int codeTab() const;
    void applyGrid();
    void showSelectionEverywhere();
    void showError(const QString& message);
    DesignContainer pasteTarget() const;
    double gridUnits() const { return m_gridSize * DesignDocument::unitsPerCentimetre; }

    DesignDocument* m_document;
    QMainWindow* m_window;
    ObjectInspector* m_inspector;
    ReportTree* m_reportTree;
    DataTree* m_dataTree;
    QToolBar* m_palette;
    QActionGroup* m_objectTools;
    QTabBar* m_tabs;
    DesignView* m_view;
    DesignRuler* m_topRuler;
    DesignRuler* m_leftRuler;
    QWidget* m_rulerCorner;
    std::vector<DesignPageScene*> m_scenes;
    QStackedWidget* m_stack;
    ui::CodeEditor* m_codeEditor;
    QLabel* m_status;
    const UserFunctions* m_functions = nullptr;
    int m_shownPage = 0;
    MessageHook m_messageHook;
    DataSetChooser m_dataSetChooser;
    FileChooser m_fileChooser;
    os::SettingsStore* m_settings = nullptr;
    double m_gridSize = 0.25;
    bool m_snapToGrid = true;
    bool m_guidesVisible = true;
    bool m_rebuilding = false;
};

} // namespace report

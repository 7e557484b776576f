#pragma once
// The report designer: a template edited on a canvas of pages, with a
// palette of bands and objects, rulers, guides, grid and snap, an undo
// stack, the clipboard, loading and saving. Each command of the window's
// menus and tool bars is one public operation here, and an action named as
// the host's menu item. It shows no message box: its questions and errors
// go through the message hook of its host.

#include "platform/report/designer/design_document.h"
#include "platform/report/designer/design_units.h"
#include "platform/report/designer/object_alignment.h"
#include "platform/ui/message_service.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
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
class FindReplaceDialog;
} // namespace ui

namespace report {

class DesignPageScene;
class DesignRuler;
class DesignView;
class DataTree;
class MemoEditor;
class PictureEditor;
class RichTextEditor;
class PageSetupDialog;
class ReportOptionsDialog;
class VariablesEditor;
class StylesEditor;
class DataEditor;
class ObjectInspector;
class ReportTree;
class Report;
class ThreadPrepareJob;
class UserFunctions;
class DesignerActions;
class DesignerFind;
class DesignerToolBars;

class Designer : public QWidget {
    Q_OBJECT
public:
    using MessageHook = std::function<ui::MessageAnswer(ui::MessageKind, const QString&, ui::MessageButtons)>;
    // The dataset of a new data band among the report's; std::nullopt: none chosen.
    using DataSetChooser = std::function<std::optional<QString>(const QStringList& dataSets)>;
    // The file to save a new template to; empty: none chosen.
    using FileChooser = std::function<QString()>;
    // Shows a preview of the report, whose pages the preparation, started
    // right after, makes (the host owns the report from then on).
    using Previewer = std::function<void(std::unique_ptr<Report> report, ThreadPrepareJob* preparation)>;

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
    // The template to open; empty: none chosen.
    void setOpenFileChooser(FileChooser chooser) { m_openFileChooser = std::move(chooser); }
    void setPreviewer(Previewer previewer);
    bool canPreview() const { return bool(m_previewer); }
    // The colours of the "Text" and "Frame" tool bars.
    void setColorChooser(std::function<std::optional<QColor>(const QColor& current, const QString& title)> chooser);
    // The grid size and snap are read from and kept in it (not owned).
    void setSettingsStore(os::SettingsStore* store);

    // Files: errors go through the hook and give false. A template without
    // a file yet is saved through the file chooser ("Save as...").
    bool open(const QString& path);
    bool save();
    bool saveAs(const QString& path);
    bool openWithDialog();
    bool saveAsWithDialog();
    // Asks whether to save a modified template; false: the user cancelled.
    bool queryClose();
    static QString modifiedQuestion()
    {
        return tr("Le modèle a été modifié.\r\nVoulez-vous enregistrer les modifications ?");
    }
    static QString fileFilter() { return tr("Etat FastReport3 (*.fr3)"); }

    // The commands by the names of the host's menu items ("Save", "Find
    // Next"...); null for a name none has. A key that is one of their
    // shortcuts stays in the designer.
    QAction* action(const QString& name) const;
    DesignerActions& commands() const { return *m_actions; }
    // "Standard", "Text", "Frame", "Alignment Palette".
    QToolBar* toolBar(const QString& name) const;
    DesignerToolBars& toolBars() const { return *m_toolBars; }

    // "Preview": the template as it stands, on the report connection with the
    // application's functions, prepared off this thread into the host's
    // preview. The script is compiled first; a preparation error goes
    // through the hook. False when nothing was handed to the host.
    bool preview();

    // Find and replace in the memos' texts and expressions.
    void find();
    void replace();
    void findNext();
    ui::FindReplaceDialog* findDialog() const { return m_findDialog; }
    DesignerFind& finder() const { return *m_finder; }
    // Selects the object and shows it: its page, scrolled to it.
    void reveal(const QString& name);

    // The report's settings: "Page settings..." of the page shown (paper,
    // orientation, margins, columns), "Report Options...", "Variables...".
    // Each applied is one undo step.
    std::unique_ptr<PageSetupDialog> createPageSettingsEditor();
    void applyPageSettings(const PageSetupDialog& editor);
    void pageSettings();
    std::unique_ptr<ReportOptionsDialog> createReportOptionsEditor();
    void reportOptions();
    std::unique_ptr<VariablesEditor> createVariablesEditor();
    void variables();
    // "Data...": the datasets used and the report's queries.
    std::unique_ptr<DataEditor> createDataEditor();
    void data();
    // "Styles...": the style sheet, applied to the selection.
    std::unique_ptr<StylesEditor> createStylesEditor();
    void styles();

    // "Options..." of the view, and the about box.
    void showOptions();
    void about();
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
    DesignUnits units() const { return m_units; }
    void setUnits(DesignUnits units);

signals:
    void zoomChanged(double zoom);
    void currentPageChanged(int page);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAction* shortcutAction(const QKeyEvent& key) const;
    QString chooseSaveFile();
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
    FileChooser m_openFileChooser;
    Previewer m_previewer;
    db::Database* m_connection = nullptr;
    DesignerActions* m_actions = nullptr;
    DesignerToolBars* m_toolBars = nullptr;
    std::unique_ptr<DesignerFind> m_finder;
    ui::FindReplaceDialog* m_findDialog = nullptr;
    DesignUnits m_units = DesignUnits::Centimetres;
    os::SettingsStore* m_settings = nullptr;
    double m_gridSize = 0.25;
    bool m_snapToGrid = true;
    bool m_guidesVisible = true;
    bool m_rebuilding = false;
};

} // namespace report

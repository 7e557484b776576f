#pragma once
// The SQL editor window: the user's SQL, run as statements or as a script on
// the editor's own attachment, with the results in a text page. Its work
// runs on a connection worker of its own (TQuerySession), so that a
// statement running for minutes leaves the window alive and able to stop it.

#include "admintool/shell/child_window.h"
#include "admintool/sql/result_chunk.h"
#include "admintool/sql/settings.h"

#include <QMap>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeWidget;

namespace ui {
class CodeEditor;
}

namespace wyn {

class MdiHeaderBand;
class TQuerySession;
class TStatusBarPro;
class TWynStores;
class Twnd_wyn_Main;

class Twnd_wyn_Query : public QWidget, public ISqlEditorWindow, public ISqlTextSink, public IConnectionBound {
    Q_OBJECT
public:
    struct Services {
        // Settings, the autosave folder, the codebase and the history.
        TWynStores* stores = nullptr;
        // Where an editor's autosave file is read when the data folder has none.
        QString programFolder;
        // The active connection's database and parameter lines; false when none.
        std::function<bool(QString& database, QStringList& params)> connection;
        std::function<bool()> connected;
        // The running-editor count, the window bar and the open history window; may be null.
        Twnd_wyn_Main* mainWindow = nullptr;
        // The export wizard, until it exists: the title and the text to export.
        std::function<void(const QString& title, const QString& text)> exportData;
        // The open (save false) or save dialog: the chosen file, empty when cancelled. Null: the Qt dialogs.
        std::function<QString(bool save, const QStringList& filters, const QString& initialFilter,
                              const QString& proposed)>
            chooseFile;
    };

    // The section of WYN.ini that keeps the editors' placement.
    static constexpr const char* kPlacementName = "wnd_wyn_Query";

    explicit Twnd_wyn_Query(Services services, QWidget* parent = nullptr);
    ~Twnd_wyn_Query() override;

    // ISqlEditorWindow
    void setWndIdx(int number) override;
    int WndIdx() const { return m_wndIdx; }
    void SetControls() override;
    // ISqlTextSink: the old text, CR LF and the statement.
    void addStatement(const QString& text) override;
    // IConnectionBound: settles the transaction and lets the attachment go.
    Answer disconnecting() override;
    void connectionLost() override;

    bool Executing() const;
    // Asks "Commit transaction in SQL Editor #n?" when the transaction is
    // active; false when settling it failed.
    bool CheckTransaction();
    void SaveContent();
    QString autosaveFileName() const;
    // Lets the attachment go after its transaction is settled.
    void Disconnect();

    void cmOpen();
    void cmSave();
    void cmExecute();
    void cmExecScript();
    void cmStop();
    // 0 commit, 1 rollback.
    void cmTransaction(int tag);
    void cmExport();
    void mmAddCBClick();
    void cmClearAll();
    void togglePage();
    void UpdateSettings();

    // The file dialogs' filters, the first one offered first.
    static QStringList openFilters();
    static QStringList saveFilters();
    QString saveInitialFilter() const;

    ui::CodeEditor* editor() const { return m_editor; }
    ui::CodeEditor* buffer() const { return m_buffer; }
    // The editor the commands act on: Editor on the first page, Buffer on the second.
    ui::CodeEditor* activeEditor() const;
    QTreeWidget* list() const { return m_list; }
    QSplitter* splitter() const { return m_splitter; }
    QTabWidget* pages() const { return m_pages; }
    MdiHeaderBand* header() const { return m_header; }
    TStatusBarPro* statusBar() const { return m_sb; }
    QMenu* settingsMenu() const { return m_settingsMenu; }
    QAction* action(const char* name) const;
    TQuerySession& session() const { return *m_session; }

signals:
    void runEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildEditors();
    void buildActions();
    void buildMenus();
    QWidget* buildStatusArea();
    void connectSession();
    void startRun(bool asScript);
    void runFinished(int statements, int errors, bool stopped);
    void endRun();
    void drainChunks();
    void applyChunks(const wyn::TResultChunks& chunks);
    void applyChunk(const TResultChunk& chunk);
    void applyPendingMarks();
    void setStatus(const QString& status);
    void addMessageRow(const TResultMessage& message);
    void showMessages(bool visible);
    void recordHistory(const QString& statement, qint64 elapsedMilliseconds, qint64 rows);
    TSettings currentSettings() const;
    void loadAutosave();
    // The frame's placement in WYN.ini: maximised when none is stored.
    void restorePlacement();
    void savePlacement();
    void updateCaretStatus();
    void loadSettingsMenu();
    void listDoubleClicked();
    QString title() const;

    Services m_services;
    std::unique_ptr<TQuerySession> m_session;
    int m_wndIdx = 0;
    bool m_activeCounted = false;
    QString m_status;
    QString m_lastFileName;
    // Marks of lines not written yet: line, marker.
    QMap<int, int> m_pendingMarks;
    // What the run sent and the window has not shown yet.
    TResultChunks m_pendingChunks;
    QTimer* m_drainTimer = nullptr;
    bool m_runEndPending = false;
    bool m_placementRestored = false;
    MdiHeaderBand* m_header = nullptr;
    QTabWidget* m_pages = nullptr;
    ui::CodeEditor* m_editor = nullptr;
    ui::CodeEditor* m_buffer = nullptr;
    QTreeWidget* m_list = nullptr;
    QSplitter* m_splitter = nullptr;
    TStatusBarPro* m_sb = nullptr;
    QMenu* m_popup = nullptr;
    QMenu* m_settingsMenu = nullptr;
    QToolButton* m_formatButton = nullptr;
    QToolButton* m_columnButton = nullptr;
    QToolButton* m_gutterButton = nullptr;
};

} // namespace wyn

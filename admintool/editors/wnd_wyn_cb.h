#pragma once
// The codebase window: the user's named SQL snippets, renamed, reordered,
// edited and appended to an SQL editor. It works on the tool's one snippet
// store, read again from its file each time the window opens, so that only
// what was saved survives.

#include <QDialog>

#include <functional>

class QAction;
class QListWidget;

namespace ui {
class CodeEditor;
}

namespace wyn {

class ISqlTextSink;
class TStatusBarPro;
class Twnd_wyn_Main;
struct TCodebase;

class Twnd_wyn_CB : public QDialog {
    Q_OBJECT
public:
    // The SQL editor a snippet goes to (the active one, else the highest-numbered, else a new one).
    using EditorProvider = std::function<ISqlTextSink*()>;

    Twnd_wyn_CB(TCodebase& store, const QString& fileName, EditorProvider editor, QWidget* parent = nullptr);

    void RefreshData();

    QListWidget* box() const { return m_box; }
    ui::CodeEditor* editor() const { return m_editor; }
    TStatusBarPro* statusBar() const { return m_sb; }

    void bAddClick();
    void bEditClick();
    void bDelClick();
    // tag 0 up, 1 down.
    void cmMove(int tag);
    void bUseClick();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildActions();
    QWidget* buildButtons();
    void selectionChanged(int row);
    void CheckModified();
    void ShowItem(int index);
    void SaveItem(int index);
    void UpdateStatus();
    // Selects the row without the checks and loading of a user's selection.
    void selectQuietly(int row);
    int selectedIndex() const;

    TCodebase& m_store;
    QString m_fileName;
    EditorProvider m_editorProvider;
    QListWidget* m_box;
    ui::CodeEditor* m_editor;
    TStatusBarPro* m_sb;
    int m_shownIndex = -1;
};

// The main window's "Codebase..." command: the window, modal over the main window.
void ShowCodebase(Twnd_wyn_Main& mainWindow);

} // namespace wyn

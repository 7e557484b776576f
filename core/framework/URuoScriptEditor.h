#pragma once
// Edits one national stored script (REF_SCRIPT, level "ALL"): checks it by
// compiling it on the shared engine as the application prepares it, runs it,
// loads and saves it as a file, and writes it back in its own transaction.
// Registered by class name, so that scripts and plug-ins can open it too.

#include "core/framework/URuoForm.h"

#include <functional>

class QPushButton;
class QToolBar;
class QToolButton;
class QTreeWidget;

namespace db {
class DataSource;
class Query;
class Transaction;
class UpdateSQL;
} // namespace db

namespace script {
class Unit;
}

namespace ui {
class CodeEditor;
class CodeEditorDataLink;
class CodeEditorFiles;
} // namespace ui

class TFRuoScriptEditor : public TRUOForm {
    Q_OBJECT
public:
    explicit TFRuoScriptEditor(QWidget* parent = nullptr);
    ~TFRuoScriptEditor() override;

    // The national script of that name; the previous one's unsaved edits are dropped.
    void LoadScript(const QString& mNomScript);

    void btCompileClick();
    void btRunClick();
    void btOpenClick();
    void btSaveClick();
    void btEnregFormClick();
    void btOKClick();

    // What the application does before a script goes into the shared engine
    // (the main window's Load_FS_Class: fresh state, its classes, "RUO").
    // Without one the engine is only emptied and put on the global unit.
    static void SetScriptPreparation(std::function<void()> prepare);
    static void PrepareSharedEngine();

    // The columns hold 4096 characters: a longer script is refused with this
    // message before it is posted, in every editor of the stored scripts.
    static constexpr int MaxScriptLength = 4096;
    static QString ScriptTooLongMessage(int length);
    // Shows the message and gives false for a text the column cannot hold.
    static bool CheckScriptLength(const QString& text);

    // The engine's classes, functions, types, variables and constants, as the tree shows them.
    static void FillDeclarationTree(QTreeWidget& tree, const script::Unit& unit);

    static inline const QString FileFilter = QStringLiteral("Ficher script RUO (*.pas)|*.pas");
    static inline const QString FileExtension = QStringLiteral(".pas");

    db::Transaction* trScript;
    db::Query* QScript;
    db::UpdateSQL* UpdScript;
    db::DataSource* DSScript;
    ui::CodeEditor* MemoScript;
    ui::CodeEditorDataLink* MemoScriptLink;
    QTreeWidget* tvClasses;
    QToolBar* tbScript;
    QToolButton* btCompile;
    QToolButton* btRun;
    QToolButton* btOpen;
    QToolButton* btSave;
    QPushButton* btAnnuler;
    QPushButton* btOK;
    QPushButton* btEnregForm;
    // The file dialogs of open and save (tests give them a path of their own).
    ui::CodeEditorFiles& files() { return *m_files; }

public slots:
    void done(int result) override;

private:
    void buildData();
    void buildTools();
    // False when the editor's script does not compile (the message is shown).
    bool compileEditorScript();
    void FormClose();

    std::unique_ptr<ui::CodeEditorFiles> m_files;
};

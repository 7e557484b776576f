#pragma once
// A list window whose statement the user writes: an SQL editor above the grid,
// a parameter table beside it, file open and save, the query assistant, undo
// and redo. The base keeps the text; ReadSQL is where a descendant (the
// statistical queries of the analysis modules) turns it into the list's
// statement and its parameter table. "Executer" runs only a statement that
// reads rows: the editor is free text, and opening it must not change data.

#include "core/framework/UMainLstData.h"

#include <memory>

class QPlainTextEdit;
class QSplitter;
class QTableWidget;
class QTreeWidget;

namespace ui {
class CodeEditor;
class CodeEditorFiles;
} // namespace ui

class TFMainQueryData : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFMainQueryData(QWidget* parent = nullptr);
    ~TFMainQueryData() override;

    // The base makes the editor's text the text of MemSQL; a descendant then
    // makes it QData's statement and, with mParam, rebuilds LstParam.
    virtual void ReadSQL(bool mParam);

    void btOpenClick();
    void btSaveClick();
    void btRefreshParamClick();
    void btExecuteClick();
    void btSQLVisibleClick(bool down);
    void btRelationalClick() {}
    void btAdvanceClick();
    void btUndoClick();
    void btRedoClick();
    void ToolButton13Click() { closeWindow(); }
    void EditorSQLChange() { Modify = true; }
    // Title clicks do not sort here: the statement is the user's.
    void gridDataTitleBtnClick(const QString&) {}

    // The parameter table: names in order, values as typed.
    void setParamRows(const QStringList& names);
    QStringList paramRowNames() const;
    void setParamValue(const QString& name, const QString& value);
    // The value the table holds under the name; empty when there is no such row.
    QString paramValue(const QString& name) const;

    // The words the editor completes: SQL keywords and a few functions.
    static QStringList completionWords();
    // Why "Executer" refuses a statement of that kind; empty for one that reads rows.
    static QString refusalMessage(int statementKind);

    // Why "Executer" refuses the statement's text whatever its kind: an
    // EXECUTE BLOCK (which prepares as a select but may write), or a
    // procedure that is not among allowedProcedures; empty otherwise.
    QString textRefusal(const QString& sql) const;
    static inline const QString ExecuteBlockText =
        QStringLiteral("Seule une requête de sélection (SELECT) peut être exécutée ici ; un bloc d'instructions "
                       "(EXECUTE BLOCK) ne l'est pas.");
    // %1: the procedure's name.
    static inline const QString ProcedureText =
        QStringLiteral("La procédure %1 ne fait pas partie des procédures permises dans une requête.");
    // The selectable procedures a statement may read, upper case: those the
    // window offers the user to pick (none in the base window).
    QStringList allowedProcedures;

    // The editor's text has changed since the owner last reset this.
    bool Modify = false;

    QWidget* PanTop;
    ui::CodeEditor* EditorSQL;
    QPlainTextEdit* MemSQL;
    QTreeWidget* tvDB;
    QSplitter* AdvSplitter1;
    QToolBar* ToolBarQuery;
    QToolButton* btOuvrir;
    QToolButton* btsave;
    QToolButton* btSQLVisible;
    QToolButton* btRelational;
    QToolButton* btAdvance;
    QToolButton* btUndo;
    QToolButton* btRedo;
    QToolButton* btQuit;
    QWidget* PanParam;
    QTableWidget* LstParam;
    QToolBar* ToolBarParam;
    QToolButton* btRefreshParam;
    QToolButton* btExecute;
    std::unique_ptr<ui::CodeEditorFiles> SQLFiles;

    // The list's refresh runs the user's statement again: only one that reads rows.
    void RefreshData() override;

protected:
    void FormShow() override;
    void FormClose() override;
    // For descendants: the editor's text as QData's statement and, with
    // mParam, one empty row per parameter of it.
    void useEditorAsStatement(bool mParam);

private:
    void buildEditorPanel();
    void buildQueryToolBar();
    void buildParamPanel();
    void placeParts();
    void copyEditorToMemo();
    // False, once the user is told, for a statement that does not read rows;
    // one the server cannot prepare raises its own error.
    bool readsRows();
    int paramRow(const QString& name) const;
};

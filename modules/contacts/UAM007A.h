#pragma once
// The script administration's editor of one stored script (REF_SCRIPT): the
// script to run, its base version and an example, each on its tab; compiling
// to check it against the application's script classes; a departmental copy
// made of a national script, or deleted to fall back on it. Changes stay in
// the editor's transaction until "Enregistrer dans RUO ".

#include "core/framework/URuoForm.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QToolBar;
class QToolButton;

namespace db {
class DataSource;
class Query;
class Transaction;
class UpdateSQL;
} // namespace db

namespace script {
class Engine;
}

namespace ui {
class CodeEditor;
class CodeEditorFiles;
} // namespace ui

class TFAM007A : public TRUOForm {
    Q_OBJECT
public:
    enum ScriptTab { TabScript = 0, TabBase = 1, TabExemple = 2 };

    explicit TFAM007A(QWidget* parent = nullptr);
    ~TFAM007A() override;

    // The rows of level mPELMOR, positioned on ScriptName; closed when it has none.
    void ShowScript(const QString& ScriptName, const QString& mPELMOR);

    void btCreerClick();
    void btSupprimerClick();
    void btEnregistrerClick();
    void btCompilerClick();
    void btChargerClick();
    void btSauverClick();

    // "Script National" for "ALL", "Script du département <level>" otherwise.
    static QString LevelText(const QString& level);

    static inline const QString HeaderText = QStringLiteral(
        " Vous ne pouvez pas modifier un script national :\r\n  - pour adapter le script à votre département "
        "utilisez la commande \"Créer...\" \r\n  - pour revenir au script national, utilisez la commande "
        "\"Supprimer...\"");
    static inline const QString DeleteQuestion =
        QStringLiteral("Vous allez supprimer le script courant et revenir au script national.\r\n\r\nPoursuivre ?");
    static inline const QString LoadFilter = QStringLiteral("Fichiers Pascal Script (*.pas) |*.pas");
    static inline const QString SaveFilter = QStringLiteral("Fichier Pascal Script (*.pas)|*.pas");
    static inline const QString NationalLevel = QStringLiteral("ALL");

    db::Transaction* trScript;
    db::Query* QScript;
    db::UpdateSQL* UpdScript;
    db::DataSource* DSScript;
    QLabel* lbEntete;
    QPushButton* btCreer;
    QPushButton* btSupprimer;
    QPushButton* btEnregistrer;
    QLineEdit* edNiveau;
    QToolBar* tbScript;
    QToolButton* btCharger;
    QToolButton* btSauver;
    QToolButton* btCompiler;
    ui::CodeEditor* MemoScript;
    QTabBar* tcScript;
    QPushButton* btFermer;

    // The file dialogs (tests give them a path of their own).
    ui::CodeEditorFiles& loadFiles() { return *m_loadFiles; }
    ui::CodeEditorFiles& saveFiles() { return *m_saveFiles; }

public slots:
    void done(int result) override;

private:
    void buildData();
    void buildTools();
    void ShowRow();
    void tabChanged(int index);
    // The editor's text into SCRIPT_SCR of the current row (first tab only);
    // false when the text is too long for the column.
    bool StoreEditorText();
    bool hasRow() const;
    QString currentValue(const QString& field) const;
    void discardPending();

    int m_shownTab = TabScript;
    std::unique_ptr<ui::CodeEditorFiles> m_loadFiles;
    std::unique_ptr<ui::CodeEditorFiles> m_saveFiles;
    std::unique_ptr<script::Engine> m_testEngine;
};

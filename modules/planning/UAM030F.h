#pragma once
// The programme settings: the tree of programmes, actions and tasks against
// which advisers book their time, on two level tabs. Every change (addition,
// rename, move, merge, deletion) stays pending in the window's one
// transaction until "&OK" or "&Enregistrer" commits it; "&Annuler" and
// closing roll it back.

#include "core/framework/URuoForm.h"

#include "modules/dossiers/UFollowUpTypeFile.h"

#include <QByteArray>
#include <QVariant>

#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabBar;
class QTabWidget;

namespace db {
class DataSource;
class Query;
class Transaction;
class UpdateSQL;
} // namespace db

namespace ui {
class DataTree;
class DBCheckBox;
class DBEdit;
class DBLookupComboBox;
} // namespace ui

class TFAM030F : public TRUOForm {
    Q_OBJECT
public:
    explicit TFAM030F(QWidget* parent = nullptr);
    ~TFAM030F() override;

    db::Transaction* trSuivi;
    db::Query* QSuiviPrg;
    db::UpdateSQL* UpdSuiviPrg;
    db::DataSource* DSSuiviPrg;
    db::Query* QFiscalPrg;
    db::DataSource* DSFiscalPrg;

    QTabWidget* pgSuivi;
    QTabBar* pgPrgSelection;
    ui::DataTree* DBTreePRG;
    QMenu* popTreePrg;
    QAction* acSupprimer;
    QAction* acRenommer;
    QAction* acAjoutPrg;
    QAction* acAjoutAction;
    QAction* acAjoutTache;
    QMenu* mnDeplacer;
    QLabel* lbType;
    ui::DBEdit* edLibelle;
    ui::DBEdit* edId;
    ui::DBEdit* edNum;
    QComboBox* cbNiveau;
    ui::DBEdit* edCout;
    ui::DBLookupComboBox* cbFiscal;
    ui::DBEdit* edObs;
    ui::DBCheckBox* ckArchive;
    QLabel* lbUtilisation;
    QPushButton* btExport;
    QPushButton* btImport;
    QPushButton* btConsulter;
    QPushButton* btAnnuler;
    QPushButton* btOk;
    QPushButton* btSave;
    QPushButton* btAll;

    // The level of the active tab: 1, 2, or null for the hidden "all" tab.
    QVariant tabLevel() const;
    bool moveFlag() const { return m_moveFlag; }

    // The menu's actions, callable as the menu calls them.
    void addItem(const QString& kind);
    void renameCurrent();
    void deleteCurrent();
    // Rebuilds the "Déplacer la tâche vers" submenu for the current row.
    void buildMergeMenu();
    // Moves the current task's planning references to the target task and
    // deletes it, once the user agreed.
    void mergeInto(int targetTask, const QString& caption);
    void setLevelTab(int index);
    void btAllClick();
    void btOkClick();
    void btSaveClick();
    void btAnnulerClick();

    // The usage line's count for an item (level-I references).
    int usageCount(int item);

    // Programme files: the current programme with its actions and tasks.
    QString defaultExportName() const;
    QByteArray programmeDocument();
    void exportTo(const QString& path);
    // The file's element tree when its ID_XML names a programme file; else
    // the warning of the importer or of the viewer, and nothing.
    std::optional<TFollowUpTypeFile::Element> acceptedFile(const QString& path, bool forViewer);
    // Adds or updates the file's actions and tasks under the current programme,
    // pending in the window's transaction.
    void importDocument(const TFollowUpTypeFile::Element& root);
    void btExportPRGClick();
    void btImportPRGClick();
    void btConsultClick();

    static inline const QString ProgrammeFileId = QStringLiteral("PRG_A_XML");

protected:
    void FormShow() override;
    void done(int result) override;

private:
    void buildData();
    void buildWindow();
    QWidget* buildDetail();
    void openTrees();
    void closeTrees();
    void currentRowChanged();
    void updateMenuState();
    void beforePost();
    void checkMove(const QVariant& key, const QVariant& oldParent, const QVariant& newParent);
    void levelBoxChanged(int index);
    void postIfEditing();

    bool m_moveFlag = false;
    bool m_undoing = false;
    bool m_showingLevel = false;
};

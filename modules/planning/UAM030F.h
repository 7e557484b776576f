#pragma once
// The programme settings: the tree of programmes, actions and tasks against
// which advisers book their time, on two level tabs, and its twin, the tree
// of the follow-ups' actions and tasks (a page whose tab stays hidden). Every
// change (addition, rename, move, merge, deletion, import) of either tree
// stays pending in the window's one transaction until "&OK" or
// "&Enregistrer" commits it; "&Annuler" and closing roll it back.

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
    db::Query* QSuiviIndiv;
    db::UpdateSQL* UpdSuiviIndiv;
    db::DataSource* DSSuiviIndiv;
    db::Query* QFiscalIndiv;
    db::DataSource* DSFiscalIndiv;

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

    // The follow-up actions' page.
    QWidget* tsSuiviIndiv;
    ui::DataTree* dbTreeIndiv;
    QMenu* popTreeIndiv;
    QAction* acSupprimerIndiv;
    QAction* acRenommerIndiv;
    QAction* acAjoutActionIndiv;
    QAction* acAjoutTacheIndiv;
    QMenu* mnDeplacerIndiv;
    QLabel* lbTypeIndiv;
    ui::DBEdit* edLibelleIndiv;
    ui::DBEdit* edObsIndiv;
    ui::DBLookupComboBox* cbFiscalIndiv;
    ui::DBEdit* edCoutIndiv;
    ui::DBEdit* edAlloueIndiv;
    ui::DBEdit* edIdIndiv;
    ui::DBEdit* edNumIndiv;
    ui::DBCheckBox* ckArchiveIndiv;
    QLabel* lbUtilisationIndiv;
    QPushButton* btExportIndiv;
    QPushButton* btImportIndiv;
    QPushButton* btConsultIndiv;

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

    // The follow-up tree's twins of the above.
    void addIndivItem(const QString& kind);
    void renameIndivCurrent();
    void deleteIndivCurrent();
    void buildIndivMergeMenu();
    void mergeIndivInto(int targetTask, const QString& caption);
    int indivUsageCount(int item);
    QString defaultIndivExportName() const;
    QByteArray followUpDocument();
    void exportIndivTo(const QString& path);
    std::optional<TFollowUpTypeFile::Element> acceptedIndivFile(const QString& path, bool forViewer);
    void importIndivDocument(const TFollowUpTypeFile::Element& root);
    void btExportClick();
    void btImportClick();
    void btConsultIndivClick();

    static inline const QString ProgrammeFileId = QStringLiteral("PRG_A_XML");
    static inline const QString FollowUpFileId = QStringLiteral("SUIVI_A_XML");
    static QString renameFollowUpText();
    // A merge that meets a planning element another user is changing.
    static QString mergeHeldText();

protected:
    void FormShow() override;
    void done(int result) override;

private:
    struct Flavour;
    static const Flavour& programmeFlavour();
    static const Flavour& followUpFlavour();
    db::Query* queryOf(const Flavour& flavour) const;
    QByteArray document(const Flavour& flavour);
    void writeDocument(const Flavour& flavour, const QString& path);
    std::optional<TFollowUpTypeFile::Element> accepted(const Flavour& flavour, const QString& path, bool forViewer);
    void import(const Flavour& flavour, const TFollowUpTypeFile::Element& root);
    void exportDialog(const Flavour& flavour);
    void importDialog(const Flavour& flavour);
    void consultDialog(const Flavour& flavour);
    // Runs the merge's planning updates and the deletion of the task as one
    // step: a planning element another user holds leaves everything as it was.
    void runMerge(db::Query* tree, const QStringList& columns, int source, int target);
    bool canRenameLabel(db::DataSet& data, const QString& column, const QString& label);

    void buildData();
    void buildIndivData();
    void buildWindow();
    QWidget* buildDetail();
    QWidget* buildIndivPage(QWidget* parent);
    void indivRowChanged();
    void updateIndivMenuState();
    void indivBeforePost();
    void checkIndivMove(const QVariant& key, const QVariant& oldParent, const QVariant& newParent);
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
    bool m_scanning = false;
};

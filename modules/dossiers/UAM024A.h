#pragma once
// "AM024A : Paramétrage des dossiers": the administrator's window over the
// follow-up types: their tabs, codes and description, their attribute items
// on three levels with choice lists and reference categories, deadline and
// extraction models and comment labels. Item work stays in trMod until it is
// saved; adding and deleting types is committed at once. Every close brings
// the attribute tables in line, as a job with its progress. A kind change of
// an item that has its column, and an item deletion while the type's views
// exist, are refused: either would lose or break stored values.

#include "core/framework/URuoForm.h"
#include "modules/dossiers/UFollowUpTypeImportTarget.h"

#include <QHash>
#include <QPair>
#include <QSet>

#include <functional>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolButton;
class TBMDBGrid;
class TDBGColumn;

namespace db {
class DataSet;
class DataSource;
class Database;
class Query;
class Transaction;
class UpdateSQL;
} // namespace db
namespace job {
class Progress;
}
namespace ui {
class CodeEditor;
class CodeEditorDataLink;
class CodeEditorFiles;
class DataTree;
class DBCheckBox;
class DBEdit;
class DBMemo;
} // namespace ui

class TFAM024A : public TRUOForm, public TFollowUpTypeImportTarget {
    Q_OBJECT
public:
    explicit TFAM024A(QWidget* parent = nullptr);
    ~TFAM024A() override;

    // One level of items: its dataset, grid and the panels beside it.
    struct Level {
        int index = 0;
        db::Query* items = nullptr;
        db::UpdateSQL* itemsUpdate = nullptr;
        db::DataSource* itemsSource = nullptr;
        db::Query* choices = nullptr;
        db::UpdateSQL* choicesUpdate = nullptr;
        db::DataSource* choicesSource = nullptr;
        db::Query* tree = nullptr;
        db::DataSource* treeSource = nullptr;
        TBMDBGrid* grid = nullptr;
        QFrame* choicePanel = nullptr;
        QLabel* choiceCaption = nullptr;
        TBMDBGrid* choiceGrid = nullptr;
        QPushButton* choiceClose = nullptr;
        QFrame* treePanel = nullptr;
        QLabel* treeCaption = nullptr;
        ui::DataTree* categoryTree = nullptr;
        QPushButton* treeClose = nullptr;
        // DonneeATTR, DonneeATTRTab, DonneeATTRTab2: the item whose kind the current edit changed.
        int changedKindItem = 0;
    };

    db::Transaction* trAct;
    db::Transaction* trMod;
    db::Transaction* trView;
    db::Query* QActivite;
    db::DataSource* DSActivite;
    db::Query* QOnglets;
    db::UpdateSQL* UpdOnglets;
    db::DataSource* DSOnglets;
    db::Query* QAttribut;
    db::Query* QAttributTab;
    db::Query* QAttributTab2;
    db::Query* QLstChoix;
    db::Query* QLstChoixTab;
    db::Query* QLstChoixTab2;
    db::Query* QMod;
    db::UpdateSQL* UpdMod;
    db::DataSource* DSMod;
    db::Query* QModSQL;
    db::UpdateSQL* UpdModSQL;
    db::DataSource* DSModSQL;
    db::Query* refTreeView;
    Level levels[3];

    QLabel* lbHeader;
    QLabel* lbClient;
    QComboBox* cbActivite;
    QPushButton* btAddAct;
    QPushButton* btSupprAct;
    QToolButton* AdvGlowButton6;
    QMenu* pmImportExport;
    QAction* acExporter;
    QAction* acConsulter;
    QAction* acImporter;
    QPushButton* btEnregistre;
    QPushButton* btOk;
    QPushButton* btFermer;
    QTabWidget* pgDefs;
    ui::DBCheckBox* ckDonnee;
    ui::DBCheckBox* ckCommentaire;
    ui::DBCheckBox* ckEcheance;
    ui::DBCheckBox* ckDocument;
    ui::DBEdit* edCodeDep;
    ui::DBMemo* mmObs;
    QLabel* lbWarning;
    QSplitter* Splitter1;
    QTabWidget* pgTableau;
    QLabel* lbTableau;
    QLabel* lbTableau2;
    TBMDBGrid* dbgMod;
    ui::DBEdit* edComm[10];
    TBMDBGrid* dbgModSQL;
    QFrame* pnSQL;
    QLabel* lbSQLCaption;
    ui::CodeEditor* edSQL;
    ui::CodeEditorDataLink* edSQLLink;
    ui::CodeEditorFiles* FSqlFiles;
    QPushButton* btOpenMemo;
    QPushButton* btSaveMemo;
    QPushButton* btCloseMemo;

    // The chosen type, 0 when there is none.
    int chosenTypeNumber() const;
    QString chosenLabel() const;
    void chooseType(int type);
    void btAddActClick();
    void btSupprActClick();
    void btEnregistreClick();
    void btOkClick();
    void btFermerClick();
    void exportType();
    void consultFile();
    void importFile();
    // After the import dialog closed: its rows saved, the type shown again,
    // and the codes the type's items now share listed.
    void afterImport(int type);
    // The edit button of a level's "Liste de choix" cell.
    void choiceButton(int level);
    // A double click on a node of the level's category tree.
    void chooseCategory(int level, const QVariant& category);
    void showSqlMemo();
    void closeSqlMemo();
    // The caption of the level's current item's "Liste de choix" cell.
    QString choiceCaptionOf(int level) const;

    // What runs the attribute table generator when the window closes: by
    // default a job on an attachment under the server administrator, shown
    // with its progress. Tests give the database's own attachment.
    using GeneratorWork = std::function<bool(job::Progress& progress)>;
    void setGeneratorWork(GeneratorWork work) { m_generatorWork = std::move(work); }
    // Runs the generator as a job with its progress dialog; true when the structure changed.
    bool runGenerator();
    int generatorRuns() const { return m_generatorRuns; }

    // The import target of the follow-up type file's import dialog.
    int chosenType() const override { return chosenTypeNumber(); }
    void setTypeCode(const QString& column, const QString& value) override;
    int appendItem(const QList<QPair<QString, QString>>& columns) override;
    void appendChoice(int item, const QString& label, const QString& order) override;

    static const QString HeaderText;
    static const QString SqlFilter;

protected:
    void FormShow() override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildData();
    void buildLevelData(Level& level, db::DataSource* master);
    void buildWindow();
    QWidget* buildGeneralPage();
    QWidget* buildItemsPage();
    QWidget* buildDeadlinesPage();
    QWidget* buildCommentsPage();
    QWidget* buildExtractionsPage();
    TBMDBGrid* buildItemGrid(Level& level, QWidget* parent, const QString& name);
    void buildSidePanels(Level& level, QWidget* parent, const QString& suffix);
    void openTypes();
    void typeChanged();
    void fillChooser();
    void postPending();
    void itemBeforePost(Level& level);
    void itemBeforeDelete(Level& level);
    void itemScrolled(Level& level);
    void loadCategories();
    void loadChoiceOwners();
    void hideTablePanel();
    void refuseKindChange(Level& level, int item);
    void runClosing();
    db::Database* database() const;

    GeneratorWork m_generatorWork;
    QHash<int, QPair<QString, int>> m_categories; // NUM_CAT: label, ICON_CAT
    QSet<int> m_itemsWithChoices;
    bool m_closingDone = false;
    bool m_importing = false;
    bool m_fillingChooser = false;
    int m_generatorRuns = 0;
};

#pragma once
// The time analyser: the period and the five selections the organisation's
// time dashboards read (shared tables, one set for everybody, so the window
// is held under the record lock "FAM022A"), the saved models of selections,
// the planning rows they select and their four summaries with charts. The
// selections go through one transaction (TimeAnalyserSelection), committed
// only when the changes are applied, by the query assistant and by the model
// operations. The rows and summaries are read as a job on an attachment of
// their own, so the window stays painted and a cancel stops the statement;
// a cancelled reading keeps the previous results.

#include "core/framework/UMainMDI.h"
#include "modules/analysis/TimeAnalyserSelection.h"
#include "modules/analysis/TimeAnalyserTree.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QDateEdit;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TBMDBGrid;

namespace db {
class ConnectionJob;
class DataSource;
class MemTable;
} // namespace db

namespace ui {
class BarChart;
}

class TFAM022A : public TFMainMDI {
    Q_OBJECT
public:
    explicit TFAM022A(QWidget* parent = nullptr);
    ~TFAM022A() override;

    // One selection panel of a grid category (advisers 1, individuals 4,
    // action types 3): its choices, checked when chosen, or its all-selected
    // state (the category empty).
    struct Panel {
        int category = 0;
        QWidget* box = nullptr;
        QListWidget* grid = nullptr;
        QLabel* shape = nullptr;
        QPushButton* toggle = nullptr;
        bool allSelected = false;
    };

    // The opening's three steps; run when the window is first shown.
    void FormShow();
    void ApplyChanges();
    void ToggleClick(int category);
    void SelParRequeteClick();
    // The individuals of the dragged rows go into category 4, each once; the
    // source's selection is cleared. Refused unless the rows come from the
    // side panel's search grid.
    bool DragAcceptIndiv(const QList<int>& individuals, QObject* source);

    void EnregistrerClick();
    void ChargerClick();
    void RenommerClick();
    void SupprimerClick();

    void BuildTree(int category);
    void TreeClicked(int category, QTreeWidgetItem* item);

    // What the window shows, for tests.
    analysis::TimeAnalyserSelection& selection() const { return *m_selection; }
    Panel& panel(int category);
    QTreeWidget* tree(int category) const;
    const QList<analysis::TimeAnalyserTree::Node>& treeNodes(int category) const;
    db::ConnectionJob* readJob() const { return m_job; }
    int chosenModel() const;
    void chooseModel(int model);

    // The summaries' statements, also run alone by the benchmark.
    static QString resultSql();
    static QString bilanSql();
    static QString familySql(int family); // 0 dossiers, 1 programmes I, 2 programmes II

    static inline const QString PanelText = QStringLiteral(
        " Cette fiche vous permet de paramétrer les tableaux de bord de suivi d'action générés par RUO\r\n"
        " Définissez ici les paramètres à prendre en compte.\r\n"
        " Vous devez renseigner cette fiche avant la génération des états ou des exports.");
    static inline const QString AllText = QStringLiteral("Selectionner tous");
    static inline const QString SimpleText = QStringLiteral("Selection simple");

    QDateEdit* dtDeb = nullptr;
    QDateEdit* dtFin = nullptr;
    QPushButton* btSelRequete = nullptr;
    QPushButton* btAppliquer = nullptr;
    QListWidget* lstModeles = nullptr;
    QToolButton* btOptions = nullptr;
    QMenu* popOptions = nullptr;
    QAction* acEnregistrer = nullptr;
    QAction* acCharger = nullptr;
    QAction* acRenommer = nullptr;
    QAction* acSupprimer = nullptr;
    QToolButton* btOutils = nullptr;
    QAction* acExporter = nullptr;
    QAction* acCompter = nullptr;
    QToolButton* btEtats = nullptr;
    QMenu* popEtats = nullptr;
    QTabWidget* pgResult = nullptr;
    TBMDBGrid* dbgResult = nullptr;
    // Rows: result, bilan, actions, programmes I, programmes II.
    std::vector<db::MemTable*> tables;
    std::vector<TBMDBGrid*> grids;
    std::vector<ui::BarChart*> charts;

protected:
    void FormClose() override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Column {
        QString field;
        QString caption;
        int type; // db::FieldType
    };
    static const QList<Column>& resultColumns();
    static QList<Column> familyColumns(int family);
    static QList<Column> bilanColumns();

    QWidget* collapsible(QWidget* parent, const QString& title, QWidget* content, bool open,
                         std::function<void()> firstClick = {});
    void buildPanel(QWidget* parent, int category, const QString& title, const QString& column,
                    const QString& shapeText);
    void setAllSelected(Panel& panel, bool all);
    void fillPanel(Panel& panel);
    void storePanel(const Panel& panel);
    void reloadModels(int keep);
    void reloadChoices();
    void postAndCommit();
    void readResults();
    void showResults(const std::vector<std::vector<QVariantList>>& rows);

    std::unique_ptr<analysis::TimeAnalyserSelection> m_selection;
    QList<Panel> m_panels;
    QTreeWidget* m_trees[2] = {nullptr, nullptr};
    QList<analysis::TimeAnalyserTree::Node> m_nodes[2];
    bool m_treeBuiltOnClick[2] = {false, false};
    QPointer<db::ConnectionJob> m_job;
    bool m_shown = false;
};

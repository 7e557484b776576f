#pragma once
// The administrators' window for the organisation-wide settings: the module
// switches, the reference lists of REF_SP by category, the general options of
// APP_PARAM and the planning settings with the reference expense coefficients
// (the supervisor's, handed to every user on request). Every option control
// is named after its key, so that the shared parameter loader and saver find
// it; a key the installation does not have stays hidden and is never written.

#include "core/framework/URuoForm.h"

#include <QList>

class QLabel;
class QPainter;
class QPushButton;
class QRect;
class TBMDBGrid;
class TDBGColumn;
class TfrmModules;

namespace job {
class Progress;
}

namespace db {
class DataSet;
class DataSource;
class Query;
class Transaction;
class UpdateSQL;
} // namespace db
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QToolButton;
class QVBoxLayout;

class TFAM011A : public TRUOForm {
    Q_OBJECT
public:
    explicit TFAM011A(QWidget* parent = nullptr);
    ~TFAM011A() override;

    void btOKClick();
    void btFermerClick();
    void btEnregFormClick();
    // Removes every user's own exception to the planning lock date.
    void btSuppDateLockClick();
    // Writes every setting of the window, then rebuilds what depends on them.
    void SaveAll();

    // Choosing the current category of the tree: post, offer to apply what is
    // pending, then show and reload the list of that category.
    void TreeRefClick();
    // Every key release in the tree chooses the category it lands on.
    void TreeRefKeyUp();
    // Loads the reference list of a category.
    void openCategory(int category);
    void pgRefChanging(int leftPage);
    // Entering "Planning": the expense coefficients are read afresh.
    void pgRefChange();
    // Leaving "Ordre" or "Vue états" of a locked row posts it, the only change such a row takes.
    void DBGridRefColExit();
    void QFraisBeforePost();
    // Hands the selected expense type's reference coefficients, or all of them, to every user.
    void btCoefAllClick();
    void btAllCoefAllClick();
    void Supprimer1Click();
    void IBRefAfterOpen();
    void IBRefBeforePost();
    void IBRefBeforeEdit();
    // The number of a new row of the category, reserved in the database.
    static int newReferenceNumber(int category, int highestLoaded);
    static constexpr const char* NewNumberSql = "select O_NUM_REF_SP from P_REF_SP_NEW_NUM(:P_NUM_CAT, :P_LOADED)";
    void IBRefBeforeDelete();
    // Reopens the window's data as after "&Enregistrer": the opening, then the planning page's.
    void reopen();

    // The option control of a parameter key, or null.
    QWidget* optionControl(const QString& key) const;
    // The header buttons of the collapsible option panels, in order.
    const QList<QToolButton*>& optionPanels() const { return mPanelHeaders; }

    static inline const QString RebuildText = QStringLiteral("Reconstruction des référentiels");
    static constexpr int kRebuildSteps = 3;
    // The category images: the first one is the padlock of locked rows.
    static constexpr int kPadlockImage = 122;
    static constexpr int kExpenseCategory = 923;

    static inline const QString HeaderText =
        QStringLiteral("\r\n  Cette fiche vous permet de paramétrer le référentiel général de RUO\r\n  ainsi que "
                       "certaines options globales.");

    TfrmModules* FrameModules;
    QTreeWidget* TreeRef;
    QLabel* lbCategory;
    QLabel* lbChoose;
    QWidget* pnlRefBottom;
    QPushButton* btEnreg;
    db::Transaction* trRef;
    db::Query* IBRef;
    db::UpdateSQL* UpdRef;
    db::DataSource* DSRef;
    TBMDBGrid* DBGridRef;
    QLabel* lbHeader;
    QTabWidget* pgRef;
    QWidget* tsModules;
    QWidget* tsRef;
    QWidget* tsOptions;
    QWidget* tsPlanning;
    QTabWidget* pgPlanning;
    QPushButton* btSuppDateLock;
    QWidget* tsFrais;
    db::Transaction* trPlan;
    db::Query* QFrais;
    db::UpdateSQL* UpdFrais;
    db::DataSource* DSFrais;
    db::Query* QRefFrais;
    db::DataSource* DSRefFrais;
    TBMDBGrid* dbgFrais;
    QPushButton* btCoefAll;
    QPushButton* btAllCoefAll;
    QPushButton* btFermer;
    QPushButton* btOK;
    QPushButton* btEnregForm;

signals:
    // Each step of the save's progress window, 0 to kRebuildSteps.
    void saveProgressed(int done, int total);

public slots:
    void done(int result) override;

protected:
    void FormShow() override;

private:
    enum class OptionKind { Text, RightAligned, DigitsAndDots, Masked, YesNo, Date };
    struct OptionRow {
        const char* key;
        OptionKind kind;
        const char* label;
    };
    struct OptionPanel {
        const char* title;
        const char* note;
        QList<OptionRow> rows;
    };

    void buildReferenceData();
    void buildReferenceGrid();
    void buildOptionsPage();
    void buildPlanningPage();
    void buildExpensePage();
    void buildExpenseData();
    void drawLockCell(QPainter& canvas, const QRect& rect, TDBGColumn* column);
    void postExpenses();
    void runExpenseProcedure(const QString& sql, const QVariantMap& params);
    void saveSettings(job::Progress& progress);
    void addOptionPanel(QVBoxLayout* layout, const OptionPanel& panel);
    QWidget* makeOptionControl(QWidget* parent, const OptionRow& row);
    void loadCategoryTree();
    void offerToApplyReferences();
    void loadOptions();
    void collapseOptionPanels();

    // The highest reference number the list held when it was last loaded, raised by each new row.
    int mMaxNumRef = 0;
    int mCategory = 0;
    int mPage = 0;
    QList<QToolButton*> mPanelHeaders;
    // Each option control with its label, hidden together when the key is missing.
    QList<QPair<QWidget*, QLabel*>> mOptionControls;
};

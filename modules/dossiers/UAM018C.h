#pragma once
// "Assistant requête": a condition grid on one follow-up type written as SQL
// into an editable SQL box, then applied for its caller. The follow-up list
// by type ("24H") is filtered by it; the time analyser ("22A") gets the
// individuals it selects added to its selection (STAT_TPS_REF, category 4).
// The SQL of the box, typed or built, runs in a read-only transaction: only
// the dialog's own inserts into the selection are written.

#include "core/framework/URuoForm.h"
#include "modules/dossiers/UConditionSql.h"

#include <QStringList>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;
class TConditionGrid;
class TFollowUpFilterTarget;

namespace db {
class Query;
class Transaction;
} // namespace db

namespace ui {
class CodeEditor;
class CodeEditorFiles;
} // namespace ui

class TFAM018C : public TRUOForm {
    Q_OBJECT
public:
    explicit TFAM018C(QWidget* parent = nullptr);
    ~TFAM018C() override;

    // Set by the caller before showing.
    QString FromFiche; // "24H" or "22A"
    QString mCurrentview; // "24H": the list's current view
    int SUIVI = -1; // "24H": the follow-up type of the list
    TFollowUpFilterTarget* Fiche = nullptr; // "24H": the list filtered
    QStringList CodeSQL;

    // Handlers reached from the widgets; public so that tests run them.
    void FormShow();
    void cbSuiviChange();
    void EcritSQL();
    void BtCreerClick();
    void BtAnnulClick();
    // "22A": runs the box's query and adds the individuals it finds; returns the notice.
    QString addIndividuals();

    // The type chosen, -1 when none.
    int chosenType() const { return m_type.number ? m_type.number : -1; }
    const TConditionSql::Type& type() const { return m_type; }
    QList<int> invalidRows() const { return m_invalidRows; }
    static QString addedNotice(int found, int duplicates);

    // Widgets.
    QComboBox* cbSuivi;
    QLabel* lbSuivi;
    TConditionGrid* conditions;
    QWidget* panSQL;
    QLabel* lbSQL;
    QToolButton* btOpen;
    QToolButton* btSave;
    ui::CodeEditor* memoSQL;
    QPushButton* BtCreer;
    QPushButton* BtAnnul;
    db::Transaction* trData; // the reads, and the box's query, read-only
    db::Transaction* trWrite; // the selection's inserts
    db::Query* QTemp;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadTypes();
    void loadType(int number);
    QStringList pickList(const QString& fieldName);
    bool dateLikeRow() const;
    QStringList valuesOf(const QString& statement);
    TConditionSql::Lookups lookups();
    std::optional<qint64> lookupNumber(const QString& statement, const QVariant& value);
    bool refuseInvalidRows();

    std::unique_ptr<ui::CodeEditorFiles> m_files;
    TConditionSql::Type m_type;
    QList<int> m_invalidRows;
    bool m_shown = false;
};

/*
 * Holds the rows of a condition query in an in-memory table behind a grid, in one of two layouts
 * fixed at construction. Field handlers clear what a change makes stale, a posted or deleted row
 * raises rowsChanged, and the owner then reads everything back through wizardRows or
 * assistantRows. Entering a column reloads its drop-down list, and a masked editor laid over the
 * value cell writes dates into the same row. m_settingUp silences handlers and signals while this
 * class writes rows itself; m_showingDate does so for the date editor. Until open has run, the row
 * readers return nothing.
 */
#include "modules/dossiers/UConditionGrid.h"

#include "core/framework/UMainLstSearchBlock.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"
#include "platform/ui/cell_overlay.h"

#include <QDate>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>

#include <algorithm>

// The first five names exist in the table of a wizard grid, the last three in that of an assistant
// grid. Code shared by both layouts has to pick the name by m_kind before it asks the table for a
// field.
const QString TConditionGrid::Condition = QStringLiteral("Condition");
const QString TConditionGrid::Suivi = QStringLiteral("Suivi");
const QString TConditionGrid::Donnee = QStringLiteral("Donnée");
const QString TConditionGrid::Operateur = QStringLiteral("Opérateur");
const QString TConditionGrid::Valeur = QStringLiteral("Valeur");
const QString TConditionGrid::DONNEE = QStringLiteral("DONNEE");
const QString TConditionGrid::OPERATEUR = QStringLiteral("OPERATEUR");
const QString TConditionGrid::VALEUR = QStringLiteral("VALEUR");

namespace {

// The shares add up to 570, the divisor used in wizardWidths; changing one share means changing
// that divisor too.
constexpr int kWizardWidths[] = {55, 145, 145, 80, 145};

} // namespace

// The table and its data source belong to this object, the grid to parentWidget. The fields are
// built before the loop below, because the loop hooks the typed-text rule onto the fields that
// exist at that point.
TConditionGrid::TConditionGrid(Kind kind, QWidget* parentWidget) : QObject(parentWidget), m_kind(kind)
{
    m_table = new db::MemTable(this);
    m_table->setObjectName(QStringLiteral("memData"));
    if (kind == Kind::Wizard)
        buildWizardFields();
    else
        buildAssistantFields();
    // The rows end up in the definition block of the query's comment, where
    // ";" splits a row and "*/" ends the comment: what the user types in a
    // cell is refused by the block's own rule, at once, rather than when the
    // query is saved. Rows the program writes (a stored definition read
    // back) do not go through the typed text and keep their form.
    for (db::Field* field : m_table->fields())
        field->onSetText = [](db::Field& typed, const QString& text) {
            // The check runs before the value is stored, so a text it refuses does not reach the
            // field.
            TFilterDefinitionBlock::check({text});
            typed.setValue(text);
        };
    m_source = new db::DataSource(m_table, this);
    m_grid = new TBMDBGrid(parentWidget);
    m_grid->setObjectName(kind == Kind::Wizard ? QStringLiteral("DataGrid") : QStringLiteral("dataGrid"));
    m_grid->SetDataSource(m_source);
    m_grid->OnColEnter = [this](TCustomMDBGrid*) { colEnter(); };
    m_grid->installEventFilter(this);
    // Rows posted by open, clear and afterDelete are the class's own work and stay silent here.
    m_table->events.afterPost = [this](db::DataSet&) {
        if (!m_settingUp)
            emit rowsChanged();
    };
    m_table->events.afterDelete = [this](db::DataSet&) { afterDelete(); };
    buildDatePicker();
}

TConditionGrid::~TConditionGrid() = default;

void TConditionGrid::buildWizardFields()
{
    m_table->addField(Condition, db::FieldType::String, 20);
    m_table->addField(Suivi, db::FieldType::String, 50)->setDisplayLabel(QStringLiteral("Suivi - Individu"));
    m_table->addField(Donnee, db::FieldType::String, 50);
    m_table->addField(Operateur, db::FieldType::String, 50);
    m_table->addField(Valeur, db::FieldType::String, 50);
    // A new row is joined with "et"; the first one always opens with "Quand".
    m_table->events.onNewRecord = [this](db::DataSet& set) {
        set.fieldByName(Condition)->setAsString(set.recordCount() <= 1 ? TConditionSql::Quand : TConditionSql::Et);
    };
    // Runs on a post whatever wrote the row: the first row is forced back to "Quand" and a later
    // row without connector gets "et", so a posted wizard row has a connector.
    m_table->events.beforePost = [this](db::DataSet& set) {
        if (set.recNo() <= 1)
            set.fieldByName(Condition)->setAsString(TConditionSql::Quand);
        else if (set.fieldByName(Condition)->asString().isEmpty())
            set.fieldByName(Condition)->setAsString(TConditionSql::Et);
    };
    // What a change makes meaningless is cleared: the item of another
    // source, the operator and value of another item, the value of a null test.
    m_table->fieldByName(Suivi)->onChange = [this](db::Field& field) {
        if (m_settingUp)
            return;
        const QString suivi = field.asString();
        // The zone source has a single item, so it is filled in at once. For the other sources the
        // item is emptied, and the handler of Donnee takes care of the operator and the value.
        setField(Donnee, suivi == TConditionSql::Zone ? TConditionSql::Libelle : QString());
        emit suiviChanged(suivi);
    };
    m_table->fieldByName(Donnee)->onChange = [this](db::Field&) {
        if (m_settingUp)
            return;
        setField(Operateur, QString());
        setField(Valeur, QString());
    };
    m_table->fieldByName(Operateur)->onChange = [this](db::Field& field) {
        if (m_settingUp)
            return;
        // "Année =" has no SQL operator, so op is empty for it and the value stays, as it does for
        // the ordinary comparisons.
        const std::optional<QString> op = TConditionSql::operatorSql(field.asString());
        if (op && TConditionSql::isNullOperator(*op))
            setField(Valeur, QString());
    };
}

// The assistant's rows have no connector column; its conditions are joined with "and" when the SQL
// is built.
void TConditionGrid::buildAssistantFields()
{
    m_table->addField(DONNEE, db::FieldType::String, 50)->setDisplayLabel(QStringLiteral("Donnée"));
    m_table->addField(OPERATEUR, db::FieldType::String, 20)->setDisplayLabel(QStringLiteral("Opérateur"));
    m_table->addField(VALEUR, db::FieldType::String, 256)->setDisplayLabel(QStringLiteral("Valeur"));
    m_table->fieldByName(DONNEE)->onChange = [this](db::Field&) {
        if (m_settingUp)
            return;
        setField(OPERATEUR, QString());
        setField(VALEUR, QString());
    };
    m_table->fieldByName(OPERATEUR)->onChange = [this](db::Field& field) {
        if (m_settingUp)
            return;
        const std::optional<QString> op = TConditionSql::operatorSql(field.asString());
        if (op && TConditionSql::isNullOperator(*op))
            setField(VALEUR, QString());
    };
}

void TConditionGrid::setField(const QString& fieldName, const QString& text)
{
    db::Field* field = m_table->fieldByName(fieldName);
    // Leaving an equal text alone avoids a needless write, which matters because the handlers call
    // this for fields that are often empty already.
    if (field->asString() == text)
        return;
    if (text.isEmpty())
        field->clear();
    else
        field->setAsString(text);
}

void TConditionGrid::buildDatePicker()
{
    m_datePicker = new QLineEdit(m_grid);
    m_datePicker->setObjectName(QStringLiteral("DatePicker"));
    m_datePicker->setInputMask(QString::fromLatin1(DateMask));
    m_overlay = new ui::CellOverlay(m_grid, m_datePicker, [this](int, int) { return datePickerWanted(); });
    connect(m_overlay, &ui::CellOverlay::placedOnCell, this, [this] { showCellDate(); });
    // textEdited comes from the user's typing and not from setText, so filling the editor from the
    // cell does not write the cell again.
    connect(m_datePicker, &QLineEdit::textEdited, this, [this] {
        if (!m_showingDate)
            writePickedDate();
    });
    connect(m_datePicker, &QLineEdit::editingFinished, this, [this] {
        // Leaving a hidden editor must not write: the current row may by then be another one than
        // the row the date was typed for.
        if (!m_showingDate && m_datePicker->isVisible())
            writePickedDate();
    });
}

bool TConditionGrid::datePickerWanted() const
{
    if (!m_table->active() || m_table->isEmpty() || !m_grid->SelectedField())
        return false;
    const QString valueField = m_kind == Kind::Wizard ? Valeur : VALEUR;
    if (m_grid->SelectedField()->fieldName() != valueField)
        return false;
    // A year is typed as a number, not picked as a date.
    if (m_kind == Kind::Wizard && value(Operateur) == TConditionSql::AnneeEgal)
        return false;
    // Without an owner's rule in dateLikeRow no row counts as date-like and the editor stays away.
    return dateLikeRow && dateLikeRow();
}

void TConditionGrid::showCellDate()
{
    m_showingDate = true;
    const QString text = value(m_kind == Kind::Wizard ? Valeur : VALEUR).trimmed();
    // A stored "05.03.2021" is shown as "05/03/2021" to fit the mask. A text that is no date shows
    // an empty editor, while the cell keeps its text.
    m_datePicker->setText(TConditionSql::dateValue(text) ? QString(text).replace(u'.', u'/') : QString());
    m_showingDate = false;
}

void TConditionGrid::writePickedDate()
{
    if (!m_table->active() || m_table->isEmpty())
        return;
    const QString text = m_datePicker->text();
    const QString valueField = m_kind == Kind::Wizard ? Valeur : VALEUR;
    // With the mask, an untouched editor returns "//"; without its slashes nothing is left, which
    // means the cell is to be emptied. A partial "05/0/" is neither empty nor a date and is left
    // for the next keystroke.
    const bool empty = QString(text).remove(u'/').trimmed().isEmpty();
    const std::optional<QString> date = TConditionSql::dateValue(text);
    if (!empty && !date)
        return; // still being typed
    if (!m_table->isEditing())
        m_table->edit();
    // The text is stored with its slashes; the SQL builder turns it into the dotted form later.
    setField(valueField, empty ? QString() : text);
}

void TConditionGrid::open()
{
    m_settingUp = true;
    m_table->open();
    // The columns are rebuilt from the opened table before they are addressed by position: 1 is
    // Suivi and 3 is Operateur in the wizard.
    m_grid->Columns().RebuildColumns();
    TDBGGridColumns& columns = m_grid->Columns();
    if (m_kind == Kind::Wizard) {
        columns[1]->Title()->SetCaption(QStringLiteral("Suivi - Individu"));
        for (int i = 0; i < columns.Count(); ++i)
            columns[i]->setDropDownRows(kDropDownRows);
        columns[3]->setDropDownWidth(120);
        if (m_table->isEmpty()) {
            m_table->append();
            m_table->post();
        }
    } else {
        const int widths[] = {173, 57, 188};
        for (int i = 0; i < columns.Count() && i < 3; ++i) {
            // No narrower than its title: the widths were made for a smaller font.
            const int title = m_grid->fontMetrics().horizontalAdvance(columns[i]->Title()->Caption()) + 12;
            columns[i]->SetWidth(std::max(widths[i], title));
            columns[i]->setDropDownRows(kDropDownRows);
        }
    }
    m_settingUp = false;
    fitColumns();
}

// Raises no rowsChanged, since both the deletes and the new row happen under m_settingUp; a caller
// that needs its SQL rewritten has to do it. A row still being edited is cancelled, not posted.
void TConditionGrid::clear()
{
    m_settingUp = true;
    if (m_table->isEditing())
        m_table->cancel();
    m_table->emptyTable();
    if (m_kind == Kind::Wizard) {
        m_table->append();
        m_table->post();
    }
    m_settingUp = false;
}

void TConditionGrid::afterDelete()
{
    // clear() empties the table row by row and adds the "Quand" row itself.
    if (m_settingUp)
        return;
    if (m_kind == Kind::Wizard) {
        m_settingUp = true;
        // The rows left start again with "Quand"; no row at all leaves one empty "Quand" row.
        if (m_table->isEmpty()) {
            m_table->append();
            m_table->post();
        } else {
            // The repair of the first row moves the cursor, so the user's place is kept and
            // restored.
            const db::Bookmark place = m_table->bookmark();
            m_table->first();
            if (m_table->fieldByName(Condition)->asString() != TConditionSql::Quand) {
                m_table->edit();
                m_table->fieldByName(Condition)->setAsString(TConditionSql::Quand);
                m_table->post();
            }
            m_table->gotoBookmark(place);
        }
        m_settingUp = false;
    }
    // Sent after m_settingUp is reset and the first row is repaired, so a listener reads rows that
    // are already consistent, and gets one signal per deletion.
    emit rowsChanged();
}

void TConditionGrid::postPending()
{
    if (m_table->isEditing())
        m_table->post();
}

QString TConditionGrid::value(const QString& fieldName) const
{
    if (!m_table->active() || m_table->isEmpty())
        return QString();
    return m_table->fieldByName(fieldName)->asString();
}

QList<TConditionSql::WizardRow> TConditionGrid::wizardRows() const
{
    QList<TConditionSql::WizardRow> rows;
    if (!m_table->active())
        return rows;
    // Reading walks the table's own cursor. The place is restored before the controls are enabled
    // again, so the grid does not show the walk; on an empty table the bookmark may be null and
    // there is nothing to restore.
    const db::Bookmark place = m_table->bookmark();
    m_table->disableControls();
    for (m_table->first(); !m_table->eof(); m_table->next())
        rows.append({value(Condition), value(Suivi), value(Donnee), value(Operateur), value(Valeur)});
    if (!place.isNull())
        m_table->gotoBookmark(place);
    m_table->enableControls();
    return rows;
}

QList<TConditionSql::AssistantRow> TConditionGrid::assistantRows() const
{
    QList<TConditionSql::AssistantRow> rows;
    if (!m_table->active())
        return rows;
    const db::Bookmark place = m_table->bookmark();
    m_table->disableControls();
    for (m_table->first(); !m_table->eof(); m_table->next())
        rows.append({value(DONNEE), value(OPERATEUR), value(VALEUR)});
    if (!place.isNull())
        m_table->gotoBookmark(place);
    m_table->enableControls();
    return rows;
}

// Integer shares, rounded down: a width of 600 gives 55, 145, 145, 80, 145, and a width of 315
// gives 27, 72, 72, 40, 72.
QList<int> TConditionGrid::wizardWidths(int gridWidth)
{
    QList<int> widths;
    for (int w : kWizardWidths)
        widths << (gridWidth - 30) * w / 570;
    return widths;
}

void TConditionGrid::fitColumns()
{
    if (m_kind != Kind::Wizard)
        return;
    TDBGGridColumns& columns = m_grid->Columns();
    const QList<int> widths = wizardWidths(m_grid->width());
    // The floor of 10 keeps a column reachable in a very narrow grid: at a width of 100 the first
    // share is only 6.
    for (int i = 0; i < columns.Count() && i < widths.size(); ++i)
        columns[i]->SetWidth(std::max(widths.at(i), 10));
}

int TConditionGrid::columnOf(const QString& fieldName) const
{
    TDBGGridColumns& columns = m_grid->Columns();
    for (int i = 0; i < columns.Count(); ++i)
        if (columns[i]->FieldName() == fieldName)
            return i;
    return -1;
}

void TConditionGrid::colEnter()
{
    if (!m_table->active() || !m_grid->SelectedField())
        return;
    const QString fieldName = m_grid->SelectedField()->fieldName();
    const int column = columnOf(fieldName);
    if (column < 0)
        return;
    TDBGColumn* gridColumn = m_grid->Columns()[column];
    if (m_kind == Kind::Wizard && fieldName == Condition) {
        // The first row's "Quand" is not the user's to change.
        const bool first = m_table->recNo() <= 1;
        // The column object serves all rows, so its read-only state and list are set again on
        // entry, for later rows as well as for the first.
        gridColumn->SetReadOnly(first);
        gridColumn->PickList() = first ? QStringList() : TConditionSql::wizardConnectors();
        return;
    }
    const QStringList list = pickList ? pickList(fieldName) : QStringList();
    gridColumn->PickList() = list;
    const bool operatorColumn = fieldName == Operateur || fieldName == OPERATEUR;
    // The operator list is opened at its full length, and at least one row high when it is empty;
    // other lists scroll after kDropDownRows.
    gridColumn->setDropDownRows(operatorColumn ? std::max(1, int(list.size())) : kDropDownRows);
}

bool TConditionGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Watches the resize without consuming it: the base class lets the event go on to the grid.
    if (watched == m_grid && event->type() == QEvent::Resize)
        fitColumns();
    return QObject::eventFilter(watched, event);
}

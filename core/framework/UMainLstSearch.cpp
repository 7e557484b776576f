/*
 * Runs a modal dialog that turns rows of label, operator and value into SQL text. Run hands it the
 * caller's query, and FormShow then picks the mode: a query that already has a statement gets a
 * filter, a blank one gets an assistant that first asks for a table or view. The rows live in an
 * in-memory table whose post and delete events rebuild the text in the SQL editor, and that text,
 * including what was typed or loaded there, is what the caller receives. Labels are resolved
 * through the fields of the caller's query, so that query has to be open before conditions can be
 * checked or written.
 */
#include "core/framework/UMainLstSearch.h"

#include "core/framework/UFormKit.h"
#include "core/framework/UMainLstData.h"
#include "core/framework/UMainLstSearchBlock.h"
#include "core/framework/UMainLstSearchError.h"
#include "grid/BMDBGrid.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/datasource.h"
#include "platform/db/memtable.h"
#include "platform/db/query.h"
#include "platform/db/sql_quoting.h"
#include "platform/db/transaction.h"
#include "platform/ui/cell_overlay.h"
#include "platform/ui/code_editor.h"
#include "platform/ui/code_editor_files.h"
#include "platform/ui/message_service.h"
#include "platform/os/soft_assert.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDebug>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These names serve both as the fields of memData and as the keys by which grid columns are found;
// the user sees the display labels given in buildConditionTable instead.
const QString kDonnee = QStringLiteral("DONNEE");
const QString kOperateur = QStringLiteral("OPERATEUR");
const QString kValeur = QStringLiteral("VALEUR");

const char* const kViewSql[] = {"Select RDB$RELATION_NAME from RDB$RELATIONS",
                                "where RDB$VIEW_BLR is not NULL and RDB$SYSTEM_FLAG = 0", "order by RDB$RELATION_NAME"};
// A table whose system flag is NULL counts as a user table here, because coalesce turns the NULL
// into 0.
const char* const kTableSql[] = {"Select RDB$RELATION_NAME from RDB$RELATIONS",
                                 "where RDB$VIEW_BLR is NULL and coalesce(RDB$SYSTEM_FLAG, 0) = 0",
                                 "order by RDB$RELATION_NAME"};

// The arrays carry no length of their own, so count must not exceed the number of lines; both
// arrays above hold three.
QStringList linesOf(const char* const* lines, int count)
{
    QStringList text;
    for (int i = 0; i < count; ++i)
        text << QString::fromLatin1(lines[i]);
    return text;
}

// The list's own query is the one the conditions name: it is open once the
// list shows rows, and the builder only reads it.
void ensureOpen(db::DataSet* data)
{
    if (data && !data->active())
        data->open();
}

} // namespace

// QView gets its statement once, here, while QTemp gets one before each use, since it serves both
// the table names and the pick lists of values. The condition table has to be built before the
// date picker, whose overlay is attached to dataGrid.
TFMainLstSearch::TFMainLstSearch(QWidget* parent) : TRUOForm(parent)
{
    setObjectName(QStringLiteral("FMainLstSearch"));
    setWindowTitle(QStringLiteral("Recherche avancée"));
    resize(620, 480);
    const TFormKit kit(this);
    trData = kit.transaction(QStringLiteral("trData"));
    QTemp = kit.query(QStringLiteral("QTemp"), trData);
    QView = kit.query(QStringLiteral("QView"), trData);
    QView->setSql(linesOf(kViewSql, 3));

    auto* layout = new QVBoxLayout(this);
    buildTableChooser();
    layout->addWidget(panTables);
    buildConditionTable();
    layout->addWidget(dataGrid, 1);
    // The picker is left out of the layout on purpose: its overlay places it over a grid cell.
    buildDatePicker();
    buildSqlPanel();
    layout->addWidget(panSQL);
    BtCreer = kit.button(this, QStringLiteral("BtCreer"), QStringLiteral("Filter la liste"), 12);
    BtCreer->setDefault(true);
    BtAnnul = kit.button(this, QStringLiteral("BtAnnul"), QStringLiteral("Annuler"), 121);
    layout->addLayout(TFormKit::buttonRow({BtAnnul, BtCreer}));
    connect(BtCreer, &QPushButton::clicked, this, [this] { BtCreerClick(); });
    connect(BtAnnul, &QPushButton::clicked, this, [this] { BtAnnulClick(); });
}

TFMainLstSearch::~TFMainLstSearch() = default;

// The panel starts hidden and showAssistantMode reveals it. textActivated reports a choice made by
// the user, so filling the box or setting its text from code does not load a table.
void TFMainLstSearch::buildTableChooser()
{
    panTables = own(new QWidget(this));
    panTables->setObjectName(QStringLiteral("panTables"));
    auto* row = new QHBoxLayout(panTables);
    lbTables = TFormKit(this).label(panTables, QStringLiteral("lbTables"),
                                    QStringLiteral("Choisissez une table/vue dans la liste déroulante"));
    cbTables = own(new QComboBox(panTables));
    cbTables->setObjectName(QStringLiteral("cbTables"));
    cbTables->setMinimumWidth(220);
    row->addWidget(lbTables);
    row->addWidget(cbTables, 1);
    panTables->hide();
    connect(cbTables, &QComboBox::textActivated, this, [this](const QString& name) { cbTablesChange(name); });
}

// The table's events drive the dialog: checkRow can refuse a row by throwing before it is stored,
// and a stored or deleted row makes EcritSQL rebuild the whole text from the rows that remain.
void TFMainLstSearch::buildConditionTable()
{
    memData = own(new db::MemTable(this));
    memData->setObjectName(QStringLiteral("memData"));
    memData->addField(kDonnee, db::FieldType::String, 50)->setDisplayLabel(QStringLiteral("Donnée"));
    memData->addField(kOperateur, db::FieldType::String, 20)->setDisplayLabel(QStringLiteral("Opérateur"));
    memData->addField(kValeur, db::FieldType::String, 256)->setDisplayLabel(QStringLiteral("Valeur"));
    memData->events.beforePost = [this](db::DataSet&) { checkRow(); };
    // While restoreConditions adds its rows the rebuild is held back; it calls EcritSQL once
    // itself when all of them are in.
    memData->events.afterPost = [this](db::DataSet&) {
        if (!m_restoring)
            EcritSQL();
    };
    memData->events.afterDelete = [this](db::DataSet&) { EcritSQL(); };
    dsData = TFormKit(this).dataSource(QStringLiteral("dsData"), memData);
    dataGrid = own(new TBMDBGrid(this));
    dataGrid->setObjectName(QStringLiteral("dataGrid"));
    dataGrid->SetDataSource(dsData);
    dataGrid->OnColEnter = [this](TCustomMDBGrid*) { dataGridColEnter(); };
}

// The minimum date doubles as "no date": Qt shows the special text when the date equals the
// minimum, so 01/01/1900 appears blank and writePickedDate clears the cell for it. The special
// text is a space because Qt treats an empty one as not set.
void TFMainLstSearch::buildDatePicker()
{
    DatePicker = own(new QDateEdit(this));
    DatePicker->setObjectName(QStringLiteral("DatePicker"));
    DatePicker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DatePicker->setCalendarPopup(true);
    DatePicker->setMinimumDate(QDate(1900, 1, 1));
    DatePicker->setSpecialValueText(QStringLiteral(" "));
    // The cell coordinates are ignored; datePickerWanted judges by the grid's selected field and
    // the current row of memData.
    datePickerOverlay = new ui::CellOverlay(dataGrid, DatePicker, [this](int, int) { return datePickerWanted(); });
    connect(datePickerOverlay, &ui::CellOverlay::placedOnCell, this, [this] { showCellDate(); });
    connect(DatePicker, &QDateEdit::dateChanged, this, [this] { DatePickerChange(); });
    connect(DatePicker, &QDateEdit::editingFinished, this, [this] { DatePickerFinished(); });
}

// True when the selected column is the value column and the current row's label names a date field
// of QData. An unknown or still empty label that matches no field gives false, so the cell keeps
// its ordinary editor.
bool TFMainLstSearch::datePickerWanted() const
{
    if (!memData->active() || !dataGrid->SelectedField()
        || dataGrid->SelectedField()->fieldName().compare(kValeur, Qt::CaseInsensitive) != 0)
        return false;
    const db::Field* field = fieldOfLabel(memData->fieldByName(kDonnee)->asString());
    return field && TMainLstSearchSql::isDate(field->dataType());
}

// setDate emits dateChanged, which would make DatePickerChange write back into the row merely
// because the picker was shown; m_showingDate prevents that. Text that is not in dd/MM/yyyy form,
// such as 2024-03-05, gives an invalid date and the picker shows blank.
void TFMainLstSearch::showCellDate()
{
    m_showingDate = true;
    const QDate date =
        QDate::fromString(memData->fieldByName(kValeur)->asString().trimmed(), QStringLiteral("dd/MM/yyyy"));
    DatePicker->setDate(date.isValid() ? date : DatePicker->minimumDate());
    m_showingDate = false;
}

// The row must already be in edit state. 5 March 2024 is stored as the text 05/03/2024, the same
// form showCellDate parses.
void TFMainLstSearch::writePickedDate()
{
    db::Field* value = memData->fieldByName(kValeur);
    if (DatePicker->date() == DatePicker->minimumDate())
        value->clear();
    else
        value->setAsString(DatePicker->date().toString(QStringLiteral("dd/MM/yyyy")));
}

// Follows the picker while a row is being edited but never starts an edit; DatePickerFinished does
// that once the user is done.
void TFMainLstSearch::DatePickerChange()
{
    if (!m_showingDate && memData->isEditing())
        writePickedDate();
}

// Qt emits editingFinished on loss of focus as well as on Enter, so a picker that is hidden, or a
// closed table, must be ignored here.
void TFMainLstSearch::DatePickerFinished()
{
    if (m_showingDate || !DatePicker->isVisible() || !memData->active())
        return;
    // A row that was only being browsed is put in edit state first; it stays pending until the
    // grid or postPendingCondition posts it.
    if (!memData->isEditing())
        memData->edit();
    writePickedDate();
}

void TFMainLstSearch::buildSqlPanel()
{
    auto* box = new QGroupBox(QStringLiteral("Mode SQL"), this);
    panSQL = own(box);
    panSQL->setObjectName(QStringLiteral("panSQL"));
    auto* column = new QVBoxLayout(box);
    auto* bar = new QHBoxLayout;
    const TFormKit kit(this);
    lbSQL = kit.label(box, QStringLiteral("lbSQL"), QStringLiteral("Requête SQL"));
    btOpen = own(new QToolButton(box));
    btOpen->setObjectName(QStringLiteral("btOpen"));
    TFormKit::setImage(btOpen, 4);
    btSave = own(new QToolButton(box));
    btSave->setObjectName(QStringLiteral("btSave"));
    TFormKit::setImage(btSave, 0);
    bar->addWidget(lbSQL);
    bar->addStretch();
    bar->addWidget(btOpen);
    bar->addWidget(btSave);
    column->addLayout(bar);
    memoSQL = own(new ui::CodeEditor(box));
    memoSQL->setObjectName(QStringLiteral("memoSQL"));
    memoSQL->setLanguage(ui::CodeEditor::Language::Sql);
    memoSQL->setMinimumHeight(120);
    // Lets eventFilter post the pending row when the editor receives the focus.
    memoSQL->installEventFilter(this);
    column->addWidget(memoSQL);
    sqlFiles = std::make_unique<ui::CodeEditorFiles>(
        QStringLiteral("Fichier script SQL (*.sql)|*.sql|Fichier texte (*.txt)|*.txt|Tous les fichiers (*.*)|*.*"),
        QStringLiteral("sql"), this);
    connect(btOpen, &QToolButton::clicked, this, [this] { btOpenClick(); });
    connect(btSave, &QToolButton::clicked, this, [this] { btSaveClick(); });
}

// The query is borrowed for the length of the call and must be set before exec, because FormShow
// reads it to choose the mode. The result is the editor's text after BtCreer and an empty string
// after BtAnnul.
QString TFMainLstSearch::Run(db::Query& query, bool useAliases, QWidget* parent)
{
    TFMainLstSearch builder(parent);
    builder.QData = &query;
    builder.UseAliases = useAliases;
    builder.exec();
    return builder.WhereClause;
}

// Replaces the builder that list windows take when they are created, so it has to run before the
// first of them is made. If the query's parent is not a widget, the cast gives null and the dialog
// opens without a parent.
void TFMainLstSearch::offerInLists()
{
    TFMainLstData::defaultAdvancedSearch() = [](db::Query& query, bool useAliases) {
        return Run(query, useAliases, qobject_cast<QWidget*>(query.parent()));
    };
}

void TFMainLstSearch::FormShow()
{
    TAMRO_ASSERT(QData, qCritical() << "search builder shown without a query"; return );
    if (QData->sqlText().trimmed().isEmpty())
        showAssistantMode();
    else
        showFilterMode();
}

// QData is opened before the labels are read from its fields, and memData before stored rows are
// appended to it. With aliases, stored conditions are not read back and no rows are restored.
void TFMainLstSearch::showFilterMode()
{
    Query = false;
    nbConditions = 0;
    memoSQL->clear();
    ensureOpen(QData);
    memData->open();
    fillDataLabels(false);
    if (!UseAliases)
        restoreConditions();
}

// Offers the user's tables first, then the views, each group sorted by name, and opens an empty
// condition table. QData stays without a statement until cbTablesChange gives it one.
void TFMainLstSearch::showAssistantMode()
{
    Query = true;
    panTables->show();
    setWindowTitle(QStringLiteral("Assistant requête"));
    BtCreer->setText(QStringLiteral("Ecrire la requête"));
    // Keeps the box silent until the end of this method, while it is cleared, filled and given its
    // prompt.
    const QSignalBlocker quiet(cbTables);
    cbTables->clear();
    for (db::Query* names : {QTemp, QView}) {
        names->close();
        if (names == QTemp)
            names->setSql(linesOf(kTableSql, 3));
        names->open();
        // Firebird can return system names padded with blanks, hence the trim before they are
        // shown and later quoted.
        for (names->first(); !names->eof(); names->next())
            cbTables->addItem(names->field(0)->asString().trimmed());
        names->close();
    }
    // The prompt is not one of the items, so it can only be shown as edit text, which requires an
    // editable box with no current item.
    cbTables->setEditable(true);
    cbTables->setCurrentIndex(-1);
    cbTables->setEditText(QStringLiteral("Tables/Vues"));
    memData->open();
}

// Without allFields, calculated fields are offered even when hidden, data fields only when
// visible, and other kinds not at all. The assistant passes true to offer the whole table. The
// pick list is set after the rebuild so that it goes to the columns then in place.
void TFMainLstSearch::fillDataLabels(bool allFields)
{
    m_dataLabels.clear();
    for (db::Field* field : QData->fields()) {
        const bool offered =
            field->kind() == db::FieldKind::Calculated || (field->kind() == db::FieldKind::Data && field->visible());
        if (allFields || offered)
            m_dataLabels << field->displayLabel();
    }
    dataGrid->Columns().RebuildColumns();
    const int donnee = gridColumnOf(kDonnee);
    if (donnee >= 0)
        dataGrid->Columns()[donnee]->PickList() = m_dataLabels;
}

// Reads the conditions stored in the list's statement back into the table. m_restoring suspends
// both checkRow and the rebuild after each post, so the rows enter unchecked and the text is
// written once at the end.
void TFMainLstSearch::restoreConditions()
{
    const QList<QStringList> rows = TFilterDefinitionBlock::read(QData->sqlText());
    if (rows.isEmpty())
        return;
    m_restoring = true;
    for (const QStringList& pieces : rows) {
        memData->append();
        const QString names[] = {kDonnee, kOperateur, kValeur};
        // A stored row may be short: with two pieces the value is left unset, and pieces beyond
        // the third are ignored.
        for (int i = 0; i < 3 && i < pieces.size(); ++i)
            memData->fieldByName(names[i])->setAsString(pieces.at(i));
        memData->post();
    }
    m_restoring = false;
    // Every stored row comes back as it was, even one the rules of the day
    // refuse; the user is told which and mends it in the table.
    try {
        EcritSQL();
    } catch (const EMainLstSearch& refused) {
        ui::messages().error(refused.message());
    }
}

// Points the caller's own query at the chosen table. The old conditions are emptied because their
// labels belong to the previous table's fields, and QData must be open again before fillDataLabels
// reads the new ones.
void TFMainLstSearch::cbTablesChange(const QString& name)
{
    if (name.trimmed().isEmpty())
        return;
    m_tableName = name.trimmed();
    QData->close();
    memData->emptyTable();
    QData->setSql(QStringList{QStringLiteral("select * "), QStringLiteral("from ") + db::quoteIdentifier(m_tableName)});
    nbConditions = 0;
    memoSQL->setText(assistantLines().join(u'\n'));
    QData->open();
    memData->open();
    fillDataLabels(true);
}

// The head of the statement in assistant mode; empty in filter mode or before a table is chosen,
// so that EcritSQL then has no select and from lines to put with the conditions.
QStringList TFMainLstSearch::assistantLines() const
{
    if (!Query || m_tableName.isEmpty())
        return {};
    return {QStringLiteral("select *"), QStringLiteral("from ") + db::quoteIdentifier(m_tableName)};
}

// The comparison is exact, including case, and when two fields share a label the first one in
// QData's order is taken. Null when nothing matches.
db::Field* TFMainLstSearch::fieldOfLabel(const QString& label) const
{
    if (!QData)
        return nullptr;
    for (db::Field* field : QData->fields())
        if (field->displayLabel() == label)
            return field;
    return nullptr;
}

std::optional<TSearchColumn> TFMainLstSearch::columnOf(const QString& label) const
{
    db::Field* field = fieldOfLabel(label);
    if (!field)
        return std::nullopt;
    return TSearchColumn{field->fieldName(), field->dataType()};
}

int TFMainLstSearch::gridColumnOf(const QString& fieldName) const
{
    TDBGGridColumns& columns = dataGrid->Columns();
    for (int i = 0; i < columns.Count(); ++i)
        if (columns[i]->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Runs before a row is stored and refuses it by throwing EMainLstSearch, first for a label that no
// field carries, then through checkCondition, which needs the column's type.
void TFMainLstSearch::checkRow()
{
    // Stored blocks come back as they were written, even one a later rule would refuse.
    if (m_restoring)
        return;
    const TSearchCondition row{memData->fieldByName(kDonnee)->asString(), memData->fieldByName(kOperateur)->asString(),
                               memData->fieldByName(kValeur)->asString()};
    const std::optional<TSearchColumn> column = columnOf(row.DONNEE);
    if (!column)
        throw EMainLstSearch(TMainLstSearchSql::unknownColumnMessage(row));
    TMainLstSearchSql::checkCondition(row, *column);
}

// Reads all rows afresh rather than patching the text, so anything typed by hand in the editor is
// replaced. The walk moves the table's cursor; the bookmark puts it back, and the controls are
// disabled meanwhile so that the grid does not follow. The bookmark is null when there is no row
// to return to.
void TFMainLstSearch::EcritSQL()
{
    QList<TSearchCondition> rows;
    const db::Bookmark place = memData->bookmark();
    memData->disableControls();
    for (memData->first(); !memData->eof(); memData->next())
        rows.append({memData->fieldByName(kDonnee)->asString(), memData->fieldByName(kOperateur)->asString(),
                     memData->fieldByName(kValeur)->asString()});
    if (!place.isNull())
        memData->gotoBookmark(place);
    memData->enableControls();
    // Emptied before the build, which may throw: a refused row then leaves no text and a count of
    // 0 instead of the result of earlier rows. The count is set only once the build has succeeded,
    // so three accepted rows give 3.
    memoSQL->clear();
    nbConditions = 0;
    const QStringList lines = TMainLstSearchSql::EcritSQL(
        rows, [this](const QString& label) { return columnOf(label); }, UseAliases || rows.isEmpty(), assistantLines());
    nbConditions = int(rows.size());
    memoSQL->setText(lines.join(u'\n'));
}

// Fills a column's pick list with the distinct values of one database field. Parameters are copied
// by name where both queries have them. A colonne of -1, as gridColumnOf returns for a missing
// column, leaves the grid unchanged.
void TFMainLstSearch::CreatePicklist(const QString& requete, const QString& champ, int colonne)
{
    QTemp->close();
    QTemp->setSql(QStringLiteral("select distinct ") + db::delimitedIdentifier(champ) + QStringLiteral(" from ")
                  + GetTable(requete));
    // The list's own parameters keep the values the list was opened with.
    for (const QString& name : QTemp->paramNames())
        if (QData && QData->hasParam(name))
            QTemp->setParam(name, QData->param(name));
    QStringList values;
    QTemp->open();
    QTemp->fetchAll();
    for (QTemp->first(); !QTemp->eof(); QTemp->next())
        values << QTemp->field(0)->asString();
    QTemp->close();
    if (colonne >= 0 && colonne < dataGrid->Columns().Count())
        dataGrid->Columns()[colonne]->PickList() = values;
}

// Prepares the pick list of the column just entered according to the row's label: operators that
// suit the field's type, or the values found in the database. The value query runs again at each
// entry into that column.
void TFMainLstSearch::dataGridColEnter()
{
    const QString label = memData->active() ? memData->fieldByName(kDonnee)->asString() : QString();
    const QList<db::Field*> fields(QData->fields().begin(), QData->fields().end());
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i)->displayLabel() == label) {
            selField = i;
            break;
        }
    if (selField < 0 || selField >= fields.size())
        return;
    db::Field* field = fields.at(selField);
    const QString column = dataGrid->SelectedField() ? dataGrid->SelectedField()->fieldName() : QString();
    // Date fields get no list of values, since the date picker covers their cell.
    if (column == kValeur && !TMainLstSearchSql::isDate(field->dataType()))
        CreatePicklist(QData->sqlText(), field->fieldName(), gridColumnOf(kValeur));
    else if (column == kOperateur)
        dataGrid->Columns()[gridColumnOf(kOperateur)]->PickList() = TMainLstSearchSql::operatorsFor(field->dataType());
}

// Posting fires the table's events, so the row is checked and the editor's text rebuilt before
// this returns; a refused row throws from here.
void TFMainLstSearch::postPendingCondition()
{
    if (memData->isEditing())
        memData->post();
}

// The pending row is posted first so that its condition is in the text being returned. If it is
// refused, the exception leaves before WhereClause is set and the dialog is not accepted.
void TFMainLstSearch::BtCreerClick()
{
    postPendingCondition();
    WhereClause = memoSQL->text();
    accept();
}

void TFMainLstSearch::BtAnnulClick()
{
    memoSQL->clear();
    WhereClause.clear();
    reject();
}

// The loaded text is not turned into rows. BtCreer returns it as it stands, but the next row
// posted or deleted replaces it.
void TFMainLstSearch::btOpenClick()
{
    sqlFiles->openInto(*memoSQL);
}

void TFMainLstSearch::btSaveClick()
{
    sqlFiles->saveFrom(*memoSQL);
}

// The pending row is posted as the user enters the editor; posted later, by BtCreer for instance,
// it would rebuild the text and wipe out what had been typed. The event itself is still passed on,
// so the editor receives the focus normally.
bool TFMainLstSearch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == memoSQL && event->type() == QEvent::FocusIn)
        postPendingCondition();
    return TRUOForm::eventFilter(watched, event);
}

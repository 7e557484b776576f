/*
 * Fills a tree widget with the expressions a report may use, each item carrying the text a drag or
 * a double click hands over. The setters and the document's signals lead to rebuild(), which
 * throws the items away and creates them again from the template, the published datasets and the
 * functions. Since that happens often, queryFields() keeps what preparing a query gave, by SQL
 * text, and testQuery() forces a fresh look. Lookups such as fieldsOf() read the items themselves,
 * so they answer with the state of the last rebuild.
 */
#include "platform/report/designer/data_tree.h"

#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/report/designer/design_document.h"
#include "platform/report/text_measure.h"
#include "platform/report/builtin_functions.h"
#include "platform/report/user_functions.h"

#include <QMimeData>

#include <map>

namespace report {

namespace {

// For this character set a text column's length counts four bytes a character, so a length of 200
// is 50 characters.
constexpr int kUtf8 = 4;
// Upper limit queryFields() puts on a field, so that a long text column does not give an object
// wider than the page can use.
constexpr int kMaximumChars = 60;

// How many characters a column shows, as the dataset's display width.
int displayChars(const db::ColumnInfo& column)
{
    if (column.isText())
        return int(column.length) / (column.charSet == kUtf8 ? 4 : 1);
    // Tested before the type codes, so a blob gets 20 characters whatever its code.
    if (column.isBlob())
        return 20;
    switch (column.sqlType) {
    case 510: return 18; // timestamp
    case 570: return 10; // date
    case 560: return 8; // time
    case 500: return 6; // smallint
    default: return 10;
    }
}

} // namespace

// The brackets belong to the values, which serve as expressions unchanged; rebuild() takes them
// off for the caption.
QStringList DataTree::systemValues()
{
    return {QStringLiteral("[DATE]"), QStringLiteral("[TIME]"), QStringLiteral("[Page#]"),
            QStringLiteral("[TotalPages#]"), QStringLiteral("[Line#]")};
}

// The document is kept by reference and read at each rebuild, so it must outlive the tree.
DataTree::DataTree(DesignDocument& document, QWidget* parent) : QTreeWidget(parent), m_document(document)
{
    setHeaderHidden(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    // A new template and a change of settings can both bring other queries or variables, so either
    // one rebuilds the tree.
    connect(&document, &DesignDocument::templateReset, this, &DataTree::rebuild);
    connect(&document, &DesignDocument::settingsChanged, this, &DataTree::rebuild);
    // Headings and datasets hold no expression, and a double click on them emits nothing.
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const QString expression = item->data(0, expressionRole).toString();
        if (!expression.isEmpty())
            emit expressionActivated(expression);
    });
    rebuild();
}

// The fields known so far were read on the previous connection; they must go before rebuild(),
// which would otherwise show them again.
void DataTree::setConnection(db::Database* database)
{
    m_database = database;
    m_preparedFields.clear();
    rebuild();
}

void DataTree::publishDataSet(const QString& name, const QStringList& fields)
{
    m_published.append({name, fields});
    rebuild();
}

// The pointer is kept and read at each rebuild, so the functions must stay alive as long as it is
// set; null leaves the application's functions out.
void DataTree::setFunctions(const UserFunctions* functions)
{
    m_functions = functions;
    rebuild();
}

// Taking the prepared fields along spares this tree from preparing the same queries again. Queries
// and variables are not copied: they come from this tree's own document.
void DataTree::copySourcesFrom(const DataTree& other)
{
    m_database = other.m_database;
    m_functions = other.m_functions;
    m_published = other.m_published;
    m_preparedFields = other.m_preparedFields;
    rebuild();
}

// Gives a query's fields from the cache, or prepares the SQL and remembers the outcome. A database
// error does not leave the method; it comes back as the result's error text.
DataTree::Fields DataTree::queryFields(const QString& sql)
{
    // Failures are remembered too, so a faulty query is not sent to the server again at each
    // rebuild; testQuery() or setConnection() clears the way for another try.
    if (const auto known = m_preparedFields.find(sql); known != m_preparedFields.end())
        return *known;
    Fields result;
    // Returned without being stored, so the query is prepared as soon as there is a connection.
    if (!m_database) {
        result.error = tr("Aucune connexion");
        return result;
    }
    try {
        db::Transaction transaction(m_database);
        // Reading is enough to prepare, and with nowait a lock held elsewhere gives an error
        // instead of blocking the window.
        transaction.setParams({QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                               QStringLiteral("nowait")});
        db::Statement statement(m_database, &transaction);
        // The statement is prepared but not executed: its column descriptions are known from then
        // on, and no parameter needs a value.
        statement.prepare(sql);
        // Average width of a digit in the default font, from ten of them measured together.
        const double charWidth = TextMeasure::textWidth(ReportFont{}, QStringLiteral("0000000000")) / 10;
        for (int index = 0; index < statement.columnCount(); ++index) {
            const db::ColumnInfo& column = statement.column(index);
            // A text column of 200 characters is held at 60, and one whose length comes out as 0
            // still gets 1.
            const int chars = qBound(1, displayChars(column), kMaximumChars);
            // The text margin is added once for each side, so that the characters fit within an
            // object of this width.
            result.fields.append({column.displayName(), chars * charWidth + 2 * TextMeasure::gapX});
        }
        // Inside the try, so that a failed commit is reported like a failed prepare.
        if (transaction.active())
            transaction.commit();
    } catch (const db::DatabaseError& error) {
        result.error = error.message();
    }
    m_preparedFields.insert(sql, result);
    return result;
}

QTreeWidgetItem* DataTree::category(const QString& caption)
{
    auto* item = new QTreeWidgetItem(this, {caption});
    QFont bold = item->font(0);
    bold.setBold(true);
    item->setFont(0, bold);
    return item;
}

// Adds a dataset with its fields as children. A query that could not be prepared still appears,
// with the reason as its tooltip.
void DataTree::addDataSet(QTreeWidgetItem* parent, const QString& name, const Fields& fields)
{
    auto* dataSet = new QTreeWidgetItem(parent, {name});
    // The role next to expressionRole and widthRole holds the name dataSetItem() searches for; a
    // new role must not reuse it.
    dataSet->setData(0, Qt::UserRole + 3, name);
    if (!fields.error.isEmpty())
        dataSet->setToolTip(0, fields.error);
    for (const Field& field : fields.fields) {
        auto* item = new QTreeWidgetItem(dataSet, {field.name});
        // Dataset QSuivi and field NUM give [QSuivi."NUM"]. Both values go into one arg() call, so
        // a percent sign in the dataset's name is not taken for the second placeholder.
        item->setData(0, expressionRole, QStringLiteral("[%1.\"%2\"]").arg(name, field.name));
        item->setData(0, widthRole, field.width);
    }
}

// Deletes the items and builds them anew, so pointers obtained from dataSetItem() or
// itemWithExpression() are invalid afterwards, and the user's selection and unfolded branches are
// lost.
void DataTree::rebuild()
{
    clear();
    QTreeWidgetItem* data = category(tr("Données"));
    // The lines joined by newlines are the cache key; testQuery() refreshes this entry only when
    // given the very same text.
    for (const ReportQueryDefinition& query : m_document.reportTemplate().queries)
        addDataSet(data, query.publishedName(), queryFields(query.sql.join(QLatin1Char('\n'))));
    for (const auto& [name, names] : m_published) {
        Fields fields;
        // A published dataset brings names without types, so its fields share one width, that of
        // twenty digits.
        const double width = TextMeasure::textWidth(ReportFont{}, QString(20, QLatin1Char('0')));
        for (const QString& field : names)
            fields.fields.append({field, width});
        addDataSet(data, name, fields);
    }
    QTreeWidgetItem* variables = category(tr("Variables"));
    // Finds the heading already made for a category; a new key starts as null, which is the sign
    // to create the heading.
    std::map<QString, QTreeWidgetItem*> variableCategories;
    for (const ReportVariable& variable : m_document.reportTemplate().variables) {
        QTreeWidgetItem* parent = variables;
        if (!variable.category.isEmpty()) {
            auto& heading = variableCategories[variable.category];
            if (!heading)
                heading = new QTreeWidgetItem(variables, {variable.category});
            parent = heading;
        }
        auto* item = new QTreeWidgetItem(parent, {variable.name});
        item->setData(0, expressionRole, QStringLiteral("[%1]").arg(variable.name));
        item->setToolTip(0, variable.expression);
    }
    QTreeWidgetItem* system = category(tr("Variables système"));
    for (const QString& value : systemValues()) {
        // "[Page#]" is shown as "Page#", while the expression keeps its brackets.
        auto* item = new QTreeWidgetItem(system, {value.mid(1, value.size() - 2)});
        item->setData(0, expressionRole, value);
    }
    QTreeWidgetItem* functions = category(tr("Fonctions"));
    // The application's functions, then the engine's own, each under its category.
    std::map<QString, QTreeWidgetItem*> functionCategories;
    // The heading is created at the first function of its category, so application and engine
    // functions of the same category end up under one heading.
    const auto addFunction = [&](const QString& categoryName, const QString& declaration, const QString& description,
                                 const QString& expression) {
        auto& heading = functionCategories[categoryName];
        if (!heading)
            heading = new QTreeWidgetItem(functions, {categoryName});
        auto* item = new QTreeWidgetItem(heading, {declaration});
        item->setToolTip(0, description);
        item->setData(0, expressionRole, expression);
    };
    if (m_functions) {
        for (const UserFunctions::Entry& entry : m_functions->entries())
            addFunction(entry.category, entry.declaration, entry.description, QStringLiteral("[%1()]").arg(entry.name));
    }
    // A constant is inserted as [NAME], a function as [NAME()], ready for its arguments.
    for (const BuiltinFunctions::Description& builtin : BuiltinFunctions::descriptions())
        addFunction(builtin.category, builtin.declaration, builtin.description,
                    builtin.constant ? QStringLiteral("[%1]").arg(builtin.name)
                                     : QStringLiteral("[%1()]").arg(builtin.name));
    // Opens the top headings alone: datasets and categories are visible, their contents stay
    // folded.
    expandToDepth(0);
}

QStringList DataTree::publishedDataSets() const
{
    QStringList names;
    for (const auto& [name, fields] : m_published)
        names << name;
    return names;
}

// Drops the remembered result first, or queryFields() would return it without asking the server.
// The new result replaces it in the cache, but the items change only at the next rebuild. On
// success error is set to empty.
QStringList DataTree::testQuery(const QString& sql, QString& error)
{
    m_preparedFields.remove(sql);
    const Fields prepared = queryFields(sql);
    error = prepared.error;
    QStringList names;
    for (const Field& field : prepared.fields)
        names << field.name;
    return names;
}

// An unknown dataset and one without fields both give an empty list.
QStringList DataTree::fieldsOf(const QString& dataSet) const
{
    QStringList result;
    if (QTreeWidgetItem* item = dataSetItem(dataSet))
        for (int index = 0; index < item->childCount(); ++index)
            result << item->child(index)->text(0);
    return result;
}

// Compares without regard to case. The name must not be empty, since items without a name under
// this role read as empty and would match. The iterator wants a non-const tree, hence the cast;
// the walk changes nothing.
QTreeWidgetItem* DataTree::dataSetItem(const QString& name) const
{
    for (QTreeWidgetItemIterator it(const_cast<DataTree*>(this)); *it; ++it)
        if ((*it)->data(0, Qt::UserRole + 3).toString().compare(name, Qt::CaseInsensitive) == 0)
            return *it;
    return nullptr;
}

// Unlike dataset names, expressions must match exactly, case included.
QTreeWidgetItem* DataTree::itemWithExpression(const QString& expression) const
{
    for (QTreeWidgetItemIterator it(const_cast<DataTree*>(this)); *it; ++it)
        if ((*it)->data(0, expressionRole).toString() == expression)
            return *it;
    return nullptr;
}

QStringList DataTree::mimeTypes() const
{
    return {mimeType(), QStringLiteral("text/plain")};
}

// The expression as our own type with its width, and as text for a memo
// editor or any other text field.
QMimeData* DataTree::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    // The first item alone is dragged. Null for a heading or a dataset makes Qt start no drag.
    if (items.isEmpty() || items.front()->data(0, expressionRole).toString().isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    const QString expression = items.front()->data(0, expressionRole).toString();
    // The width comes first, then a newline and the expression, so a reader splits at the first
    // newline. Seventeen digits bring the double back unchanged; items without a width, such as
    // variables, send 0.
    data->setData(mimeType(),
                  QStringLiteral("%1\n%2")
                      .arg(QString::number(items.front()->data(0, widthRole).toDouble(), 'g', 17))
                      .arg(expression)
                      .toUtf8());
    data->setText(expression);
    return data;
}

} // namespace report

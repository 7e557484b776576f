/*
 * A dialog that edits the report's own queries and ticks which datasets the report uses. The tree
 * on the left lists the queries and the application's datasets; the right side shows one query,
 * the one at m_shown in m_queries. Typed text stays in the widgets until keepCurrent() writes it
 * back, so whatever reads m_queries or changes the selection must call that first. Tick marks live
 * in the tree until accept(), which checks the names and then hands queries and dataset list to
 * the document in one change.
 */
#include "platform/report/designer/data_editor.h"

#include "platform/report/designer/data_tree.h"
#include "platform/report/designer/design_document.h"
#include "platform/ui/code_editor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace report {

namespace {

// A query's item holds its position in m_queries here, which is why removeQuery renumbers the
// items. The two group headings hold -2.
constexpr int kQueryIndex = Qt::UserRole + 1; // -1 for an application's dataset
const QString kDataSetsElement = QStringLiteral("Datasets");

// Finds the first dataset list among the elements the template keeps as raw XML, or null when it
// has none. The pointer leads into the template and does not survive a change to its elements.
const OpaqueElement* dataSetsElement(const ReportTemplate& reportTemplate)
{
    for (const OpaqueElement& element : reportTemplate.opaque.elements)
        if (element.element == kDataSetsElement)
            return &element;
    return nullptr;
}

// Writes the form usedDataSets() reads back, with the same name in both attributes. No names give
// an empty element, not an empty text.
QString dataSetsXml(const QStringList& names)
{
    QString xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartElement(kDataSetsElement);
    for (const QString& name : names) {
        writer.writeStartElement(QStringLiteral("item"));
        writer.writeAttribute(QStringLiteral("DataSet"), name);
        writer.writeAttribute(QStringLiteral("DataSetName"), name);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    return xml;
}

} // namespace

// The first entry is also the default, for a new parameter and for one stored without a type.
QStringList DataEditor::dataTypes()
{
    return {QStringLiteral("ftInteger"), QStringLiteral("ftString"),   QStringLiteral("ftFloat"),
            QStringLiteral("ftDate"),    QStringLiteral("ftDateTime"), QStringLiteral("ftBoolean")};
}

// Names keep the order and the spelling of the XML, and duplicates stay in, because accept()
// compares this list as a whole with the new one.
QStringList DataEditor::usedDataSets(const ReportTemplate& reportTemplate)
{
    QStringList names;
    const OpaqueElement* element = dataSetsElement(reportTemplate);
    if (!element)
        return names;
    QXmlStreamReader xml(element->xml);
    // On malformed XML the reader reports its end, so the names found up to that point are
    // returned.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("item")) {
            const auto attributes = xml.attributes();
            // DataSetName wins where both attributes exist; an item with neither gives an empty
            // name and is skipped.
            const QString name = attributes.hasAttribute(QLatin1String("DataSetName"))
                ? attributes.value(QLatin1String("DataSetName")).toString()
                : attributes.value(QLatin1String("DataSet")).toString();
            if (!name.isEmpty())
                names << name;
        }
    }
    return names;
}

// Builds the widgets, then fills the tree, and connects the selection signal only afterwards, so
// filling the tree does not run keepCurrent() on a half-built dialog.
DataEditor::DataEditor(DesignDocument& document, DataTree& sources, QWidget* parent)
    : QDialog(parent),
      m_document(document),
      m_sources(sources),
      m_queries(document.reportTemplate().queries)
{
    setObjectName(QStringLiteral("dlgData"));
    setWindowTitle(QStringLiteral("Données de l'état"));
    resize(820, 520);
    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(this);
    layout->addWidget(splitter, 1);

    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_dataSets = new QTreeWidget(left);
    m_dataSets->setObjectName(QStringLiteral("tvDataSets"));
    m_dataSets->setHeaderHidden(true);
    leftLayout->addWidget(m_dataSets);
    auto* queryButtons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("&Nouvelle requête"), left);
    add->setObjectName(QStringLiteral("btAddQuery"));
    auto* remove = new QPushButton(QStringLiteral("&Supprimer"), left);
    // showCurrent() finds this button and the three parameter buttons by object name, so a name
    // changed here must be changed there too.
    remove->setObjectName(QStringLiteral("btRemoveQuery"));
    queryButtons->addWidget(add);
    queryButtons->addWidget(remove);
    leftLayout->addLayout(queryButtons);

    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* nameForm = new QFormLayout;
    m_name = new QLineEdit(right);
    m_name->setObjectName(QStringLiteral("edQueryName"));
    nameForm->addRow(QStringLiteral("Nom :"), m_name);
    rightLayout->addLayout(nameForm);
    rightLayout->addWidget(new QLabel(QStringLiteral("SQL :"), right));
    m_sql = new ui::CodeEditor(right);
    m_sql->setObjectName(QStringLiteral("meSQL"));
    m_sql->setLanguage(ui::CodeEditor::Language::Sql);
    rightLayout->addWidget(m_sql, 2);
    rightLayout->addWidget(new QLabel(QStringLiteral("Paramètres :"), right));
    m_parameters = new QTableWidget(0, 3, right);
    m_parameters->setObjectName(QStringLiteral("sgParameters"));
    m_parameters->setHorizontalHeaderLabels(
        {QStringLiteral("Nom"), QStringLiteral("Type"), QStringLiteral("Expression")});
    m_parameters->horizontalHeader()->setStretchLastSection(true);
    m_parameters->verticalHeader()->hide();
    rightLayout->addWidget(m_parameters, 1);
    auto* parameterButtons = new QHBoxLayout;
    auto* addParameterButton = new QPushButton(QStringLiteral("Ajouter un &paramètre"), right);
    addParameterButton->setObjectName(QStringLiteral("btAddParameter"));
    auto* removeParameterButton = new QPushButton(QStringLiteral("Supprimer le p&aramètre"), right);
    removeParameterButton->setObjectName(QStringLiteral("btRemoveParameter"));
    auto* testButton = new QPushButton(QStringLiteral("&Tester"), right);
    testButton->setObjectName(QStringLiteral("btTest"));
    parameterButtons->addWidget(addParameterButton);
    parameterButtons->addWidget(removeParameterButton);
    parameterButtons->addStretch();
    parameterButtons->addWidget(testButton);
    rightLayout->addLayout(parameterButtons);
    rightLayout->addWidget(new QLabel(QStringLiteral("Champs :"), right));
    m_fields = new QListWidget(right);
    m_fields->setObjectName(QStringLiteral("lbFields"));
    rightLayout->addWidget(m_fields, 1);
    splitter->setStretchFactor(1, 2);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("lbError"));
    m_error->setStyleSheet(QStringLiteral("color: #b00020"));
    m_error->setWordWrap(true);
    layout->addWidget(m_error);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    connect(box, &QDialogButtonBox::accepted, this, &DataEditor::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);

    m_queryGroup = new QTreeWidgetItem(m_dataSets, {QStringLiteral("Requêtes de l'état")});
    // Marks a heading; currentQuery() reports it as no query, and the right side is then disabled.
    m_queryGroup->setData(0, kQueryIndex, -2);
    m_publishedGroup = new QTreeWidgetItem(m_dataSets, {QStringLiteral("Données de l'application")});
    m_publishedGroup->setData(0, kQueryIndex, -2);
    for (size_t index = 0; index < m_queries.size(); ++index) {
        auto* item = new QTreeWidgetItem(m_queryGroup, {m_queries[index].name});
        item->setData(0, kQueryIndex, int(index));
        // A query's tick comes from its own enabled flag, while an application dataset's tick
        // comes from the template's dataset list.
        item->setCheckState(0, m_queries[index].enabled ? Qt::Checked : Qt::Unchecked);
    }
    const QStringList used = usedDataSets(document.reportTemplate());
    for (const QString& name : sources.publishedDataSets()) {
        auto* item = new QTreeWidgetItem(m_publishedGroup, {name});
        item->setData(0, kQueryIndex, -1);
        // Case is ignored, so a dataset stays ticked when the template spells its name differently
        // from the application.
        item->setCheckState(0, used.contains(name, Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked);
    }
    m_dataSets->expandAll();

    connect(add, &QPushButton::clicked, this, &DataEditor::addQuery);
    connect(remove, &QPushButton::clicked, this, &DataEditor::removeQuery);
    connect(addParameterButton, &QPushButton::clicked, this, [this] {
        // With two rows the proposed name is Param3. It is only a proposal: problem() checks that
        // names are unique.
        addParameter(QStringLiteral("Param%1").arg(m_parameters->rowCount() + 1), dataTypes().front(), {});
    });
    connect(removeParameterButton, &QPushButton::clicked, this, &DataEditor::removeParameter);
    connect(testButton, &QPushButton::clicked, this, &DataEditor::test);
    // m_shown still points at the query being left when this runs, so its texts are stored before
    // showCurrent() moves on. The other order would lose them.
    connect(m_dataSets, &QTreeWidget::currentItemChanged, this, [this] {
        keepCurrent();
        showCurrent();
    });
    setCurrentQuery(m_queries.empty() ? -1 : 0);
    // Without queries the selection does not change and no signal comes, so this call is what
    // empties and disables the right side.
    showCurrent();
}

// Searches by the stored position, not by the place in the tree; null when no item carries it.
QTreeWidgetItem* DataEditor::queryItem(int index) const
{
    for (int child = 0; child < m_queryGroup->childCount(); ++child)
        if (m_queryGroup->child(child)->data(0, kQueryIndex).toInt() == index)
            return m_queryGroup->child(child);
    return nullptr;
}

// The headings' -2, an application dataset's -1 and an empty selection all come out as -1, so
// callers need to test for negative only.
int DataEditor::currentQuery() const
{
    const QTreeWidgetItem* item = m_dataSets->currentItem();
    return item ? qMax(-1, item->data(0, kQueryIndex).toInt()) : -1;
}

void DataEditor::setCurrentQuery(int index)
{
    m_dataSets->setCurrentItem(index >= 0 ? queryItem(index) : nullptr);
}

// What the right side shows goes back into the query it shows.
void DataEditor::keepCurrent()
{
    // While m_shown is -1 nothing is written; this covers application datasets, headings and the
    // moments when the widgets do not match a query.
    if (m_shown < 0 || m_shown >= int(m_queries.size()))
        return;
    ReportQueryDefinition& query = m_queries[size_t(m_shown)];
    query.name = m_name->text().trimmed();
    if (query.sql != m_sql->textLines())
        query.sql = m_sql->textLines();
    // Trailing empty lines are dropped: "select 1", "", "" is stored as one line. Lines of spaces
    // and empty lines inside the text stay.
    while (!query.sql.isEmpty() && query.sql.back().isEmpty())
        query.sql.removeLast();
    // The list is rebuilt from the table, so row order becomes parameter order. Every row needs
    // its name and expression items, which addParameter() creates.
    query.parameters.clear();
    for (int row = 0; row < m_parameters->rowCount(); ++row) {
        const auto* type = qobject_cast<QComboBox*>(m_parameters->cellWidget(row, 1));
        query.parameters.push_back({m_parameters->item(row, 0)->text().trimmed(),
                                    type ? type->currentText() : QString(), m_parameters->item(row, 2)->text()});
    }
    // The tree shows the name as last stored, so a renamed query changes its caption here and not
    // while typing.
    if (QTreeWidgetItem* item = queryItem(m_shown))
        item->setText(0, query.name);
}

void DataEditor::showCurrent()
{
    m_shown = currentQuery();
    const bool shown = m_shown >= 0;
    m_name->setEnabled(shown);
    m_sql->setEnabled(shown);
    m_parameters->setEnabled(shown);
    for (const char* name : {"btRemoveQuery", "btAddParameter", "btRemoveParameter", "btTest"})
        findChild<QPushButton*>(QLatin1String(name))->setEnabled(shown);
    m_parameters->setRowCount(0);
    // The field list belongs to the last test of the query shown before, so it is cleared with
    // every switch.
    m_fields->clear();
    if (!shown) {
        m_name->clear();
        m_sql->loadText({});
        return;
    }
    const ReportQueryDefinition& query = m_queries[size_t(m_shown)];
    m_name->setText(query.name);
    m_sql->loadText(query.sql.join(QLatin1Char('\n')));
    const int showing = m_shown;
    m_shown = -1; // adding the rows must not write them back half made
    for (const ReportQueryParameter& parameter : query.parameters)
        addParameter(parameter.name, parameter.dataType, parameter.expression);
    m_shown = showing;
}

void DataEditor::addQuery()
{
    // Stores a name that has been typed but not yet written back, so the search for a free name
    // below takes it into account.
    keepCurrent();
    QSet<QString> names;
    for (const ReportQueryDefinition& query : m_queries)
        names.insert(query.name.toUpper());
    QString name;
    // Takes the first free number, ignoring case as problem() does: with Query1 and QUERY2 present
    // the new query is Query3.
    for (int number = 1; name.isEmpty() || names.contains(name.toUpper()); ++number)
        name = QStringLiteral("Query%1").arg(number);
    ReportQueryDefinition query;
    query.name = name;
    m_queries.push_back(query);
    auto* item = new QTreeWidgetItem(m_queryGroup, {name});
    // Query and position must be in place before the item becomes current, since the selection
    // handler reads both at once.
    item->setData(0, kQueryIndex, int(m_queries.size()) - 1);
    item->setCheckState(0, Qt::Checked);
    m_dataSets->setCurrentItem(item);
}

void DataEditor::removeQuery()
{
    const int index = currentQuery();
    if (index < 0)
        return;
    // Deleting the current item moves the selection and calls keepCurrent(). With m_shown at -1 it
    // does not write the removed query's texts into the query that has taken its position.
    m_shown = -1;
    m_queries.erase(m_queries.begin() + index);
    delete queryItem(index);
    // Later queries have moved down by one in m_queries, and their items follow: after removing
    // position 1 of three, the item with 2 gets 1 and the item with 0 stays.
    for (int child = 0; child < m_queryGroup->childCount(); ++child) {
        QTreeWidgetItem* item = m_queryGroup->child(child);
        if (const int at = item->data(0, kQueryIndex).toInt(); at > index)
            item->setData(0, kQueryIndex, at - 1);
    }
    showCurrent();
}

// Changes the table alone; the query receives the row at the next keepCurrent().
void DataEditor::addParameter(const QString& name, const QString& dataType, const QString& expression)
{
    const int row = m_parameters->rowCount();
    m_parameters->insertRow(row);
    m_parameters->setItem(row, 0, new QTableWidgetItem(name));
    auto* type = new QComboBox(m_parameters);
    type->addItems(dataTypes());
    if (!dataType.isEmpty() && type->findText(dataType) < 0)
        type->addItem(dataType); // a type of another engine, kept as read
    // A parameter stored without a type shows ftInteger, and since keepCurrent() reads the box, it
    // is stored with that type from then on.
    type->setCurrentText(dataType.isEmpty() ? dataTypes().front() : dataType);
    m_parameters->setCellWidget(row, 1, type);
    m_parameters->setItem(row, 2, new QTableWidgetItem(expression));
}

void DataEditor::removeParameter()
{
    // The current row is -1 when no cell is selected, and nothing is removed then.
    if (const int row = m_parameters->currentRow(); row >= 0)
        m_parameters->removeRow(row);
}

void DataEditor::test()
{
    // Makes the test run the SQL as it stands on the screen.
    keepCurrent();
    m_fields->clear();
    m_error->clear();
    if (m_shown < 0)
        return;
    QString failure;
    // Only the SQL text is passed on, not the parameters of the table. The failure text is shown
    // as it comes back, and an empty one leaves the error line blank.
    const QStringList names = m_sources.testQuery(m_queries[size_t(m_shown)].sql.join(QLatin1Char('\n')), failure);
    m_fields->addItems(names);
    m_error->setText(failure);
}

// Returns the message for the first problem found, or an empty text. Queries that are not ticked
// are checked too, since accept() stores them as well.
QString DataEditor::problem()
{
    keepCurrent();
    // "Ventes_2" passes; "2Ventes", "Mes ventes" and an empty name do not.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    QSet<QString> names;
    for (const ReportQueryDefinition& query : m_queries) {
        if (!plainName.match(query.name).hasMatch())
            return QStringLiteral("Le nom de requête \"%1\" n'est pas valide (lettres, chiffres et \"_\").")
                .arg(query.name);
        // Names are compared in upper case, so "Ventes" and "VENTES" count as declared twice.
        if (names.contains(query.name.toUpper()))
            return QStringLiteral("La requête \"%1\" est déclarée deux fois.").arg(query.name);
        names.insert(query.name.toUpper());
        // The set starts anew for each query: two queries may use the same parameter name, one
        // query may not use it twice.
        QSet<QString> parameters;
        for (const ReportQueryParameter& parameter : query.parameters) {
            if (!plainName.match(parameter.name).hasMatch())
                return QStringLiteral("Le paramètre \"%1\" de la requête \"%2\" n'a pas un nom valide.")
                    .arg(parameter.name, query.name);
            if (parameters.contains(parameter.name.toUpper()))
                return QStringLiteral("Le paramètre \"%1\" de la requête \"%2\" est déclaré deux fois.")
                    .arg(parameter.name, query.name);
            parameters.insert(parameter.name.toUpper());
        }
    }
    return {};
}

void DataEditor::accept()
{
    // Besides checking, problem() stores the query on screen, so m_queries is complete for the
    // steps below. Any message keeps the dialog open.
    m_error->setText(problem());
    if (!m_error->text().isEmpty())
        return;
    QStringList used;
    // Copies the ticks into the queries and collects the dataset list in tree order, queries first
    // and then the application's datasets.
    for (int child = 0; child < m_queryGroup->childCount(); ++child) {
        QTreeWidgetItem* item = m_queryGroup->child(child);
        const bool ticked = item->checkState(0) == Qt::Checked;
        ReportQueryDefinition& query = m_queries[size_t(item->data(0, kQueryIndex).toInt())];
        query.enabled = ticked;
        if (ticked)
            used << query.publishedName();
    }
    for (int child = 0; child < m_publishedGroup->childCount(); ++child)
        if (m_publishedGroup->child(child)->checkState(0) == Qt::Checked)
            used << m_publishedGroup->child(child)->text(0);
    const std::vector<ReportQueryDefinition> queries = m_queries;
    m_document.changeReport(
        [&](ReportTemplate& reportTemplate) {
            // Read before the element is touched, as it decides whether the XML has to be
            // rewritten.
            const QStringList before = usedDataSets(reportTemplate);
            reportTemplate.queries = queries;
            auto& elements = reportTemplate.opaque.elements;
            const auto old = std::find_if(elements.begin(), elements.end(), [](const OpaqueElement& element) {
                return element.element == kDataSetsElement;
            });
            // The order counts too: "A", "B" against "B", "A" is a difference and the list is
            // written anew. The queries are already replaced at this point, whatever the list.
            if (before == used)
                return; // the list as read stays as it was written
            // An existing element keeps its place and gets new content, even an empty list when
            // nothing is ticked; a missing one is added only when there is a name to store.
            if (old != elements.end()) {
                old->xml = dataSetsXml(used);
            } else if (!used.isEmpty()) {
                OpaqueElement element;
                element.element = kDataSetsElement;
                element.xml = dataSetsXml(used);
                elements.insert(elements.begin(), element);
            }
        },
        QStringLiteral("Modifier les données"));
    QDialog::accept();
}

} // namespace report

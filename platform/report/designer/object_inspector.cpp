/*
 * Shows the properties of the current targets in a two-column tree and writes edits back to the
 * document. refresh picks the targets, selected objects before the chosen band and the band before
 * the page, and addRows builds or refills the rows from the matching descriptions. Edits go the
 * other way: onItemChanged sends a check box to setValue and typed text through setText, which
 * converts it by the kind of editor. m_filling keeps the two directions apart, so that filling the
 * rows is not taken for typing.
 */
#include "platform/report/designer/object_inspector.h"

#include "platform/report/designer/design_document.h"
#include "platform/report/designer/inspector_delegate.h"

#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace report {

namespace {

// The result points into the given vector and is valid only while that vector lives unchanged;
// nullptr means an unknown name.
template <typename Target>
const PropertyDescription<Target>* describe(const std::vector<PropertyDescription<Target>>& descriptions,
                                            const QString& name)
{
    for (const auto& description : descriptions)
        if (description.name == name)
            return &description;
    return nullptr;
}

// A description without an appliesTo test fits every target. An empty list gives false, so no row
// is made for it.
template <typename Target>
bool appliesToAll(const PropertyDescription<Target>& description, const std::vector<const Target*>& targets)
{
    if (targets.empty())
        return false;
    for (const Target* target : targets)
        if (description.appliesTo && !description.appliesTo(*target))
            return false;
    return true;
}

// nullopt where the targets differ.
template <typename Target>
std::optional<QVariant> common(const PropertyDescription<Target>& description,
                               const std::vector<const Target*>& targets)
{
    // The list must not be empty, as its front is the value the others are compared with. Widths
    // of 40, 40 and 50 share nothing; three of 40 share 40.
    const QVariant first = description.read(*targets.front());
    for (const Target* target : targets)
        if (description.read(*target) != first)
            return std::nullopt;
    return first;
}

} // namespace

ObjectInspector::ObjectInspector(DesignDocument& document, QWidget* parent)
    : QWidget(parent),
      m_document(document),
      m_tree(new QTreeView(this)),
      m_model(new QStandardItemModel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    m_model->setHorizontalHeaderLabels({tr("Propriété"), tr("Valeur")});
    m_tree->setModel(m_model);
    // The view does not take ownership of a delegate, so the tree is given as its parent. Column 0
    // holds only captions and keeps the default delegate.
    m_tree->setItemDelegateForColumn(1, new InspectorDelegate(*this, m_tree));
    m_tree->setAlternatingRowColors(true);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    connect(m_model, &QStandardItemModel::itemChanged, this, &ObjectInspector::onItemChanged);
    connect(&m_document, &DesignDocument::selectionChanged, this, [this] {
        // Selecting an object forgets the band; otherwise the old band would come back once the
        // selection is emptied, where now the page does.
        if (!m_document.selection().isEmpty())
            m_band = -1;
        refresh();
    });
    connect(&m_document, &DesignDocument::pageChanged, this, &ObjectInspector::refresh);
    connect(&m_document, &DesignDocument::templateReset, this, [this] {
        // The indices belong to the template that was replaced, so they are reset before refresh
        // uses them.
        m_band = -1;
        m_page = 0;
        refresh();
    });
    refresh();
}

void ObjectInspector::setLocale(const QLocale& locale)
{
    m_locale = locale;
    refresh();
}

void ObjectInspector::showBand(int page, int band)
{
    // The band becomes visible only while no object is selected, since refresh prefers objects.
    m_bandPage = page;
    m_band = band;
    refresh();
}

void ObjectInspector::showPage(int page)
{
    m_page = page;
    // The band has to be cleared as well, because refresh looks at it before the page.
    m_band = -1;
    refresh();
}

QString ObjectInspector::lengthText(double units) const
{
    // The rounding is for display only: 2.504 cm reads as 2.50 while the document keeps its own
    // value.
    return m_locale.toString(units / DesignDocument::unitsPerCentimetre, 'f', 2);
}

std::optional<double> ObjectInspector::parseLength(const QString& text) const
{
    bool ok = false;
    // With a comma as the locale's decimal separator, "2,50" gives 2.5 times unitsPerCentimetre.
    // Text that is no number gives nullopt, which setText turns into a refusal.
    const double centimetres = m_locale.toDouble(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return centimetres * DesignDocument::unitsPerCentimetre;
}

QString ObjectInspector::display(PropertyEditor editor, const QStringList& choices,
                                 const std::optional<QVariant>& value) const
{
    // Differing targets and an invalid value both end up as empty text.
    if (!value || !value->isValid())
        return {};
    switch (editor) {
    case PropertyEditor::Length: return lengthText(value->toDouble());
    // The state is shown by the check box, which addRows sets apart from the text.
    case PropertyEditor::Boolean: return {};
    case PropertyEditor::Enumeration: {
        // With three choices only 0 to 2 have a text; another index shows as empty instead of
        // reading past the list.
        const int index = value->toInt();
        return index >= 0 && index < choices.size() ? choices[index] : QString();
    }
    case PropertyEditor::Font: {
        const QFont font = value->value<QFont>();
        QString text = QStringLiteral("%1, %2").arg(font.family(), m_locale.toString(font.pointSizeF()));
        if (font.bold())
            text += tr(", gras");
        if (font.italic())
            text += tr(", italique");
        return text;
    }
    case PropertyEditor::Color: {
        const QColor color = value->value<QColor>();
        return color.isValid() ? color.name() : tr("Aucune");
    }
    default: return value->toString();
    }
}

template <typename Target>
void ObjectInspector::addRows(const std::vector<PropertyDescription<Target>>& descriptions,
                              const std::vector<const Target*>& targets)
{
    // A row must fit every target. The name is left out for several objects, since setValue
    // renames only one at a time.
    QStringList names;
    for (const auto& description : descriptions)
        if (appliesToAll(description, targets) && !(description.editor == PropertyEditor::Name && targets.size() > 1))
            names << description.name;
    // Setting texts and check states emits itemChanged. While the flag is up onItemChanged ignores
    // it; without it the displayed values would be written back to the document. It must be
    // lowered again before returning.
    m_filling = true;
    // The same names mean the same rows, so only the values are refilled, and the current cell and
    // the collapsed headings survive.
    if (names != m_shown) {
        m_model->removeRows(0, m_model->rowCount());
        for (const QString& category : PropertyDescriptions::categories()) {
            QStandardItem* heading = nullptr;
            for (const auto& description : descriptions) {
                if (description.category != category || !names.contains(description.name))
                    continue;
                // The heading is created with its first property, so a category without rows does
                // not appear.
                if (!heading) {
                    heading = new QStandardItem(category);
                    heading->setEditable(false);
                    QFont bold = heading->font();
                    bold.setBold(true);
                    heading->setFont(bold);
                    auto* blank = new QStandardItem;
                    blank->setEditable(false);
                    m_model->appendRow({heading, blank});
                }
                auto* caption = new QStandardItem(description.name);
                caption->setEditable(false);
                auto* value = new QStandardItem;
                // This name ties the cell to its description, both for the filling below and for
                // onItemChanged. Headings and captions do not carry it.
                value->setData(description.name, propertyRole);
                value->setData(int(description.editor), editorRole);
                const bool readOnly = !description.write || description.editor == PropertyEditor::ReadOnly;
                // A Boolean is switched by its check box and gets no text editor; a read-only one
                // gets neither.
                value->setEditable(!readOnly && description.editor != PropertyEditor::Boolean);
                if (description.editor == PropertyEditor::Boolean && !readOnly)
                    value->setCheckable(true);
                heading->appendRow({caption, value});
            }
        }
        m_shown = names;
        m_tree->expandAll();
    }
    for (int c = 0; c < m_model->rowCount(); ++c) {
        QStandardItem* heading = m_model->item(c);
        for (int r = 0; r < heading->rowCount(); ++r) {
            QStandardItem* value = heading->child(r, 1);
            // The rows' names were collected from these same descriptions, so describe finds each
            // of them.
            const auto* description = describe(descriptions, value->data(propertyRole).toString());
            const auto shared = common(*description, targets);
            value->setText(display(description->editor, description->choices, shared));
            // Targets that differ leave the box partially checked, as a Boolean has no text that
            // could stay empty.
            if (description->editor == PropertyEditor::Boolean)
                value->setCheckState(!shared ? Qt::PartiallyChecked : shared->toBool() ? Qt::Checked : Qt::Unchecked);
        }
    }
    m_filling = false;
}

void ObjectInspector::refresh()
{
    const ReportTemplate& reportTemplate = m_document.reportTemplate();
    const QStringList selection = m_document.selection();
    std::vector<const ReportObject*> objects;
    // Names without a known object are passed over; if none remains, the band or the page is
    // shown.
    for (const QString& name : selection)
        if (const ReportObject* object = m_document.object(name))
            objects.push_back(object);
    if (!objects.empty()) {
        // Both indices are checked against the present template, as a page or band may have been
        // removed since it was chosen.
        addRows(PropertyDescriptions::objects(), objects);
    } else if (m_band >= 0 && m_bandPage < int(reportTemplate.pages.size())
               && m_band < int(reportTemplate.pages[size_t(m_bandPage)].bands.size())) {
        addRows(PropertyDescriptions::bands(),
                std::vector<const ReportBand*>{&reportTemplate.pages[size_t(m_bandPage)].bands[size_t(m_band)]});
    } else if (m_page < int(reportTemplate.pages.size())) {
        addRows(PropertyDescriptions::pages(), std::vector<const ReportPage*>{&reportTemplate.pages[size_t(m_page)]});
    }
}

QStringList ObjectInspector::propertyNames() const
{
    return m_shown;
}

// Looks at objects, band and page in the same order as refresh. Only objects can differ, so the
// single band or page is read directly.
std::optional<QVariant> ObjectInspector::sharedValue(const QString& property) const
{
    const ReportTemplate& reportTemplate = m_document.reportTemplate();
    std::vector<const ReportObject*> objects;
    for (const QString& name : m_document.selection())
        if (const ReportObject* object = m_document.object(name))
            objects.push_back(object);
    if (!objects.empty()) {
        const auto* description = describe(PropertyDescriptions::objects(), property);
        return description ? common(*description, objects) : std::nullopt;
    }
    if (m_band >= 0) {
        const auto* description = describe(PropertyDescriptions::bands(), property);
        const ReportBand& band = reportTemplate.pages.at(size_t(m_bandPage)).bands.at(size_t(m_band));
        return description ? std::optional<QVariant>(description->read(band)) : std::nullopt;
    }
    const auto* description = describe(PropertyDescriptions::pages(), property);
    return description ? std::optional<QVariant>(description->read(reportTemplate.pages.at(size_t(m_page))))
                       : std::nullopt;
}

std::optional<PropertyEditor> ObjectInspector::editorOf(const QString& property) const
{
    if (!selectedObjects().isEmpty())
        if (const auto* description = describe(PropertyDescriptions::objects(), property))
            return description->editor;
    if (m_band >= 0)
        if (const auto* description = describe(PropertyDescriptions::bands(), property))
            return description->editor;
    if (const auto* description = describe(PropertyDescriptions::pages(), property))
        return description->editor;
    return std::nullopt;
}

QStringList ObjectInspector::choicesOf(const QString& property) const
{
    if (editorOf(property) == PropertyEditor::Enumeration)
        if (const auto* description = describe(PropertyDescriptions::objects(), property))
            return description->choices;
    if (property == QLatin1String("DataField") && m_fields) {
        // The fields depend on the dataset, so objects with different datasets get an empty list.
        const std::optional<QVariant> dataSet = sharedValue(QStringLiteral("DataSet"));
        return dataSet ? m_fields(dataSet->toString()) : QStringList();
    }
    if (property == QLatin1String("DataSet")) {
        QStringList dataSets;
        for (const ReportQueryDefinition& query : m_document.reportTemplate().queries)
            dataSets << query.publishedName();
        return dataSets;
    }
    return {};
}

QString ObjectInspector::valueText(const QString& property) const
{
    const auto editor = editorOf(property);
    // A property without a row at present gives empty text, even if editorOf knows it.
    if (!editor || !m_shown.contains(property))
        return {};
    QStringList choices;
    if (const auto* description = describe(PropertyDescriptions::objects(), property))
        choices = description->choices;
    return display(*editor, choices, sharedValue(property));
}

// True means refused. A mere change of case, "Memo1" to "memo1", passes although the name is in
// use. A blank name is refused silently, a taken one with a message to the handler.
bool ObjectInspector::refuseName(const QString& current, const QString& wanted)
{
    if (wanted.compare(current, Qt::CaseInsensitive) == 0 || !m_document.isNameUsed(wanted))
        return wanted.trimmed().isEmpty();
    if (m_errorHandler)
        m_errorHandler(nameInUseMessage());
    return true;
}

// The selected objects of known kinds: an element kept as XML has no properties here.
QStringList ObjectInspector::selectedObjects() const
{
    QStringList names;
    for (const QString& name : m_document.selection())
        if (m_document.object(name))
            names << name;
    return names;
}

bool ObjectInspector::setValue(const QString& property, const QVariant& value)
{
    const QStringList selection = selectedObjects();
    if (!selection.isEmpty()) {
        // The first description wins the decision: a property that is unknown or has no write
        // function is refused before the document is touched.
        const auto* description = describe(PropertyDescriptions::objects(), property);
        if (!description || !description->write)
            return false;
        if (description->editor == PropertyEditor::Name) {
            if (selection.size() != 1 || refuseName(selection.front(), value.toString()))
                return false;
            m_document.changeObjects(
                selection, [&](ReportObject& object) { description->write(object, value); }, tr("Renommer"));
            // The selection is a list of names, so it takes the new one after the renaming; set
            // earlier, it would name no object yet.
            m_document.setSelection({value.toString()});
            return true;
        }
        m_document.changeObjects(
            selection, [&](ReportObject& object) { description->write(object, value); },
            tr("Modifier %1").arg(property));
        return true;
    }
    if (m_band >= 0) {
        const auto* description = describe(PropertyDescriptions::bands(), property);
        if (!description || !description->write)
            return false;
        const ReportBand& band = m_document.reportTemplate().pages.at(size_t(m_bandPage)).bands.at(size_t(m_band));
        if (description->editor == PropertyEditor::Name && refuseName(band.name, value.toString()))
            return false;
        if (property == QLatin1String("Height")) // the bands below follow
            m_document.setBandHeight(m_bandPage, m_band, value.toDouble());
        else
            m_document.changeBand(
                m_bandPage, m_band, [&](ReportBand& changed) { description->write(changed, value); },
                tr("Modifier %1").arg(property));
        return true;
    }
    return false; // the page's lines are read-only here
}

bool ObjectInspector::setText(const QString& property, const QString& text)
{
    const auto editor = editorOf(property);
    if (!editor)
        return false;
    switch (*editor) {
    case PropertyEditor::Length: {
        // A length that cannot be parsed stops here and never reaches setValue.
        const auto units = parseLength(text);
        return units && setValue(property, *units);
    }
    case PropertyEditor::Enumeration: {
        // An enumeration is stored as its position in the choices: of A, B and C, the text B sets
        // 1. Unknown text gives -1 and is refused.
        const int index = choicesOf(property).indexOf(text);
        return index >= 0 && setValue(property, index);
    }
    case PropertyEditor::Boolean: return setValue(property, text == QLatin1String("1") || text == tr("Oui"));
    // "Aucune", as display writes an invalid colour, is no colour name and so gives an invalid
    // colour again.
    case PropertyEditor::Color: return setValue(property, QColor(text));
    case PropertyEditor::ReadOnly:
    case PropertyEditor::Font: return false;
    default: return setValue(property, text);
    }
}

void ObjectInspector::onItemChanged(QStandardItem* item)
{
    if (m_filling)
        return;
    const QString property = item->data(propertyRole).toString();
    if (property.isEmpty())
        return;
    // The item must not be used after the value is applied: a refresh on the way may rebuild the
    // rows and delete it.
    bool applied = false;
    if (item->isCheckable())
        applied = setValue(property, item->checkState() == Qt::Checked);
    else
        applied = setText(property, item->text());
    if (!applied)
        refresh(); // the old value comes back
}

} // namespace report

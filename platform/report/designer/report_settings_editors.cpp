/*
 * Edits a report's options and its variables in two dialogs. Each constructor fills its widgets
 * from the document's template, and until the dialog is accepted the changes live in those widgets
 * alone. accept() gathers them and hands the document a single changeReport call. The variables
 * dialog first checks its tree and stays open on a problem; it also remembers the names the items
 * were loaded under, so that attributes kept from the file survive a rename. Both hold the
 * document by reference, so it must outlive them.
 */
#include "platform/report/designer/report_settings_editors.h"

#include "platform/report/designer/design_document.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace report {

namespace {

// Items of the tree: a category has no expression column of its own.
constexpr int kIsCategory = Qt::UserRole + 1;
// The name a variable was read under, so that its kept attributes follow it.
constexpr int kOriginalName = Qt::UserRole + 2;

// Builds the button row both dialogs share, owned by the dialog. accept is virtual, so connecting
// to QDialog::accept still runs each dialog's own override when OK is pressed.
QDialogButtonBox* okCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// A description is kept with Windows line ends, as the format writes them.
QString withWindowsLineEnds(const QString& text)
{
    // Existing pairs are reduced to a single line feed first; otherwise "a\r\nb" would end up as
    // "a\r\r\nb". Mixed text such as "a\r\nb\nc" comes out as "a\r\nb\r\nc".
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return lines;
}

} // namespace

// Lays out the widgets first and fills them last. The title and description have no fields of
// their own in the template: they are read from its opaque attributes, under the names the two
// static functions return.
ReportOptionsDialog::ReportOptionsDialog(DesignDocument& document, QWidget* parent)
    : QDialog(parent),
      m_document(document)
{
    setObjectName(QStringLiteral("dlgReportOptions"));
    setWindowTitle(QStringLiteral("Options de l'état"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("edTitle"));
    form->addRow(QStringLiteral("Titre :"), m_title);
    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("meDescription"));
    form->addRow(QStringLiteral("Description :"), m_description);
    layout->addLayout(form);
    m_doublePass = new QCheckBox(QStringLiteral("Deux passes"), this);
    m_doublePass->setObjectName(QStringLiteral("cbDoublePass"));
    layout->addWidget(m_doublePass);
    layout->addWidget(okCancel(this));

    const ReportTemplate& reportTemplate = document.reportTemplate();
    m_doublePass->setChecked(reportTemplate.doublePass);
    m_title->setText(reportTemplate.opaque.attribute(titleAttribute()));
    // Works on a copy with plain line feeds for the text widget; accept() restores the Windows
    // line ends.
    QString description = reportTemplate.opaque.attribute(descriptionAttribute());
    description.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_description->setPlainText(description);
}

// The widgets are read before the change is made, so the closure only stores finished values. It
// captures these locals by reference and is valid only while this call lasts.
void ReportOptionsDialog::accept()
{
    const bool doublePass = m_doublePass->isChecked();
    const QString title = m_title->text();
    const QString description = withWindowsLineEnds(m_description->toPlainText());
    m_document.changeReport(
        [&](ReportTemplate& reportTemplate) {
            reportTemplate.doublePass = doublePass;
            reportTemplate.opaque.setAttribute(titleAttribute(), title);
            reportTemplate.opaque.setAttribute(descriptionAttribute(), description);
        },
        QStringLiteral("Options de l'état"));
    // Closes the dialog with the Accepted result. It comes last, once the document holds the new
    // values.
    QDialog::accept();
}

// Creates the tree and its buttons, connects them, then loads the template. Loading goes through
// addCategory() and addVariable(), as the buttons do; since addVariable() files under the current
// item, the current item is set before each call and cleared at the end.
VariablesEditor::VariablesEditor(DesignDocument& document, QWidget* parent) : QDialog(parent), m_document(document)
{
    setObjectName(QStringLiteral("dlgVariables"));
    setWindowTitle(QStringLiteral("Variables"));
    resize(520, 380);
    auto* layout = new QVBoxLayout(this);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tvVariables"));
    m_tree->setHeaderLabels({QStringLiteral("Nom"), QStringLiteral("Expression")});
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::SelectedClicked);
    layout->addWidget(m_tree);

    auto* row = new QHBoxLayout;
    auto* newCategory = new QPushButton(QStringLiteral("Nouvelle &catégorie"), this);
    newCategory->setObjectName(QStringLiteral("btNewCategory"));
    auto* newVariable = new QPushButton(QStringLiteral("Nouvelle &variable"), this);
    newVariable->setObjectName(QStringLiteral("btNewVariable"));
    m_remove = new QPushButton(QStringLiteral("&Supprimer"), this);
    m_remove->setObjectName(QStringLiteral("btRemove"));
    row->addWidget(newCategory);
    row->addWidget(newVariable);
    row->addWidget(m_remove);
    row->addStretch();
    layout->addLayout(row);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("lbError"));
    m_error->setStyleSheet(QStringLiteral("color: #b00020"));
    layout->addWidget(m_error);
    layout->addWidget(okCancel(this));

    // The new heading goes straight into editing, so that its placeholder name can be typed over.
    connect(newCategory, &QPushButton::clicked, this, [this] {
        QTreeWidgetItem* item = addCategory(QStringLiteral("Catégorie"));
        m_tree->setCurrentItem(item);
        m_tree->editItem(item, 0);
    });
    // A variable added here has no original name, so accept() gives it no kept attributes. Two
    // left with the placeholder name "Variable" are refused by problem() as declared twice.
    connect(newVariable, &QPushButton::clicked, this, [this] {
        QTreeWidgetItem* item = addVariable(QStringLiteral("Variable"), {});
        m_tree->setCurrentItem(item);
        m_tree->editItem(item, 0);
    });
    connect(m_remove, &QPushButton::clicked, this, &VariablesEditor::removeCurrent);
    // Keeps the button usable only while there is an item to remove.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { m_remove->setEnabled(current != nullptr); });

    // Holds the heading that the variable being loaded belongs to, null for one outside any
    // category.
    QTreeWidgetItem* category = nullptr;
    QSet<QString> shown;
    for (const ReportVariable& variable : document.reportTemplate().variables) {
        // A new heading starts whenever the category differs from the previous variable's.
        // Variables filed under A, A, B thus give two headings, while A, B, A gives three, the
        // last repeating A; accept() joins such repeats again in the list of categories.
        if (!variable.category.isEmpty() && (!category || category->text(0) != variable.category)) {
            category = addCategory(variable.category);
            shown.insert(variable.category);
        }
        if (variable.category.isEmpty())
            category = nullptr;
        // Steers addVariable(): it files the item under this heading, or at the top level when
        // category is null.
        m_tree->setCurrentItem(category);
        QTreeWidgetItem* item = addVariable(variable.name, variable.expression);
        // Set on loaded variables only; it is what lets accept() find the old entry after a
        // rename.
        item->setData(0, kOriginalName, variable.name);
    }
    // Headings no variable is filed under are listed too, so that they stay.
    for (const ReportVariableCategory& kept : document.reportTemplate().variableCategories)
        if (!kept.name.isEmpty() && !shown.contains(kept.name)) {
            // Names are recorded as they are added, so a heading that occurs twice in the list is
            // shown once.
            addCategory(kept.name);
            shown.insert(kept.name);
        }
    m_tree->expandAll();
    m_tree->setCurrentItem(nullptr);
    // Needed besides the signal: with no variables loaded the current item was null all along, so
    // currentItemChanged did not fire and the button would still be enabled.
    m_remove->setEnabled(false);
}

// Adds a top-level item, owned by the tree. The kIsCategory mark is what tells it from a variable
// outside any category, which is a top-level item too.
QTreeWidgetItem* VariablesEditor::addCategory(const QString& name)
{
    auto* item = new QTreeWidgetItem(m_tree, {name});
    item->setData(0, kIsCategory, true);
    item->setData(0, kOriginalName, name);
    // Tree items are not editable by default, and without this flag the name could not be changed
    // in place.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    QFont bold = item->font(0);
    bold.setBold(true);
    item->setFont(0, bold);
    return item;
}

QTreeWidgetItem* VariablesEditor::currentCategory() const
{
    QTreeWidgetItem* current = m_tree->currentItem();
    if (!current)
        return nullptr;
    if (current->data(0, kIsCategory).toBool())
        return current;
    // Null for a variable at the top level, which callers treat like having no current item.
    return current->parent();
}

// Where the item lands depends on the tree's current item at the time of the call, so a caller
// wanting a given category must make it current first.
QTreeWidgetItem* VariablesEditor::addVariable(const QString& name, const QString& expression)
{
    QTreeWidgetItem* category = currentCategory();
    auto* item =
        category ? new QTreeWidgetItem(category, {name, expression}) : new QTreeWidgetItem(m_tree, {name, expression});
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    // An item under a collapsed heading would be out of sight, and new ones are edited at once.
    if (category)
        category->setExpanded(true);
    return item;
}

void VariablesEditor::removeCurrent()
{
    // Deleting an item takes it out of the tree together with its children, so removing a category
    // also removes its variables. With no current item this deletes null, which does nothing.
    delete m_tree->currentItem();
}

// Walks all items in tree order and returns the first problem met. Names are trimmed as accept()
// trims them. Variable names must be unique across all categories whatever their case, so "Total"
// and "TOTAL" clash; headings may repeat.
QString VariablesEditor::problem() const
{
    QSet<QString> names;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        const QTreeWidgetItem* item = *it;
        const QString name = item->text(0).trimmed();
        const bool isCategory = item->data(0, kIsCategory).toBool();
        if (name.isEmpty())
            return isCategory ? QStringLiteral("Une catégorie n'a pas de nom.")
                              : QStringLiteral("Une variable n'a pas de nom.");
        if (isCategory)
            continue;
        if (names.contains(name.toUpper()))
            return QStringLiteral("La variable \"%1\" est déclarée deux fois.").arg(name);
        names.insert(name.toUpper());
    }
    return {};
}

// With a problem, the message is shown and the method returns without calling the base class,
// which keeps the dialog open. Otherwise both lists are rebuilt from the tree and replace the
// template's.
void VariablesEditor::accept()
{
    m_error->setText(problem());
    if (!m_error->text().isEmpty())
        return;
    // A reference into the document, not a copy: all look-ups in it must be done before
    // changeReport() replaces the list.
    const std::vector<ReportVariable>& before = m_document.reportTemplate().variables;
    std::vector<ReportVariable> variables;
    // Turns an item into a variable. Kept attributes are found by the original name, so one loaded
    // as "Total" and renamed "Somme" still gets them; if several old entries share that name, the
    // last one wins. The name is trimmed, the expression is not.
    const auto take = [&](const QTreeWidgetItem* item, const QString& category) {
        ReportVariable variable{item->text(0).trimmed(), item->text(1), category};
        const QString original = item->data(0, kOriginalName).toString();
        for (const ReportVariable& old : before)
            if (!original.isEmpty() && old.name == original)
                variable.opaque = old.opaque;
        variables.push_back(std::move(variable));
    };
    // Variables outside categories first: the format lists them before any heading.
    for (int index = 0; index < m_tree->topLevelItemCount(); ++index)
        if (const QTreeWidgetItem* item = m_tree->topLevelItem(index); !item->data(0, kIsCategory).toBool())
            take(item, {});
    // A heading keeps what the reader did not understand on it, renamed or not.
    const std::vector<ReportVariableCategory>& categoriesBefore = m_document.reportTemplate().variableCategories;
    std::vector<ReportVariableCategory> categories;
    QSet<QString> listed;
    for (int index = 0; index < m_tree->topLevelItemCount(); ++index) {
        const QTreeWidgetItem* category = m_tree->topLevelItem(index);
        if (!category->data(0, kIsCategory).toBool())
            continue;
        const QString name = category->text(0).trimmed();
        // Done before the test for repeated headings, so that the variables under a repeated one
        // are not lost. Headings A(x), B(y), A(z) give the variables x, y, z and the categories A,
        // B.
        for (int child = 0; child < category->childCount(); ++child)
            take(category->child(child), name);
        if (listed.contains(name))
            continue;
        listed.insert(name);
        // For headings of the same name, only the first one in the tree decides which kept
        // attributes survive.
        ReportVariableCategory kept{name};
        const QString original = category->data(0, kOriginalName).toString();
        for (const ReportVariableCategory& old : categoriesBefore)
            if (!original.isEmpty() && old.name == original) {
                kept.opaque = old.opaque;
                break;
            }
        categories.push_back(std::move(kept));
    }
    // Variables refer to their category by name, so both lists are replaced together and stay
    // consistent with each other.
    m_document.changeReport(
        [&](ReportTemplate& reportTemplate) {
            reportTemplate.variables = variables;
            reportTemplate.variableCategories = categories;
        },
        QStringLiteral("Modifier les variables"));
    QDialog::accept();
}

} // namespace report

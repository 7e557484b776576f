/*
 * Builds the whole dialog in its constructor: a SourceTableModel is given the row numbers, a table
 * shows it and a label states the count. The model and widgets belong to the dialog and go with
 * it.
 */
#include "platform/cube/widgets/drill_through_dialog.h"

#include "platform/cube/source_table_model.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace cube {

DrillThroughDialog::DrillThroughDialog(CubeData& data, const std::vector<int>& rows, const QString& members,
                                       QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Détail : ") + members);
    m_model = new SourceTableModel(data, this);
    m_model->setRows(rows);
    m_table = new QTableView(this);
    m_table->setModel(m_model);
    // Switches off cell editing in this view, so the source rows can be read here but not typed
    // over.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_count = new QLabel(this);
    // The count is written once from the rows passed in, 3 giving "3 lignes"; it does not follow
    // later changes to the model.
    m_count->setText(rows.size() == 1 ? QStringLiteral("1 ligne") : QStringLiteral("%1 lignes").arg(rows.size()));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // A Close button has the reject role, so rejected is the signal it raises.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(m_count);
    layout->addWidget(buttons);
    resize(700, 400);
}

QString DrillThroughDialog::countText() const
{
    return m_count->text();
}

} // namespace cube

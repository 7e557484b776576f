/*
 * Shows one record of a table as a list of field, type and value in a modal dialog. ShowRecordView
 * creates the dialog, has fill() read the current record, and then waits until the user closes it.
 * Besides the visible list, fill() keeps a "name = value" line per field in m_lines.
 */
#include "admintool/table/dlg_wyn_record_view.h"

#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"
#include "admintool/extract/ib_utils.h"
#include "admintool/table/table_data_set.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace wyn {

namespace {

// Null gives an empty text, so it looks the same as an empty string. Latin-1 turns each byte into
// exactly one character, so binary content of whatever kind can be converted.
QString valueText(const QVariant& value)
{
    if (value.isNull())
        return {};
    // Binary content is shown as its bytes read as text.
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(value.toByteArray());
    return value.toString();
}

} // namespace

Tdlg_wyn_RecordView::Tdlg_wyn_RecordView(QWidget* parent) : QDialog(parent), m_list(new QTreeWidget)
{
    setObjectName(QStringLiteral("dlg_wyn_RecordView"));
    m_list->setObjectName(QStringLiteral("lv"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setHeaderLabels({QStringLiteral("Field"), QStringLiteral("Type"), QStringLiteral("Value")});
    m_list->header()->setSectionsClickable(false);
    m_list->setColumnWidth(0, 100);
    m_list->setColumnWidth(1, 125);
    m_list->setColumnWidth(2, 250);
    // Grid lines between the cells.
    m_list->setStyleSheet(QStringLiteral("QTreeView::item { border: 1px solid #d0d0d0; }"));
    auto* copy = new QPushButton(QStringLiteral("Copy to Clipboard"));
    copy->setObjectName(QStringLiteral("btnCopy"));
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    // The text is asked for at the click, not now, because the dialog has no record until fill()
    // has run.
    connect(copy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(clipboardText()); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    // The list and the buttons are created without a parent; adding them to the dialog's layout
    // makes the dialog own and delete them.
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(500, 400);
}

void Tdlg_wyn_RecordView::fill(TTableData& data)
{
    m_list->clear();
    m_lines.clear();
    // A negative index means there is no current record: the fields and their types are still
    // listed, with empty values.
    const int row = data.currentIndex();
    for (db::Field* field : data.fields()) {
        const int column = field->columnIndex();
        QString type;
        // A field with a negative column index has no entry in the layout to describe it, so its
        // type stays empty.
        if (column >= 0) {
            const db::ColumnInfo& info = data.layout().column(column);
            type = IBUtils::GetXSQLVarTypeText(info.sqlType, int(info.length), info, 3);
        }
        const QString value = row >= 0 ? valueText(data.fullValue(row, *field)) : QString();
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, field->fieldName());
        item->setText(1, type);
        item->setText(2, value);
        // Name and value are filled in by one call, so a "%2" inside a field name is not taken for
        // a placeholder.
        m_lines << QStringLiteral("%1 = %2").arg(field->fieldName(), value);
    }
    setWindowTitle(formatMessage(lc("lc_RecordView"), data.recNo()));
}

void Tdlg_wyn_RecordView::ShowRecordView(TTableData& data, QWidget* owner)
{
    Tdlg_wyn_RecordView dialog(owner);
    // The record is read once, before the dialog opens, so the list does not follow later changes
    // to data.
    dialog.fill(data);
    dialog.exec();
}

} // namespace wyn

/*
 * Shows a data set as a Qt table and writes typed cells back into it. A data link reports changes
 * of the data set, and the model answers with a reset, appended rows or a repaint. The row and
 * column counts are cached because views may learn of a change only through these signals. Cells
 * are read straight from the data set, so cached counts and data set can differ until a signal has
 * been handled.
 */
#include "admintool/table/table_data_model.h"

#include "admintool/table/data_page_rules.h"
#include "admintool/table/table_data_set.h"
#include "platform/db/datalink.h"
#include "platform/db/datasource.h"

namespace wyn {

const QColor TTableDataModel::kPrimaryKeyColour(192, 220, 192);
const QColor TTableDataModel::kRequiredColour(255, 251, 240);

namespace {

bool isBlobType(db::FieldType type)
{
    return type == db::FieldType::Blob || type == db::FieldType::Memo;
}

} // namespace

// Passes the data set's notifications on to the model. Opening, closing and a new layout reset it;
// changed rows go through the gentler rowsChanged().
class TTableDataModel::Link : public db::DataLink {
public:
    explicit Link(TTableDataModel& model) : m_model(model) {}

protected:
    void activeChanged() override { m_model.reload(); }
    void dataSetChanged() override { m_model.rowsChanged(); }
    void dataSetScrolled(int) override {}
    void layoutChanged() override { m_model.reload(); }
    void recordChanged(db::Field*) override
    {
        // The edited record is the current one, so repainting that row is enough. A row the model
        // has not announced yet is left out, as its index would be invalid.
        const int row = m_model.m_dataSet.currentIndex();
        if (row >= 0 && row < m_model.m_rows)
            emit m_model.dataChanged(m_model.index(row, 0), m_model.index(row, m_model.m_columns - 1));
    }

private:
    TTableDataModel& m_model;
};

TTableDataModel::TTableDataModel(TTableData& dataSet, QObject* parent)
    : QAbstractTableModel(parent),
      m_dataSet(dataSet),
      m_link(std::make_unique<Link>(*this))
{
    // The source is a child of the model and is deleted by the QObject base, after the members.
    auto* source = new db::DataSource(this);
    source->setDataSet(&m_dataSet);
    m_link->setDataSource(source);
}

TTableDataModel::~TTableDataModel()
{
    // Detaches the link while the model's members still exist, so that no notification reaches a
    // half-destroyed model.
    m_link->setDataSource(nullptr);
}

void TTableDataModel::reload()
{
    beginResetModel();
    // A closed data set counts as an empty table, without rows or columns.
    m_rows = m_dataSet.active() ? m_dataSet.recordCount() : 0;
    m_columns = m_dataSet.active() ? m_dataSet.fieldCount() : 0;
    fillBackgrounds();
    endResetModel();
}

void TTableDataModel::setPrimaryKeys(const QStringList& names)
{
    // The names are kept, so each later reload colours the columns again from the same sets.
    m_primaryKeys = QSet<QString>(names.begin(), names.end());
    fillBackgrounds();
}

void TTableDataModel::setRequired(const QStringList& names)
{
    m_required = QSet<QString>(names.begin(), names.end());
    fillBackgrounds();
}

void TTableDataModel::fillBackgrounds()
{
    m_backgrounds.clear();
    if (!m_dataSet.active())
        return;
    for (const db::Field* field : m_dataSet.fields()) {
        const QString name = field->fieldName();
        // One entry per field, in field order, so that data() can look it up by column. A key
        // column that is also required gets the key colour.
        m_backgrounds << (m_primaryKeys.contains(name)    ? QVariant(kPrimaryKeyColour)
                              : m_required.contains(name) ? QVariant(kRequiredColour)
                                                          : QVariant());
    }
}

void TTableDataModel::rowsChanged()
{
    const int rows = m_dataSet.active() ? m_dataSet.recordCount() : 0;
    const int columns = m_dataSet.active() ? m_dataSet.fieldCount() : 0;
    // Removed rows or other columns need a full reset, as it is not known which rows went. Growth
    // is taken to be at the end, which keeps the view's selection and scroll position.
    if (columns != m_columns || rows < m_rows) {
        reload();
        return;
    }
    if (rows > m_rows) {
        // From 1000 rows to 2000, the rows 1000 to 1999 are announced.
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
    if (m_rows > 0 && m_columns > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
}

void TTableDataModel::setSortMarkers(const QHash<QString, int>& markers)
{
    m_markers = markers;
    if (m_columns > 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
}

int TTableDataModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TTableDataModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant TTableDataModel::data(const QModelIndex& index, int role) const
{
    // Tested against the data set and not the cached counts, since it may have shrunk before the
    // model was told.
    if (!index.isValid() || index.row() >= m_dataSet.recordCount() || index.column() >= m_dataSet.fieldCount())
        return {};
    db::Field* field = m_dataSet.field(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        if (isBlobType(field->dataType()) && m_extendBlob && role == Qt::DisplayRole) {
            // Only the display text is extended. Binary content is shown as Latin-1, one character
            // per byte.
            const QVariant value = m_dataSet.fullValue(index.row(), *field);
            return value.typeId() == QMetaType::QByteArray ? QString::fromLatin1(value.toByteArray())
                                                           : value.toString();
        }
        // Field texts come from the row at the read index. It is moved to the cell's row and put
        // back, so painting does not move the current record.
        const int saved = m_dataSet.readIndex();
        m_dataSet.setReadIndex(index.row());
        const QString text = role == Qt::EditRole ? field->editText() : field->displayText();
        m_dataSet.setReadIndex(saved);
        return text;
    }
    case Qt::BackgroundRole: return m_backgrounds.value(index.column());
    default: return {};
    }
}

bool TTableDataModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    db::Field* field = m_dataSet.field(index.column());
    // Record numbers start at 1, model rows at 0. The record must be current before the edit
    // begins.
    if (m_dataSet.currentIndex() != index.row())
        m_dataSet.setRecNo(index.row() + 1);
    if (!m_dataSet.isEditing())
        m_dataSet.edit();
    const QString text = value.toString();
    const bool isText = field->dataType() == db::FieldType::String || field->dataType() == db::FieldType::FixedChar;
    // An empty text stays an empty string in a text column, while in other columns it clears the
    // value to null. Nothing is posted here; the value waits in the record being edited.
    if (isText)
        field->setAsString(TDataPageRules::cutToSize(text, field->size()));
    else if (text.isEmpty())
        field->clear();
    else
        field->setEditText(text);
    return true;
}

Qt::ItemFlags TTableDataModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Blob cells are never edited in place.
    if (index.isValid() && m_dataSet.canModify() && !isBlobType(m_dataSet.field(index.column())->dataType()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant TTableDataModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= m_dataSet.fieldCount())
        return {};
    const QString name = m_dataSet.field(section)->fieldName();
    if (role == Qt::DisplayRole) {
        // A field without a marker yields 0 and keeps its plain title.
        const int marker = m_markers.value(name);
        return marker == 0 ? name : name + (marker > 0 ? QStringLiteral(" \u25B2") : QStringLiteral(" \u25BC"));
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

bool TTableDataModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_dataSet.active() && !m_dataSet.allRowsFetched() && (!fetchAllowed || fetchAllowed());
}

void TTableDataModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // With 1000 rows held it asks for 2000; fewer may arrive at the end of the data.
    m_dataSet.ensureRows(m_dataSet.recordCount() + kFetchRows);
    rowsChanged();
}

} // namespace wyn

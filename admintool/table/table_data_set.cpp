/*
 * Keeps query rows as raw server blocks and shows them as an in-memory table whose fields are
 * decoded only when read. setOpening stores the layout, row size and first block, and openCursor
 * consumes them, so it has to run before the table is opened. Further blocks come through fetcher
 * and join the same block store. While edits are applied, writeRow only collects them, and
 * endApplyUpdates hands the whole batch to applier in one call.
 */
#include "admintool/table/table_data_set.h"

#include <ibase.h>

namespace wyn {

namespace {

// Turns a column's byte length into characters: a UTF8 column of 40 bytes gets size 40 / 4 = 10.
int bytesPerCharacter(int charSet)
{
    switch (charSet) {
    case 4: return 4; // UTF8
    case 3: return 3; // UNICODE_FSS
    default: return 1;
    }
}

db::FieldType fieldTypeOf(const db::ColumnInfo& column)
{
    switch (column.sqlType) {
    case SQL_VARYING: return db::FieldType::String;
    case SQL_TEXT: return db::FieldType::FixedChar;
    // A negative scale marks a scaled integer: 12345 with scale -2 means 123.45, so such a column
    // must be Decimal, not an integer type.
    case SQL_SHORT: return column.scale < 0 ? db::FieldType::Decimal : db::FieldType::SmallInt;
    case SQL_LONG: return column.scale < 0 ? db::FieldType::Decimal : db::FieldType::Integer;
    case SQL_INT64: return column.scale < 0 ? db::FieldType::Decimal : db::FieldType::BigInt;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return db::FieldType::Float;
    case SQL_TYPE_DATE: return db::FieldType::Date;
    case SQL_TYPE_TIME: return db::FieldType::Time;
    case SQL_TIMESTAMP: return db::FieldType::DateTime;
    case SQL_BOOLEAN: return db::FieldType::Boolean;
    case SQL_BLOB: return column.subType == isc_blob_text ? db::FieldType::Memo : db::FieldType::Blob;
    default: return db::FieldType::Unknown;
    }
}

// Gives the digit count that always fits the storage type: 9999 fits a 16-bit integer, while 99999
// does not.
int precisionOf(const db::ColumnInfo& column)
{
    switch (column.sqlType) {
    case SQL_SHORT: return 4;
    case SQL_LONG: return 9;
    case SQL_INT64: return 18;
    default: return 0;
    }
}

} // namespace

TTableData::TTableData(QObject* parent) : db::MemTable(parent)
{
    setCachedUpdates(true);
}

TTableData::~TTableData() = default;

void TTableData::setCharset(const QString& name)
{
    // Without a codec, rawValue leaves text as the layout decoded it.
    m_codec = db::CharsetCodec::supported(name) ? std::make_unique<db::CharsetCodec>(name) : nullptr;
}

void TTableData::setOpening(TDataOpening opening)
{
    m_layout = std::move(opening.layout);
    m_rowSize = opening.rowSize;
    m_first = std::move(opening.first);
}

void TTableData::openCursor()
{
    std::vector<ColumnDescription> columns;
    m_trim.assign(size_t(m_layout.columnCount()), false);
    for (int index = 0; index < m_layout.columnCount(); ++index) {
        const db::ColumnInfo& info = m_layout.column(index);
        ColumnDescription column;
        column.name = info.displayName();
        column.type = fieldTypeOf(info);
        if (info.isText())
            column.size = int(info.length) / bytesPerCharacter(info.charSet);
        column.precision = precisionOf(info);
        // The server's scale is a negative power of ten; the field wants decimal places, so -2
        // becomes 2.
        column.scale = -info.scale;
        columns.push_back(column);
        // CHAR values arrive padded with blanks, which rawValue strips; columns of character set 1
        // keep theirs.
        m_trim[size_t(index)] = info.sqlType == SQL_TEXT && info.charSet != 1;
    }
    bindFields(columns);
    // Must come before appendBlock, which sets the flag again when the first block already holds
    // the last row.
    setAllFetched(false);
    appendBlock(std::move(m_first));
    // Moving leaves count behind, so the block is reset; reopening without a new setOpening then
    // shows no rows.
    m_first = {};
}

void TTableData::closeCursor()
{
    m_blocks.clear();
    m_blobs.clear();
}

void TTableData::appendBlock(TDataBlock block)
{
    if (block.count > 0) {
        m_blocks.push_back(std::move(block.rows));
        // The pointer is taken from the stored block, because the argument has been moved from.
        // Rows lie m_rowSize apart: with 48 bytes, row 2 starts at byte 96.
        const char* rows = m_blocks.back().constData();
        for (int row = 0; row < block.count; ++row)
            appendRow(rows + qsizetype(m_rowSize) * row);
    }
    if (block.atEnd)
        setAllFetched(true);
}

int TTableData::fetchRows(int count)
{
    if (allRowsFetched() || !fetcher)
        return 0;
    TDataBlock block = fetcher(count);
    const int fetched = block.count;
    // A short block ends the rows for the data set too.
    if (fetched < count)
        block.atEnd = true;
    appendBlock(std::move(block));
    return fetched;
}

QVariant TTableData::rawValue(const char* raw, int column) const
{
    if (!raw)
        return {};
    const db::ColumnInfo& info = m_layout.column(column);
    QVariant value = m_layout.value(raw, column);
    if (!info.isText() || value.isNull() || value.typeId() != QMetaType::QString)
        return value;
    // Without an attachment the layout reads text byte for byte: those bytes are the attachment's character set.
    QString text = value.toString();
    if (m_codec)
        text = m_codec->decode(text.toLatin1());
    if (m_trim[size_t(column)]) {
        // Trimming follows decoding, so it counts characters, not bytes; an all-blank value
        // becomes an empty string.
        qsizetype end = text.size();
        while (end > 0 && text.at(end - 1) == u' ')
            --end;
        text.truncate(end);
    }
    return text;
}

QVariant TTableData::fullValue(int rowIndex, const db::Field& field)
{
    // field.value() reads the row at the read index, so the index is moved to the wanted row and
    // then put back.
    const int saved = readIndex();
    setReadIndex(rowIndex);
    const QVariant value = field.value();
    setReadIndex(saved);
    if (value.typeId() != qMetaTypeId<db::BlobId>() || !blobReader)
        return value;
    const db::BlobId id = value.value<db::BlobId>();
    // Packs both id halves into one key: high 1 and low 5 give 0x100000005.
    const quint64 key = (quint64(id.high) << 32) | id.low;
    const auto found = m_blobs.constFind(key);
    if (found != m_blobs.constEnd())
        return *found;
    const QVariant read = blobReader(id, m_layout.column(field.columnIndex()).isTextBlob());
    // Stored only after the read returns, so a read that raises leaves no entry and is tried again
    // next time.
    m_blobs.insert(key, read);
    return read;
}

qint64 TTableData::rowMemory() const
{
    qint64 bytes = 0;
    // Counts capacity, the memory really reserved; BLOB values kept in m_blobs are not included.
    for (const QByteArray& block : m_blocks)
        bytes += block.capacity();
    return bytes + qint64(recordCount()) * qint64(sizeof(db::DataRow));
}

void TTableData::beginApplyUpdates()
{
    m_batch.clear();
}

void TTableData::writeRow(WriteKind kind, RowImage& image)
{
    TRowChange change;
    change.kind = kind == WriteKind::Insert ? TRowChange::Kind::Insert
        : kind == WriteKind::Delete         ? TRowChange::Kind::Delete
                                            : TRowChange::Kind::Modify;
    for (db::Field* field : fields()) {
        if (field->kind() != db::FieldKind::Data)
            continue;
        change.values.insert(field->fieldName(), image.value(*field));
        change.oldValues.insert(field->fieldName(), image.oldValue(*field));
    }
    m_batch << change;
}

void TTableData::endApplyUpdates(bool succeeded)
{
    QList<TRowChange> batch;
    // Emptying m_batch first means no edits linger in it, even when applier raises or the apply
    // did not succeed.
    batch.swap(m_batch);
    // Raising here leaves every edit pending: the data set clears its cache only after this returns.
    if (succeeded && applier)
        applier(batch);
}

} // namespace wyn

#pragma once
// The data page's data set on the GUI thread: the fields, states and events
// of an ordinary in-memory table, filled with the blocks of rows the page's
// worker reads, and keeping the cached edits beside them (per changed row
// its kind and old values, revert of one row, cancel of all). Rows stay in
// the server's message form and are decoded when a field is read; a BLOB is
// read when it is first needed, then kept with its row. Applying hands the
// list of edits to the applier, which writes all of them or none.

#include "admintool/table/table_data_types.h"
#include "platform/db/charset_codec.h"
#include "platform/db/memtable.h"

#include <QHash>

#include <deque>
#include <functional>
#include <memory>

namespace wyn {

class TTableData : public db::MemTable {
    Q_OBJECT
public:
    explicit TTableData(QObject* parent = nullptr);
    ~TTableData() override;

    // How the rows after the first block, the BLOBs and the apply reach the worker.
    std::function<TDataBlock(int rows)> fetcher;
    std::function<QVariant(const db::BlobId& id, bool text)> blobReader;
    std::function<void(const QList<TRowChange>& changes)> applier;

    // The character set names the text of the rows is in (the attachment's).
    void setCharset(const QString& name);
    // What the next open() shows.
    void setOpening(TDataOpening opening);
    const db::RowLayout& layout() const { return m_layout; }
    int messageSize() const { return int(m_layout.bufferSize()); }
    // Bytes the rows take: the blocks and the row records.
    qint64 rowMemory() const;
    // The value of a field in a row, BLOBs read (and kept) when needed.
    QVariant fullValue(int rowIndex, const db::Field& field);

protected:
    void openCursor() override;
    void closeCursor() override;
    int fetchRows(int count) override;
    QVariant rawValue(const char* raw, int column) const override;
    void writeRow(WriteKind kind, RowImage& image) override;
    void beginApplyUpdates() override;
    void endApplyUpdates(bool succeeded) override;

private:
    void appendBlock(TDataBlock block);

    db::RowLayout m_layout;
    int m_rowSize = 0;
    TDataBlock m_first;
    std::deque<QByteArray> m_blocks;
    std::vector<bool> m_trim;
    std::unique_ptr<db::CharsetCodec> m_codec;
    // BLOBs read so far, by their ids (valid for the life of transData).
    QHash<quint64, QVariant> m_blobs;
    QList<TRowChange> m_batch;
};

} // namespace wyn

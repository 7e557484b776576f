#pragma once
// A dataset whose rows live in memory only: fields are made with addField before
// it opens, rows are added with append/insert and post. Closing empties it.

#include "platform/db/dataset.h"

namespace db {

class MemTable : public DataSet {
    Q_OBJECT
public:
    explicit MemTable(QObject* parent = nullptr);
    ~MemTable() override;

    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool readOnly() const { return m_readOnly; }
    bool canModify() const override;

    // Removes every row (the table stays open).
    void emptyTable();
    // Takes the fields (when it has none) and every row of another open dataset;
    // the current row of the source does not move.
    void copyFrom(DataSet& source);

protected:
    void openCursor() override;
    void closeCursor() override;

private:
    bool m_readOnly = false;
};

} // namespace db

#pragma once
// The rows of an open dataset from its first, for the pivot table the CSV
// export writes.

#include "admintool/transfer/export_cursor.h"

namespace db {
class DataSet;
}

namespace wyn {

class DataSetCursor : public ExportCursor {
public:
    explicit DataSetCursor(db::DataSet& dataSet) : m_dataSet(dataSet) {}

    QList<ExportColumn> columns() const override;
    bool next() override;
    QVariant value(int column) const override;

private:
    db::DataSet& m_dataSet;
    bool m_started = false;
};

} // namespace wyn

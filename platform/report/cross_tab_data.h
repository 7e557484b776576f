#pragma once
// The rows a cross-tab reads, kept in a table of their own (the dataset's
// values of its fields, or what the template's script added), and the grid of
// totals computed from them by the cube engine, so that the system has one
// pivot computation.

#include "platform/report/cross_tab_settings.h"

#include <QVariant>
#include "platform/cube/slice_result.h"

#include <memory>
#include <vector>

namespace db {
class DataSet;
}

namespace report {

class CrossTabData {
public:
    explicit CrossTabData(const CrossTabSettings& settings);
    ~CrossTabData();

    // Adds one row; values beyond the stored fields are ignored, missing ones are null.
    void add(const QVariantList& rows, const QVariantList& columns, const QVariantList& cells);
    // Adds every row of the dataset, read by the settings' field names; its
    // current row is left where it was. Raises ReportError for a missing field.
    void addDataSet(db::DataSet& dataSet);
    int rowCount() const { return int(m_rows.size()); }

    // Header texts of null members are empty; totals carry their captions.
    cube::SliceResult compute() const;

    static constexpr int maximumRows = 5000000;

private:
    std::vector<QVariantList> m_rows; // row fields, then column fields, then cells
    const CrossTabSettings& m_settings;
};

} // namespace report

#pragma once
// The texts of prepared pages laid out as rows and columns, for the exports
// that have no free positioning (spreadsheet, RTF): texts whose tops are
// close share a row; columns are the distinct left edges of the report.

#include "platform/report/prepared_report.h"

#include <QString>

#include <vector>

namespace report {

class TextGrid {
public:
    struct Cell {
        int column = 0;
        QString text;
    };
    struct Row {
        int page = 0;
        std::vector<Cell> cells; // by column
    };

    explicit TextGrid(const PreparedReport& report);
    const std::vector<Row>& rows() const { return m_rows; }
    int columnCount() const { return int(m_columnLefts.size()); }

private:
    int columnOf(double left) const;
    std::vector<double> m_columnLefts;
    std::vector<Row> m_rows;
};

} // namespace report

#pragma once
// Lays a computed cross-tab out as a grid of cells (header cells spanning
// their members, totals with their captions) sized to their texts, and cuts
// it into the pieces that fit the pages: a piece taller than the room left
// goes on over the next pages with the column headers repeated, one wider
// than the page over the following ones with the row headers repeated. Each
// cell becomes plain text items, so every output shows it.

#include "platform/cube/slice_result.h"
#include "platform/report/prepared_item.h"
#include "platform/report/report_object.h"

#include <vector>

namespace report {

struct CrossTabPiece {
    std::vector<PreparedItem> items; // from the piece's top-left corner
    double width = 0;
    double height = 0;
};

class CrossTabLayout {
public:
    CrossTabLayout(const ReportObject& object, const cube::SliceResult& result);

    double totalWidth() const;
    double totalHeight() const;
    // The first piece gets firstHeight, the next ones nextHeight; every piece
    // takes at least one row and one column.
    std::vector<CrossTabPiece> pieces(double width, double firstHeight, double nextHeight) const;

private:
    struct Cell {
        int row = 0; // in the grid: header rows first, then the data rows
        int column = 0; // row-header columns first, then the data columns
        int rowSpan = 1;
        int columnSpan = 1;
        QString text;
        bool header = true;
    };

    void addColumnHeaders();
    void addRowHeaders();
    void addCells();
    void addCorner();
    void measure();
    std::vector<std::pair<int, int>> chunks(const std::vector<double>& sizes, int fixed, double first,
                                            double next) const;
    CrossTabPiece piece(std::pair<int, int> rows, std::pair<int, int> columns) const;
    PreparedItem itemOf(const Cell& cell, double left, double top, double width, double height) const;

    const ReportObject& m_object;
    const cube::SliceResult& m_result;
    int m_headerRows = 0; // column-field levels, and one for the cell captions when several
    int m_headerColumns = 0; // row-field levels
    int m_measures = 1;
    std::vector<Cell> m_cells;
    std::vector<double> m_columnWidths;
    std::vector<double> m_rowHeights;
};

} // namespace report

#pragma once
// The data grid's column layout in WYN.lay: one section per database and
// object, holding the column order, widths, visibility and the row height
// under keys of our own (sort markers are not kept).

#include <QList>
#include <QString>

class QTableView;

namespace wyn {

class TGridLayoutFile {
public:
    struct Column {
        QString name;
        int width = 0;
        bool visible = true;
    };
    struct Layout {
        QList<Column> columns;
        int rowHeight = 0;
    };

    // The section replaced by the layout; failures raise WynError.
    static void write(const QString& fileName, const QString& section, const Layout& layout);
    // Empty when the file or section is missing.
    static Layout read(const QString& fileName, const QString& section);

    // The view's columns in shown order, by the model's header names.
    static Layout of(const QTableView& view, const QStringList& fieldNames);
    // Columns named in the layout take its place, width and visibility; others stay.
    static void apply(QTableView& view, const QStringList& fieldNames, const Layout& layout);
};

} // namespace wyn

/*
 * Carries a grid's column order, widths, visibility and row height between a table view and a
 * section of an ini file. The of method takes a Layout from the view and write stores it; read
 * builds a Layout from the file and apply puts it on a view. Columns are matched by field name
 * rather than by position, so a layout can still be used after fields were added or removed. A
 * width or row height of zero means not known, and apply then leaves the view's own size.
 */
#include "admintool/table/grid_layout_file.h"

#include "admintool/common/ini_file.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace wyn {

void TGridLayoutFile::write(const QString& fileName, const QString& section, const Layout& layout)
{
    IniFile ini;
    // Loading first keeps the file's other sections, since the same object is saved back over the
    // file.
    ini.load(fileName);
    // Without this, a layout of three columns written over one of five would leave the keys of
    // columns 3 and 4 behind.
    ini.eraseSection(section);
    ini.writeInteger(section, QStringLiteral("ColumnCount"), int(layout.columns.size()));
    for (int index = 0; index < layout.columns.size(); ++index) {
        const Column& column = layout.columns.at(index);
        ini.writeString(section, QStringLiteral("Column%1").arg(index), column.name);
        ini.writeInteger(section, QStringLiteral("Width%1").arg(index), column.width);
        ini.writeBool(section, QStringLiteral("Visible%1").arg(index), column.visible);
    }
    ini.writeInteger(section, QStringLiteral("RowHeight"), layout.rowHeight);
    ini.save(fileName);
}

TGridLayoutFile::Layout TGridLayoutFile::read(const QString& fileName, const QString& section)
{
    IniFile ini;
    Layout layout;
    if (!ini.load(fileName) || !ini.hasSection(section))
        return layout;
    // No more columns than the section names, whatever ColumnCount says.
    const QStringList keys = ini.keys(section);
    int named = 0;
    for (const QString& key : keys) {
        bool number = false;
        // At most nine digits may follow the six letters, so index + 1 cannot overflow.
        // ColumnCount itself drops out because Count is not a number.
        const int index = key.startsWith(QStringLiteral("Column"), Qt::CaseInsensitive) && key.size() <= 15
            ? key.mid(6).toInt(&number)
            : -1;
        if (number && index >= 0)
            named = std::max(named, index + 1);
    }
    // The number of keys is a further limit: a lone Column999999999 in a section of four keys
    // gives at most 4 columns. A negative ColumnCount gives none.
    const int count = std::min({ini.readInteger(section, QStringLiteral("ColumnCount"), 0), named, int(keys.size())});
    for (int index = 0; index < count; ++index) {
        Column column;
        column.name = ini.readString(section, QStringLiteral("Column%1").arg(index));
        column.width = ini.readInteger(section, QStringLiteral("Width%1").arg(index), 0);
        column.visible = ini.readBool(section, QStringLiteral("Visible%1").arg(index), true);
        layout.columns << column;
    }
    layout.rowHeight = ini.readInteger(section, QStringLiteral("RowHeight"), 0);
    return layout;
}

TGridLayoutFile::Layout TGridLayoutFile::of(const QTableView& view, const QStringList& fieldNames)
{
    Layout layout;
    const QHeaderView* header = view.horizontalHeader();
    // Walking the visual positions records the order shown on screen, while names and sizes are
    // looked up by logical index.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || logical >= fieldNames.size())
            continue;
        layout.columns << Column{fieldNames.at(logical), header->sectionSize(logical),
                                 !header->isSectionHidden(logical)};
    }
    layout.rowHeight = view.verticalHeader()->defaultSectionSize();
    return layout;
}

void TGridLayoutFile::apply(QTableView& view, const QStringList& fieldNames, const Layout& layout)
{
    QHeaderView* header = view.horizontalHeader();
    int target = 0;
    for (const Column& column : layout.columns) {
        const int logical = int(fieldNames.indexOf(column.name));
        if (logical < 0)
            continue;
        // The target advances only for columns that exist, so names no longer present leave no
        // gap. With fields A, B, C and a layout of C, X, A, column C moves to 0, X is skipped, A
        // moves to 1 and B ends up last.
        header->moveSection(header->visualIndex(logical), target++);
        if (column.width > 0)
            header->resizeSection(logical, column.width);
        header->setSectionHidden(logical, !column.visible);
    }
    if (layout.rowHeight > 0)
        view.verticalHeader()->setDefaultSectionSize(layout.rowHeight);
}

} // namespace wyn

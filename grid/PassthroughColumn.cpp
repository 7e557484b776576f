/*
 * Redirects changes made to an automatic column into the dataset field behind it. Alignment and
 * read-only state go to the field while WritesThrough holds, and otherwise fall back to the
 * column's own storage.
 */
#include "grid/PassthroughColumn.h"

#include "grid/CustomMDBGrid.h"
#include "grid/DBGGridColumns.h"
#include "grid/PassthroughColumnTitle.h"
#include "platform/db/field.h"

#include <QFontMetrics>

std::unique_ptr<TColumnTitle> TPassthroughColumn::CreateTitle()
{
    return std::make_unique<TPassthroughColumnTitle>(this);
}

bool TPassthroughColumn::WritesThrough() const
{
    TCustomMDBGrid* grid = Grid();
    return grid && grid->LinkIsActive() && Field();
}

void TPassthroughColumn::SetAlignment(Qt::Alignment alignment)
{
    if (WritesThrough()) {
        Field()->setAlignment(alignment);
        Changed(false);
        return;
    }
    TDBGColumn::SetAlignment(alignment);
}

void TPassthroughColumn::SetReadOnly(bool readOnly)
{
    if (WritesThrough()) {
        Field()->setReadOnly(readOnly);
        Changed(false);
        return;
    }
    TDBGColumn::SetReadOnly(readOnly);
}

// Needs only a grid and a field, not an active link. With digits 7 wide and an average of 6, width
// 60 is stored as (60 + 3 - 3) / 7 = 8 characters.
void TPassthroughColumn::SetWidth(int width)
{
    TCustomMDBGrid* grid = Grid();
    if (grid && Field()) {
        // The field remembers the width in characters, as a field of the form would.
        const QFontMetrics metrics(Font());
        const int digit = qMax(1, metrics.horizontalAdvance('0'));
        Field()->setDisplayWidth(qMax(1, (width + metrics.averageCharWidth() / 2 - 3) / digit));
    }
    // The column keeps a pixel width of its own only if the layout is not the dataset's or a width
    // was already assigned.
    if (!LayoutFromDataSet() || IsAssigned(cvWidth))
        TDBGColumn::SetWidth(width);
}

void TPassthroughColumn::SetField(db::Field* field)
{
    RestoreDefaults();
    TDBGColumn::SetField(field);
    if (!field)
        setFieldName(QString());
    // Comes last so that the reference width is read with the new field in place.
    setReferenceWidth(Width());
}

void TPassthroughColumn::SetIndex(int index)
{
    TCustomMDBGrid* grid = Grid();
    if (grid && grid->LinkIsActive() && Field())
        grid->MoveFieldToColumn(Field(), index);
    TDBGColumn::SetIndex(index);
}

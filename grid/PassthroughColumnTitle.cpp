/*
 * Sends a new caption to the field's display label while the link is active, and otherwise stores
 * it in the title itself.
 */
#include "grid/PassthroughColumnTitle.h"

#include "grid/CustomMDBGrid.h"
#include "grid/DBGColumn.h"
#include "platform/db/field.h"

void TPassthroughColumnTitle::SetCaption(const QString& caption)
{
    TCustomMDBGrid* grid = Column()->Grid();
    db::Field* field = Column()->Field();
    if (grid && grid->LinkIsActive() && field) {
        field->setDisplayLabel(caption);
        Column()->Changed(false);
        return;
    }
    TColumnTitle::SetCaption(caption);
}

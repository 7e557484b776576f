/*
 * Picks a column's editor by the first rule that applies: an explicit button style wins, then a
 * missing field or a lookup field decides, and the pick list comes last.
 */
#include "grid/ColumnEditStyle.h"

TEditStyle TColumnEditStyle::of(const TColumnEditStyleInput& in)
{
    switch (in.buttonStyle) {
    case cbsEllipsis: return esEllipsis;
    case cbsNone: return esSimple;
    case cbsAuto: break;
    }
    if (!in.hasField)
        return esSimple;
    if (in.lookupField) {
        const bool editable = (in.keyFieldCanModify || in.designMode) && !in.columnExplicitlyReadOnly
            && !in.gridReadOnly && in.linkActive && !in.linkReadOnly;
        return editable ? esDataList : esSimple;
    }
    return in.pickListCount > 0 && !in.columnReadOnly ? esPickList : esSimple;
}

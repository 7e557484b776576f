#pragma once
// One item of a planner view: its times, the resource it belongs to, its texts
// and its look. Items come from an item source (rows of a dataset) or are added
// by the owner (header items, background items, other overlays).

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace ui {

enum class PlannerItemKind {
    Data, // a row of the item source
    Header, // drawn in its column's header row
    Background, // drawn behind the other items, never selected
    Other // any other item the owner adds
};

enum class PlannerItemShape { Rectangle, Rounded };

struct PlannerItemLook {
    QColor captionFrom = QColor(0x7C, 0xA4, 0xE4);
    QColor captionTo = QColor(0x7C, 0xA4, 0xE4);
    QColor fillFrom = Qt::white;
    QColor fillTo = QColor(0xDD, 0xEE, 0xFF);
    bool flatFill = false;
    PlannerItemShape shape = PlannerItemShape::Rectangle;
    bool shadow = true;
    bool captionBar = true;
    bool captionTextOnly = false; // the caption shows the subject without the times
    bool italicCaption = false;
};

struct PlannerItem {
    QVariant key;
    QDateTime start;
    QDateTime end;
    int resource = 0; // index into the view's resources
    QString subject;
    QString text; // in the planner's text subset (<br>, <b>, <u>)
    PlannerItemLook look;
    QList<int> icons; // menu image indexes, drawn in this order
    bool fixed = false; // cannot be moved, resized or re-timed
    bool readOnly = false;
    bool visible = true;
    bool overlap = true;
    PlannerItemKind kind = PlannerItemKind::Data;
    int completion = -1; // header items: 0 to 100 draws a completion bar
    Qt::Alignment headerAlignment = Qt::AlignLeft;
    QString hiddenCaption; // read back by the owner (a task number)

    bool isOverlay() const { return kind != PlannerItemKind::Data; }
    bool selectable() const { return visible && kind != PlannerItemKind::Background; }
    bool movable() const
    {
        return selectable() && !fixed && !readOnly && kind != PlannerItemKind::Header && hasValidTimes();
    }
    bool hasValidTimes() const { return start.isValid() && end.isValid() && start <= end; }
};

} // namespace ui

#pragma once
// What the main window's alert pass asks of the calendar side panel (class
// TFrmToolCalendar): its list of upcoming appointments, which the pass fills
// with the groups "Aujourd'hui", "Cette semaine" and "A venir", and to show
// its month's marks again.

#include <QDate>

namespace ui {
class GroupedList;
}

class TCalendarFrameRole {
public:
    virtual ~TCalendarFrameRole() = default;

    virtual ui::GroupedList* lstEvents() = 0;
    // Reloads the days marked in the month shown.
    virtual void ShowEvent() = 0;
    // At start-up: the application's style, then the calendar on a day.
    virtual void Load() {}
    virtual void setCalendarDate(QDate date) { (void)date; }
};

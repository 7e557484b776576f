#pragma once
// The time axis of a time-line: from a start date, days of which only the
// visible hours are shown (a count of minutes hidden at the start and at the
// end of every day), laid one after the other, or half-days in the period
// mode. Axis minutes count visible time from the start; times are wall-clock
// times of the day as stored, so a change of daylight-saving time moves
// nothing.

#include <QDateTime>

namespace ui {

class PlannerTimeScale {
public:
    void setStartDate(QDate date) { m_start = date; }
    QDate startDate() const { return m_start; }
    void setSlotMinutes(int minutes);
    int slotMinutes() const { return m_slotMinutes; }
    void setHiddenHours(int atStart, int atEnd);
    void setHiddenMinutes(int atStart, int atEnd);
    int hiddenAtStart() const { return m_hiddenStart; }
    int hiddenAtEnd() const { return m_hiddenEnd; }
    int visibleMinutesPerDay() const { return 24 * 60 - m_hiddenStart - m_hiddenEnd; }
    int slotsPerDay() const { return visibleMinutesPerDay() / m_slotMinutes; }

    // Axis minutes of a time; a time in hidden hours falls on the nearest
    // visible edge of its day.
    int axisMinutes(const QDateTime& time) const;
    // The time of axis minutes; the end of a day's last visible slot is the
    // start of the next day's first one.
    QDateTime dateTimeAt(int axisMinutes) const;
    QDateTime slotStart(int slot) const { return dateTimeAt(slot * m_slotMinutes); }
    int slotOf(const QDateTime& time) const { return axisMinutes(time) / m_slotMinutes; }
    // The day a slot belongs to and the slot's place in its day.
    QDate dayOfSlot(int slot) const { return m_start.addDays(slot / std::max(1, slotsPerDay())); }
    bool startsDay(int slot) const { return slot % std::max(1, slotsPerDay()) == 0; }

private:
    QDate m_start = QDate::currentDate();
    int m_slotMinutes = 60;
    int m_hiddenStart = 0;
    int m_hiddenEnd = 0;
};

} // namespace ui

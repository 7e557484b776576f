#pragma once
// Dates of planner headers written from a pattern in the owner's notation:
// "ddd" and "dddd" the day's name, "dd" or "d" its number, "mmm" and "mmmm"
// the month's name, "mm" or "m" its number, "yyyy" or "yy" the year. Names
// come from the owner (day names from Sunday, month names from January), so
// that a view writes its days as the application does whatever the locale.

#include <QDate>
#include <QString>
#include <QStringList>

namespace ui {

class PlannerDateFormat {
public:
    PlannerDateFormat() = default;
    explicit PlannerDateFormat(const QString& pattern) : m_pattern(pattern) {}

    void setPattern(const QString& pattern) { m_pattern = pattern; }
    QString pattern() const { return m_pattern; }
    void setDayNames(const QStringList& sundayFirst) { m_dayNames = sundayFirst; }
    void setMonthNames(const QStringList& januaryFirst) { m_monthNames = januaryFirst; }

    QString format(QDate date) const;

private:
    QString dayName(QDate date) const;
    QString monthName(QDate date) const;

    QString m_pattern = QStringLiteral("dd/mm/yyyy");
    QStringList m_dayNames;
    QStringList m_monthNames;
};

} // namespace ui

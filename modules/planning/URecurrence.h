#pragma once
// The dates of a series of planning elements: from the head (its day and its
// start time), a rule and an end, the starts of the copies to make. A pure
// walk, so that the recurrence dialog, its tests and the benchmark share it.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <array>
#include <stdexcept>

namespace planning {

enum class RecurrenceKind { EveryNDays, WorkingDays, Weekly, Monthly, Yearly };

struct RecurrenceRule {
    RecurrenceKind kind = RecurrenceKind::Weekly;
    int every = 1; // days, weeks, months or years between two steps
    std::array<bool, 7> days{}; // weekly: Monday (index 0) to Sunday (index 6)
};

struct RecurrenceEnd {
    bool byDate = false; // "Fin le :" (inclusive) rather than "Fin après :"
    QDate lastDate;
    int occurrences = 2;
};

// A series that cannot be made as asked; its text is the user's message.
class RecurrenceError : public std::runtime_error {
public:
    explicit RecurrenceError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The copy starts, in walk order, for a head on headDay starting at
// startTime, the series starting on firstDate. A candidate on the head's own
// day is never a copy. Throws RecurrenceError for a weekly series counted in
// occurrences with no day ticked (it would never end) and for a monthly or
// yearly date that does not exist (the whole series is refused).
QList<QDateTime> recurrenceCopies(const QDate& headDay, const QTime& startTime, const QDate& firstDate,
                                  const RecurrenceRule& rule, const RecurrenceEnd& end);

inline const QString NoWeekDayText = QStringLiteral("Veuillez cocher au moins un jour de la semaine.");
// "La date du 31/2/2027 n'existe pas : aucune répétition n'a été créée."
QString missingDateText(int day, int month, int year);

} // namespace planning

#pragma once
// Writes dates and times with a Qt pattern of the user's locale ("dd/MM/yyyy",
// "HH:mm:ss"), compiled once: listing a long result writes every value of a
// date column, and QDate::toString re-reads its pattern each time. Patterns
// with parts this writer does not know (month names, AM/PM) go through Qt.

#include <QDate>
#include <QString>
#include <QTime>

#include <vector>

namespace wyn {

class DateTextFormat {
public:
    explicit DateTextFormat(const QString& pattern = QStringLiteral("dd/MM/yyyy"));

    void appendDate(QString& target, int year, int month, int day) const;
    void appendTime(QString& target, int hour, int minute, int second) const;

private:
    enum class Part { Literal, Day, Day2, Month, Month2, Year2, Year4, Hour, Hour2, Minute, Minute2, Second, Second2 };
    struct Piece {
        Part part;
        QString literal;
    };
    void appendPieces(QString& target, int year, int month, int day, int hour, int minute, int second) const;

    QString m_pattern;
    std::vector<Piece> m_pieces;
    bool m_compiled = true;
};

} // namespace wyn

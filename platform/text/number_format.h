#pragma once
// Number formatting with the separators of a workstation, in the manner of the
// old platform's format patterns: "0" a digit always shown, "#" a digit shown
// when significant, "." the decimal separator, "," or a blank between digit
// placeholders a thousands grouping, other characters and quoted texts copied,
// ";" separating the positive, negative and zero sections.
// The French workstation writes a blank between thousands and a decimal comma:
// "# ##0.00" gives "1 234,50"; "#.##" gives nothing for 0, as it always did.

#include <QChar>
#include <QString>

namespace text {

class NumberFormat {
public:
    NumberFormat(QChar decimalSeparator, QChar thousandsSeparator);

    static NumberFormat frenchWorkstation();
    // The process-wide form of the main application, which sets the point as
    // decimal separator at start-up.
    static NumberFormat pointDecimal();

    QString formatFloat(const QString& pattern, double value) const;
    // Fixed decimals, no grouping ("%1.2f").
    QString formatFixed(double value, int decimals) const;
    // Fixed decimals with thousands grouping ("%1.0n").
    QString formatNumber(double value, int decimals) const;

    QChar decimalSeparator() const { return m_decimalSeparator; }
    QChar thousandsSeparator() const { return m_thousandsSeparator; }

private:
    struct Section;
    static Section parseSection(const QString& pattern);
    QString formatSection(const Section& section, double value, bool withSign) const;
    QString groupDigits(const QString& digits) const;

    QChar m_decimalSeparator;
    QChar m_thousandsSeparator;
};

} // namespace text

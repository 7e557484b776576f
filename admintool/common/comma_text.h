#pragma once
// The platform's comma text: elements separated by commas or by blanks that
// stand outside double quotes; an element may be enclosed in double quotes,
// inner quotes doubled. Connection parameters travel in this form.

#include <QString>
#include <QStringList>

namespace wyn {

class CommaText {
public:
    static QStringList split(const QString& text);
    // Quotes every element that holds a blank, a control character, a comma or
    // a double quote, so that split() gives the same elements back.
    static QString join(const QStringList& elements);

    // The element name=value helpers of the connection parameters.
    static QString nameOf(const QString& element);
    static QString valueOf(const QString& element);
    static int indexOfName(const QStringList& elements, const QString& name);
};

} // namespace wyn

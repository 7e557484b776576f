#pragma once
// The filter definition block: the conditions of an advanced search carried
// inside the search's own SQL text as a comment, one line per condition with
// its fields joined by ";", so that the builder shows them again next time.
// The mailing-list wizard keeps its conditions the same way. A field that
// holds ";", "*/" or a line break would split a row or end the comment early
// (the server would then read the rest as SQL), so such a field is refused.

#include <QList>
#include <QString>
#include <QStringList>

class TFilterDefinitionBlock {
public:
    static QString beginLine() { return QStringLiteral("/* FILTER_DEFINITION"); }
    static QString endLine() { return QStringLiteral("END_FILTER_DEFINITION */"); }

    // The block's lines for the rows; raises EMainLstSearch for a field canHold refuses.
    static QStringList write(const QList<QStringList>& rows);
    // The rows of every line between a line reading exactly beginLine() and
    // one reading exactly endLine(), split at ";" with empty pieces kept.
    static QList<QStringList> read(const QString& text);

    static bool canHold(const QString& field);
    // Raises EMainLstSearch with refusalMessage() when canHold refuses one of the fields.
    static void check(const QStringList& fields);
    static QString refusalMessage();
};

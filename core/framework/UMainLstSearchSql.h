#pragma once
// Writes the search builder's conditions as the SQL text it hands to the list:
// one line per condition ("where " first, "and " after), then, unless the
// list's columns are aliases, the filter definition block that lets the
// builder show the conditions again. Names are quoted; a value is checked
// against its column's type and written as a quoted literal, or as a number
// once it reads as one, so that nothing typed in a cell becomes SQL of its own.

#include "platform/db/dataset.h"
#include "platform/db/field.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct TSearchCondition {
    QString DONNEE; // the column's display label
    QString OPERATEUR;
    QString VALEUR; // dates as dd/mm/yyyy
};

struct TSearchColumn {
    QString fieldName;
    db::FieldType type = db::FieldType::Unknown;
};

class TMainLstSearchSql {
public:
    // The column a display label names; nullopt when none does.
    using ColumnFinder = std::function<std::optional<TSearchColumn>(const QString& label)>;

    // The lines of the text: leading (the query assistant's statement), the
    // conditions, the block unless useAliases. Raises EMainLstSearch for a
    // condition that cannot be written (checkCondition).
    static QStringList EcritSQL(const QList<TSearchCondition>& rows, const ColumnFinder& columnOf, bool useAliases,
                                const QStringList& leading = {});
    // One condition's line; first: "where " rather than "and ".
    static QString conditionLine(const TSearchCondition& row, const TSearchColumn& column, bool first);
    // Raises EMainLstSearch when the block cannot carry the row or the value
    // does not read as the column's type (a number for numeric columns, a date
    // for date columns).
    static void checkCondition(const TSearchCondition& row, const TSearchColumn& column);

    // The operators offered for a column of the type.
    static QStringList operatorsFor(db::FieldType type);
    static bool isText(db::FieldType type);
    static bool isDate(db::FieldType type);
    static bool isNumber(db::FieldType type);

    // The number as SQL reads it ("," taken for "."); nullopt when the text is not one.
    static std::optional<QString> numberText(const QString& value);
    static bool readsAsDate(const QString& value);

    static QString numberExpectedMessage(const TSearchCondition& row);
    static QString dateExpectedMessage(const TSearchCondition& row);
    static QString unknownColumnMessage(const TSearchCondition& row);
};

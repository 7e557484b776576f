#pragma once
// The one place where SQL text built at run time quotes what it did not write
// itself: names (columns, tables, generators, accounts) and text values that
// cannot be bound as parameters (DDL, the services' statements, generated
// scripts).

#include <QString>

namespace db {

// A name as dialect 3 reads it: a plain name (upper-case letters, digits, "_"
// and "$", beginning with a letter) that is not a reserved word stays bare,
// any other one goes between double quotes with its inner quotes doubled.
// Dialect 1 has no quoted names: the name is upper-cased, as it is stored.
QString quoteIdentifier(const QString& name, int dialect = 3);
// Between double quotes whatever the name holds, inner quotes doubled: for
// generated statements that quote every name alike.
QString delimitedIdentifier(const QString& name);
// 'text' with every inner quote doubled.
QString quoteLiteral(const QString& text);

// Upper-case letters, digits, "_" and "$", beginning with a letter, and not reserved.
bool isPlainIdentifier(const QString& name);
// A reserved word of Firebird 3 (compared without regard to case).
bool isReservedWord(const QString& word);

} // namespace db

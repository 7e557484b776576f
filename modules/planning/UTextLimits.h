#pragma once
// Texts longer than their column. The server refuses them with its own
// English error once the row is written; the windows refuse them before, in
// French and naming the field, and the row stays as typed to be mended.

#include <QString>

#include <initializer_list>

namespace db {
class DataSet;
} // namespace db

namespace planning {

struct TextLimit {
    const char* field;
    const char* label; // as the window names the field
};

QString tooLongText(const QString& label, int length);
// The column's length in characters as the dataset knows it (0: unknown).
int columnLength(const db::DataSet& data, const QString& field);
// Raises the refusal (a DatabaseError with the French text) for the first
// field of limits whose text is longer than its column.
void refuseLongTexts(const db::DataSet& data, std::initializer_list<TextLimit> limits);

} // namespace planning

#pragma once
// A copied record: field names and their values, column by column (the copy
// row and paste row commands of the table window). Empty: nothing copied.

#include <QStringList>
#include <QVariantList>

namespace wyn {

struct RecordValue {
    QStringList names;
    QVariantList values;

    bool isEmpty() const { return names.isEmpty(); }
};

} // namespace wyn

#pragma once
// Routines around datasets: the display text of a field's data type, copying
// the current record into a RecordValue and back, and the two-dimensional
// pivot table of the export wizard.

#include "admintool/common/record_value.h"

#include <QString>

namespace db {
class DataSet;
class Field;
class MemTable;
} // namespace db

namespace wyn {

class DataSetHelpers {
public:
    // The texts by the platform's field-type codes 0 to 35; higher codes give
    // an empty text. String types show their size with `withSize`.
    static QString fieldTypeTextForCode(int code, int size, bool withSize);
    static QString GetFieldTypeText(const db::Field& field, bool withSize);

    // Names and exclusions are comma lists. Without names, every data field
    // with a value whose type is not a BLOB or memo; empty for an empty dataset.
    static RecordValue RecordToVariant(db::DataSet& dataSet, const QString& fieldNames, const QString& excludedNames);
    // Puts the dataset into edit mode and writes the values (not posted);
    // false for an empty record or a field the dataset lacks, the changes so
    // far left in the edit buffer. A dataset that refuses the edit or a value
    // raises its error (db::DatabaseError).
    static bool VariantToRecord(const RecordValue& record, db::DataSet& dataSet, const QString& excludedNames);
    static void ClearRecordVariant(RecordValue& record);

    // One row per distinct row-field value, one column per distinct
    // column-field value, holding the value field's values. Dataset errors
    // reach the caller with the display updates switched on again.
    static void CreatePivotTable(const QString& rowField, const QString& columnField, const QString& valueField,
                                 db::MemTable& target, db::DataSet& source);
};

} // namespace wyn

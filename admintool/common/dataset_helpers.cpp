/*
 * Describes field types, carries a record's values between datasets by field name, and builds a
 * pivot table in memory. Type texts are looked up by number, so a field's type is first mapped to
 * its platform code. RecordToVariant and VariantToRecord form a pair: the first collects names and
 * values in parallel lists, the second writes them into the edit buffer and leaves posting to the
 * caller. CreatePivotTable walks the source twice, once to find the columns and once to fill the
 * rows, because the target's fields must exist before it is opened.
 */
#include "admintool/common/dataset_helpers.h"

#include "platform/db/memtable.h"

#include <array>

namespace wyn {

namespace {

// The platform's codes of the types this dataset layer has.
int codeOf(db::FieldType type)
{
    // The numbers are indexes into the text table of fieldTypeTextForCode, so the two must stay in
    // step. There is no default branch, which lets a compiler warn when a new field type has no
    // case here.
    switch (type) {
    case db::FieldType::String: return 1;
    case db::FieldType::SmallInt: return 2;
    case db::FieldType::Integer: return 3;
    case db::FieldType::Boolean: return 5;
    case db::FieldType::Float: return 6;
    case db::FieldType::Decimal: return 8;
    case db::FieldType::Date: return 9;
    case db::FieldType::Time: return 10;
    case db::FieldType::DateTime: return 11;
    case db::FieldType::Blob: return 15;
    case db::FieldType::Memo: return 16;
    case db::FieldType::FixedChar: return 23;
    case db::FieldType::BigInt: return 25;
    case db::FieldType::Unknown: break;
    }
    // Code 0 selects the table's first text, the one for an unknown type.
    return 0;
}

bool isCopyable(db::FieldType type)
{
    return type != db::FieldType::Blob && type != db::FieldType::Memo && type != db::FieldType::Unknown;
}

QStringList namesOf(const QString& list)
{
    QStringList names;
    for (const QString& name : list.split(u',', Qt::SkipEmptyParts)) {
        const QString trimmed = name.trimmed();
        // A part made of blanks alone survives SkipEmptyParts, so it is dropped after trimming:
        // "A, ,B" gives A and B.
        if (!trimmed.isEmpty())
            names.append(trimmed);
    }
    return names;
}

bool contains(const QStringList& names, const QString& name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

// Display updates off for the life of the guard, also when an error leaves.
class ControlsDisabled {
public:
    // Each disableControls needs its enableControls, which is why the guard cannot be copied: a
    // copy would switch the updates on a second time.
    explicit ControlsDisabled(db::DataSet& dataSet) : m_dataSet(dataSet) { m_dataSet.disableControls(); }
    ~ControlsDisabled() { m_dataSet.enableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    db::DataSet& m_dataSet;
};

} // namespace

QString DataSetHelpers::fieldTypeTextForCode(int code, int size, bool withSize)
{
    // The position of a text is its type code, so entries may not be reordered or removed. The
    // texts are UTF-8, as the first one needs.
    static const std::array<const char*, 36> texts = {"Neznámý",
                                                      "String",
                                                      "16-bit integer",
                                                      "32-bit integer",
                                                      "16-bit unsigned integer",
                                                      "Boolean",
                                                      "Floating-point numeric",
                                                      "Money",
                                                      "Binary-Coded Decimal",
                                                      "Date",
                                                      "Time",
                                                      "Date and time",
                                                      "Fixed number of bytes (binary storage)",
                                                      "Variable number of bytes (binary storage)",
                                                      "Auto-incrementing 32-bit integer counter",
                                                      "Binary Large OBject",
                                                      "Text memo",
                                                      "Bitmap",
                                                      "Formatted text memo",
                                                      "Paradox OLE",
                                                      "dBASE OLE",
                                                      "Typed binary",
                                                      "Output cursor from an Oracle stored procedure",
                                                      "Fixed character",
                                                      "Wide string",
                                                      "Large integer",
                                                      "Abstract Data Type",
                                                      "Array",
                                                      "REF",
                                                      "DataSet",
                                                      "BLOB fields in Oracle 8 tables",
                                                      "CLOB fields in Oracle 8 tables",
                                                      "Data of unknown or undetermined type",
                                                      "References to interfaces (IUnknown)",
                                                      "References to IDispatch interfaces",
                                                      "Globally unique identifier (GUID) values"};
    // The range check comes first because at() would throw for a code outside the table.
    if (code < 0 || code >= int(texts.size()))
        return {};
    const QString text = QString::fromUtf8(texts.at(std::size_t(code)));
    // Codes 1 and 24 are the string and wide string entries; a String field of size 30 shows as
    // String(30). Fixed character, code 23, shows no size.
    if (withSize && (code == 1 || code == 24))
        return QStringLiteral("%1(%2)").arg(text).arg(size);
    return text;
}

QString DataSetHelpers::GetFieldTypeText(const db::Field& field, bool withSize)
{
    return fieldTypeTextForCode(codeOf(field.dataType()), field.size(), withSize);
}

RecordValue DataSetHelpers::RecordToVariant(db::DataSet& dataSet, const QString& fieldNames,
                                            const QString& excludedNames)
{
    QStringList names = namesOf(fieldNames);
    // The exclusions count just in this branch; names given explicitly are taken as they are.
    if (names.isEmpty()) {
        const QStringList excluded = namesOf(excludedNames);
        for (db::Field* field : dataSet.fields()) {
            // Null fields are left out, so writing the record elsewhere later leaves the matching
            // fields there untouched instead of clearing them.
            if (field->kind() == db::FieldKind::Data && !field->isNull() && isCopyable(field->dataType())
                && !contains(excluded, field->fieldName()))
                names.append(field->fieldName());
        }
    }
    RecordValue record;
    // An empty dataset has no current record to read, so the result stays without names and
    // values.
    if (names.isEmpty() || dataSet.isEmpty())
        return record;
    for (const QString& name : names) {
        record.names.append(name);
        record.values.append(dataSet.fieldByName(name)->value());
    }
    return record;
}

bool DataSetHelpers::VariantToRecord(const RecordValue& record, db::DataSet& dataSet, const QString& excludedNames)
{
    // Edit mode is entered before the record is checked, so the dataset is left editing even when
    // false is returned. A dataset already in insert or edit mode keeps its pending changes.
    if (!dataSet.isEditing())
        dataSet.edit();
    // The two lists are read by the same index below, so a difference in length is refused before
    // anything is written.
    if (record.isEmpty() || record.names.size() != record.values.size())
        return false;
    const QStringList excluded = namesOf(excludedNames);
    for (qsizetype column = 0; column < record.names.size(); ++column) {
        if (contains(excluded, record.names.at(column)))
            continue;
        // A record taken from another dataset may name a field this one lacks.
        db::Field* field = dataSet.findField(record.names.at(column));
        // Fields handled before this one keep their new values in the edit buffer; the caller
        // decides whether to cancel or post them.
        if (!field)
            return false;
        field->setValue(record.values.at(column));
    }
    return true;
}

void DataSetHelpers::ClearRecordVariant(RecordValue& record)
{
    record.names.clear();
    record.values.clear();
}

void DataSetHelpers::CreatePivotTable(const QString& rowField, const QString& columnField, const QString& valueField,
                                      db::MemTable& target, db::DataSet& source)
{
    // The guards come first so that both datasets get their display updates back on every way out,
    // including an exception from the calls below.
    ControlsDisabled sourceControls(source);
    ControlsDisabled targetControls(target);
    // The old structure can go once the table is closed; fields are removed from the last to the
    // first until none is left.
    target.close();
    while (target.fieldCount() > 0)
        target.removeField(target.field(target.fieldCount() - 1));
    if (!source.active())
        source.open();
    source.first();

    // These field objects follow the source's current record, so they are fetched once and read
    // anew at each step of both loops.
    db::Field* rows = source.fieldByName(rowField);
    db::Field* columns = source.fieldByName(columnField);
    db::Field* values = source.fieldByName(valueField);
    // With row field Region and column field Quarter the key column is named Region/Quarter.
    const QString keyName = QStringLiteral("%1/%2").arg(rows->fieldName(), columns->fieldName());
    target.addField(keyName, rows->dataType(), rows->size());

    // Value columns take the value field's type, so that the values keep what they hold.
    QStringList columnNames;
    for (source.first(); !source.eof(); source.next()) {
        const QString name = columns->asString();
        // Names differing just in case share one column. A value equal to the key column's name
        // gets none, as it would clash with that column; the second pass skips it by the same
        // test.
        if (!contains(columnNames, name) && name.compare(keyName, Qt::CaseInsensitive) != 0) {
            columnNames.append(name);
            target.addField(name, values->dataType(), values->size());
        }
    }
    target.open();

    db::Field* key = target.fieldByName(keyName);
    for (source.first(); !source.eof(); source.next()) {
        const QVariant rowValue = rows->value();
        db::LocateOptions options;
        options.caseInsensitive = true;
        // Source rows need not be sorted: each one looks for its target row and adds it if
        // missing. North/Q1/10, South/Q1/5 and North/Q2/20 give the row North with 10 and 20, and
        // the row South with 5 and no value set for Q2.
        if (target.locate(keyName, rowValue, options)) {
            target.edit();
        } else {
            target.append();
            key->setValue(rowValue);
        }
        const QString columnName = columns->asString();
        // Values are not summed: when the same row and column pair occurs again, the later value
        // replaces the earlier one.
        if (columnName.compare(keyName, Qt::CaseInsensitive) != 0)
            target.fieldByName(columnName)->setValue(values->value());
        // Posting within the loop lets locate find this row for the next source record.
        target.post();
    }
    // Both datasets end on their first record; a source that was opened here stays open.
    source.first();
    target.first();
}

} // namespace wyn

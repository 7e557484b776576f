#pragma once
// The names of Firebird's column types as generated DDL writes them: the type
// code table, the NUMERIC/DECIMAL and BLOB sub-type names, and the precision
// rule that turns a scaled integer into NUMERIC(p, s) or DECIMAL(p, s).

#include <QString>

namespace wyn {

class TypeTexts {
public:
    // RDB$FIELD_TYPE codes.
    enum FieldType {
        Smallint = 7,
        Integer = 8,
        Quad = 9,
        Float = 10,
        Date = 12,
        Time = 13,
        Char = 14,
        Int64 = 16,
        Boolean = 23,
        DoublePrecision = 27,
        Timestamp = 35,
        Varchar = 37,
        CString = 40,
        BlobId = 45,
        Blob = 261
    };

    // Type name of a code, empty when the code is not in the table. A BIGINT
    // (code 16) is written BIGINT: the dictionary's INT64 is no type of the DDL.
    static QString typeName(int fieldType);
    static bool isKnownType(int fieldType) { return !typeName(fieldType).isEmpty(); }
    // 1 NUMERIC, 2 DECIMAL; empty for any other sub type.
    static QString numericSubTypeName(int subType);
    // 1 TEXT ... 8 EXTERNAL_FILE_DESCRIPTION; any other sub type as its number.
    static QString blobSubTypeText(int subType);

    static bool takesPrecision(int fieldType)
    {
        return fieldType == Smallint || fieldType == Integer || fieldType == Int64;
    }
    // NUMERIC(p, s) / DECIMAL(p, s) when precisionHolds, else the fixed forms of
    // scaled SMALLINT, INTEGER and DOUBLE, else the type name.
    static QString numericTypeText(int fieldType, int scale, int precision, int subType, bool precisionHolds);
    // The variant's precision condition, without the ODS and dialect tests that
    // each caller adds.
    static bool precisionFormApplies(int fieldType, bool precisionKnown, int subType)
    {
        return takesPrecision(fieldType) && precisionKnown && (subType == 1 || subType == 2);
    }
};

} // namespace wyn

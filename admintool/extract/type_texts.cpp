/*
 * Turns Firebird column type codes and their scale, precision and sub type into the words of a DDL
 * column definition. The functions keep no state and can be called in any order. An empty string
 * stands for an unknown code, and numericTypeText relies on that to give up early.
 */
#include "admintool/extract/type_texts.h"

namespace wyn {

QString TypeTexts::typeName(int fieldType)
{
    switch (fieldType) {
    case Smallint: return QStringLiteral("SMALLINT");
    case Integer: return QStringLiteral("INTEGER");
    case Quad: return QStringLiteral("QUAD");
    case Float: return QStringLiteral("FLOAT");
    case Char: return QStringLiteral("CHAR");
    case DoublePrecision: return QStringLiteral("DOUBLE PRECISION");
    case Varchar: return QStringLiteral("VARCHAR");
    case CString: return QStringLiteral("CSTRING");
    case BlobId: return QStringLiteral("BLOB_ID");
    case Blob: return QStringLiteral("BLOB");
    case Time: return QStringLiteral("TIME");
    case Date: return QStringLiteral("DATE");
    case Timestamp: return QStringLiteral("TIMESTAMP");
    case Int64: return QStringLiteral("BIGINT");
    case Boolean: return QStringLiteral("BOOLEAN");
    default: return {};
    }
}

QString TypeTexts::numericSubTypeName(int subType)
{
    if (subType == 1)
        return QStringLiteral("NUMERIC");
    if (subType == 2)
        return QStringLiteral("DECIMAL");
    return {};
}

QString TypeTexts::blobSubTypeText(int subType)
{
    static const char* const names[] = {
        "TEXT", "BLR", "ACL", "RANGES", "SUMMARY", "FORMAT", "TRANSACTION_DESCRIPTION", "EXTERNAL_FILE_DESCRIPTION"};
    // The table starts at sub type 1, hence the shift: 1 reads names[0], TEXT, and 8 reads the
    // last entry. 0 and negative numbers must stay out of the index and come back as digits.
    if (subType >= 1 && subType <= 8)
        return QString::fromLatin1(names[subType - 1]);
    return QString::number(subType);
}

QString TypeTexts::numericTypeText(int fieldType, int scale, int precision, int subType, bool precisionHolds)
{
    if (!isKnownType(fieldType))
        return {};
    // Scale is stored negative, so its sign is turned: scale -2, precision 10 and sub type 2 give
    // DECIMAL(10, 2). The caller must have checked the sub type, since any other than 1 or 2 would
    // leave the name before the bracket empty.
    if (precisionHolds)
        return QStringLiteral("%1(%2, %3)").arg(numericSubTypeName(subType)).arg(precision).arg(-scale);
    // Without a precision the storage type decides it: an INTEGER of scale -3 becomes NUMERIC(9,
    // 3), as 32 bits hold any nine-digit number. The sub type is not looked at here, so this
    // branch never writes DECIMAL.
    if (scale < 0) {
        if (fieldType == Smallint)
            return QStringLiteral("NUMERIC(4, %1)").arg(-scale);
        if (fieldType == Integer)
            return QStringLiteral("NUMERIC(9, %1)").arg(-scale);
        if (fieldType == DoublePrecision)
            return QStringLiteral("NUMERIC(15, %1)").arg(-scale);
        // A scaled BIGINT without precision information (never written by a
        // Firebird server, which always stores it) still needs its scale.
        if (fieldType == Int64)
            return QStringLiteral("NUMERIC(18, %1)").arg(-scale);
    }
    return typeName(fieldType);
}

} // namespace wyn

#pragma once
// Converts a caller's QVariant to the form a parameter's SQL type is sent in:
// QByteArray for text (encoded in the attachment's character set) and BLOB
// content, qlonglong scaled units for SMALLINT/INTEGER/BIGINT/NUMERIC, double,
// QDate, QTime, QDateTime, bool, or a BlobId. Anything that does not convert
// raises DatabaseError before the statement runs.
//
// Rounding: a Decimal, double or text given to a NUMERIC/DECIMAL (or to an
// integer) with more decimals than its scale is rounded half away from zero.

#include "platform/db/column_info.h"

#include <QVariant>

namespace db {

class CharsetCodec;

class ParamConverter {
public:
    explicit ParamConverter(const CharsetCodec& codec) : m_codec(codec) {}

    QVariant convert(const ColumnInfo& param, const QVariant& value) const;

    // Text forms used when a non-text value goes to a text parameter.
    static QString textOf(const QVariant& value);
    static QDate dateFromText(const QString& text);
    static QTime timeFromText(const QString& text);
    static QDateTime dateTimeFromText(const QString& text);

private:
    QByteArray bytesOf(const QVariant& value) const;
    qint64 scaledInteger(const ColumnInfo& param, const QVariant& value) const;
    double floating(const QVariant& value) const;
    QDate date(const QVariant& value) const;
    QTime time(const QVariant& value) const;
    QDateTime dateTime(const QVariant& value) const;
    bool boolean(const QVariant& value) const;
    [[noreturn]] void refuse(const ColumnInfo& param, const QVariant& value) const;

    const CharsetCodec& m_codec;
};

} // namespace db

#pragma once
// The key of one record as it travels from a list's row through the form
// factory into the record window: the key field and its value, and the second
// field and value of records that have one (the history sequence of contacts).
// It names the record window and picks the parameters of the record's
// statement that receive the values.

#include <QString>
#include <QStringList>
#include <QVariant>

class TRecordKey {
public:
    TRecordKey() = default;
    TRecordKey(const QString& mKeyField, const QVariant& mKeyValue, const QString& mKeyField2 = {}, int mKeyValue2 = 0);

    // The key a new record of that field is asked for with: -1, given as text.
    static TRecordKey newRecord(const QString& mKeyField);

    // No value: a list without a current row gives this.
    bool isEmpty() const { return !value.isValid() || value.isNull(); }
    // -1 or "-1": a new record.
    bool isNew() const { return value.toString() == QLatin1String("-1"); }
    // Text keys (article codes) name their windows differently from numbers.
    bool isText() const;
    // The same key with -1 (as text) for its value, as new records are loaded.
    TRecordKey asNewRecord() const;

    // The name a window of this record is found again by: the prefix, the
    // value (a number in decimal, a text without its "-"), and "S" with the
    // second value when it is not 0 (AM009C12, AM009C12S3, AM002GA12B).
    QString windowName(const QString& mName) const;

    // Which of a statement's parameters receives the value: the one named "p"
    // and the key field (pNUM_INDIV), else pKeyValue, else the first.
    QString keyParameter(const QStringList& parameterNames) const;
    // And the second value: "p" and the second field (pSEQ_INDIV), else
    // pKeyValue2, else the first that is not the key's; empty with fewer
    // than two parameters.
    QString secondParameter(const QStringList& parameterNames) const;

    bool operator==(const TRecordKey& other) const;
    bool operator!=(const TRecordKey& other) const { return !(*this == other); }

    QString field;
    QVariant value;
    QString field2;
    int value2 = 0;
};

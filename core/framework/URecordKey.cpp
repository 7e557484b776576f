/*
 * Builds a record's window name from its key and matches the key's two values to a statement's
 * parameters. Both matches try names first and fall back on position, and the second one leaves
 * out the parameter the first one took.
 */
#include "core/framework/URecordKey.h"

namespace {

// Returns the statement's own spelling, whatever the case of the name looked for, so callers can
// compare results exactly.
QString named(const QStringList& parameterNames, const QString& name)
{
    if (name.isEmpty())
        return {};
    for (const QString& parameter : parameterNames)
        if (parameter.compare(name, Qt::CaseInsensitive) == 0)
            return parameter;
    return {};
}

QString fieldParameter(const QString& field)
{
    // Without a field the candidate is empty, and named() refuses it instead of looking for a bare
    // "p".
    return field.isEmpty() ? QString() : u'p' + field;
}

} // namespace

TRecordKey::TRecordKey(const QString& mKeyField, const QVariant& mKeyValue, const QString& mKeyField2, int mKeyValue2)
    : field(mKeyField),
      value(mKeyValue),
      field2(mKeyField2),
      value2(mKeyValue2)
{}

TRecordKey TRecordKey::newRecord(const QString& mKeyField)
{
    return TRecordKey(mKeyField, QStringLiteral("-1"));
}

bool TRecordKey::isText() const
{
    return value.typeId() == QMetaType::QString;
}

TRecordKey TRecordKey::asNewRecord() const
{
    TRecordKey key = *this;
    key.value = QStringLiteral("-1");
    return key;
}

QString TRecordKey::windowName(const QString& mName) const
{
    QString name = mName;
    if (isText())
        name += QString(value.toString()).remove(u'-');
    else
        name += QString::number(value.toLongLong());
    // 0 means no second value, so records without one keep the short name.
    if (value2 != 0)
        name += u'S' + QString::number(value2);
    return name;
}

QString TRecordKey::keyParameter(const QStringList& parameterNames) const
{
    if (parameterNames.isEmpty())
        return {};
    // With field NUM_INDIV and parameters pSEQ_INDIV, pNUM_INDIV, the first candidate finds
    // pNUM_INDIV although it stands second.
    for (const QString& candidate : {fieldParameter(field), QStringLiteral("pKeyValue")})
        if (const QString found = named(parameterNames, candidate); !found.isEmpty())
            return found;
    return parameterNames.first();
}

QString TRecordKey::secondParameter(const QStringList& parameterNames) const
{
    if (parameterNames.size() < 2)
        return {};
    const QString key = keyParameter(parameterNames);
    // A match that is already the key's is passed over, otherwise one parameter would receive both
    // values.
    for (const QString& candidate : {fieldParameter(field2), QStringLiteral("pKeyValue2")})
        if (const QString found = named(parameterNames, candidate); !found.isEmpty() && found != key)
            return found;
    for (const QString& parameter : parameterNames)
        if (parameter != key)
            return parameter;
    return {};
}

bool TRecordKey::operator==(const TRecordKey& other) const
{
    return field == other.field && value == other.value && field2 == other.field2 && value2 == other.value2;
}

/*
 * Converts between the QVariant a dataset holds for a column and what callers, editors and grids
 * work with. Reads go through value(), which asks the dataset for the active row; the typed
 * getters, the edit text and the formatted display text build on it. Writes end in setValue(),
 * which hands the value to the dataset, while coerce() holds the rules for bringing a value to the
 * column's type. Presentation setters keep their setting here, and those that affect a grid tell
 * the dataset. A field whose dataset is gone reads as null and refuses writes.
 */
#include "platform/db/field.h"

#include "platform/db/database_error.h"
#include "platform/db/dataset.h"
#include "platform/db/dataset_format.h"
#include "platform/db/decimal.h"

#include <cmath>
#include <limits>

namespace db {

namespace {

bool isNumeric(FieldType type)
{
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::BigInt:
    case FieldType::Float:
    case FieldType::Decimal: return true;
    default: return false;
    }
}

bool isInteger(FieldType type)
{
    return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::BigInt;
}

// Being noreturn, it lets callers go on without a fallback value. The message shows the label, or
// the field name when no label is set.
[[noreturn]] void conversionError(const Field& field, const QString& text)
{
    throw DatabaseError(
        QStringLiteral("'%1' n'est pas une valeur correcte pour le champ '%2'").arg(text, field.displayName()));
}

// Removes trailing blanks only: leading blanks and other white space stay, and a text made of
// blanks becomes empty.
QString rightTrimmed(const QString& text)
{
    int end = int(text.size());
    while (end > 0 && text[end - 1] == ' ')
        --end;
    return text.left(end);
}

} // namespace

QStringList splitFieldNames(const QString& names)
{
    QStringList result;
    for (const QString& part : names.split(';', Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        // SkipEmptyParts drops the empty part of "A;;B", but a part made of blanks is empty only
        // once trimmed and has to be caught here.
        if (!name.isEmpty())
            result << name;
    }
    return result;
}

// The dataset becomes the QObject parent, so it deletes the field along with itself; code that
// keeps a Field pointer must not outlive it.
Field::Field(DataSet* dataSet, const QString& fieldName, FieldType type, int size, FieldKind kind)
    : QObject(dataSet),
      m_dataSet(dataSet),
      m_fieldName(fieldName),
      m_type(type),
      m_kind(kind),
      m_size(size)
{
    setObjectName(fieldName);
}

Field::~Field() = default;

void Field::focusControl()
{
    if (m_dataSet)
        m_dataSet->notify(DataEvent::FocusControl, this);
}

void Field::setDisplayLabel(const QString& label)
{
    // An unchanged label returns early, so setting it again does not make the dataset announce a
    // new layout.
    if (label == m_displayLabel)
        return;
    m_displayLabel = label;
    if (m_dataSet)
        m_dataSet->fieldLayoutChanged();
}

int Field::displayWidth() const
{
    // The initial -1 means no width was set, so an explicit 0 is honoured and a negative width
    // brings the default for the type back.
    if (m_displayWidth >= 0)
        return m_displayWidth;
    switch (m_type) {
    case FieldType::String:
    case FieldType::FixedChar: return m_size > 0 ? m_size : 20;
    case FieldType::SmallInt: return 6;
    // Wide enough for the longest value, "-2147483648", just as 6 holds "-32768" for SmallInt.
    case FieldType::Integer: return 11;
    case FieldType::BigInt: return 15;
    case FieldType::Float: return 10;
    // Two more than the digits, for a sign and a decimal separator: precision 9 with scale 2 needs
    // 11 characters for "-1234567,89".
    case FieldType::Decimal: return m_precision > 0 ? m_precision + 2 : 20;
    case FieldType::Date:
    case FieldType::Time: return 10;
    case FieldType::DateTime: return 19;
    case FieldType::Boolean: return 5;
    default: return 10;
    }
}

void Field::setDisplayWidth(int characters)
{
    if (characters == m_displayWidth)
        return;
    m_displayWidth = characters;
    if (m_dataSet)
        m_dataSet->fieldLayoutChanged();
}

void Field::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (m_dataSet)
        m_dataSet->fieldLayoutChanged();
}

Qt::Alignment Field::alignment() const
{
    // A separate flag records that an alignment was chosen, because no alignment value is reserved
    // to mean unset. Without it, numbers go right and the rest left.
    if (m_alignmentSet)
        return m_alignment;
    return isNumeric(m_type) ? Qt::AlignRight : Qt::AlignLeft;
}

void Field::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    m_alignmentSet = true;
    // Reported as a data change rather than a layout change, and without comparing with the
    // previous alignment.
    if (m_dataSet)
        m_dataSet->notify(DataEvent::DataSetChanged);
}

void Field::setDisplayFormat(const QString& format)
{
    m_displayFormat = format;
    if (m_dataSet)
        m_dataSet->notify(DataEvent::DataSetChanged);
}

QString Field::validChars() const
{
    // Characters set explicitly win even when they are empty, which lifts the restriction that a
    // numeric type would otherwise impose.
    if (m_validCharsSet)
        return m_validChars;
    if (isInteger(m_type))
        return QStringLiteral("+-0123456789");
    // Both separators, the exponent letters and the blank used between digit groups are let
    // through, so "1 234,5" and "1e3" can be typed.
    if (m_type == FieldType::Float)
        return QStringLiteral("+-0123456789,.eE ");
    if (m_type == FieldType::Decimal)
        return QStringLiteral("+-0123456789,. ");
    return {};
}

// Judges one character without its position: "1-2+" passes for an integer field, and the text as a
// whole is only judged when it is converted.
bool Field::isValidChar(QChar character) const
{
    const QString allowed = validChars();
    return allowed.isEmpty() || allowed.contains(character);
}

// These texts serve both ways: plainText() writes them and coerce() accepts them, so a displayed
// boolean can be read back.
void Field::setBooleanTexts(const QString& trueText, const QString& falseText)
{
    m_trueText = trueText;
    m_falseText = falseText;
}

// Only records the link. The names are not checked here, and the QPointer turns null if the lookup
// dataset is destroyed first.
void Field::setLookup(DataSet* lookupDataSet, const QString& keyFields, const QString& lookupKeyFields,
                      const QString& resultField)
{
    m_lookupDataSet = lookupDataSet;
    m_keyFields = keyFields;
    m_lookupKeyFields = lookupKeyFields;
    m_lookupResultField = resultField;
}

bool Field::canModify() const
{
    // Checked before the dataset is asked, so a read-only or calculated field stays unmodifiable
    // even in an editable dataset.
    if (m_readOnly || m_kind == FieldKind::Calculated || !m_dataSet)
        return false;
    return m_dataSet->canModify();
}

QVariant Field::value() const
{
    return m_dataSet ? m_dataSet->fieldValue(*this) : QVariant();
}

void Field::setValue(const QVariant& value)
{
    // Reading without a dataset quietly gives null, but a write raises, since the value would
    // otherwise be lost unnoticed.
    if (!m_dataSet)
        throw DatabaseError(QStringLiteral("Le champ '%1' n'appartient à aucun jeu de données").arg(m_fieldName));
    m_dataSet->setFieldValue(*this, value);
}

QVariant Field::oldValue() const
{
    return m_dataSet ? m_dataSet->oldFieldValue(*this) : QVariant();
}

// An invalid QVariant is the result for NULL. Blank text also becomes NULL for numbers, dates,
// times and booleans, while the text types keep it as text. Whatever does not fit the type raises
// through conversionError().
QVariant Field::coerce(const QVariant& value) const
{
    if (value.isNull() || !value.isValid())
        return {};
    const int typeId = value.typeId();
    const bool isText = typeId == QMetaType::QString;
    switch (m_type) {
    case FieldType::String:
    case FieldType::Memo:
        // Decimal is a custom metatype, so it is converted explicitly instead of relying on
        // QVariant's built-in conversions.
        if (typeId == qMetaTypeId<Decimal>())
            return value.value<Decimal>().toString();
        return value.toString();
    case FieldType::FixedChar: return rightTrimmed(value.toString());
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::BigInt: {
        qint64 number = 0;
        if (isText) {
            if (value.toString().trimmed().isEmpty())
                return {};
            if (!ValueFormatter::parseInteger(value.toString(), &number))
                conversionError(*this, value.toString());
        } else if (typeId == qMetaTypeId<Decimal>()) {
            // At scale 0 the units are the whole number itself.
            number = value.value<Decimal>().rescaled(0).units();
        } else if (typeId == QMetaType::Double || typeId == QMetaType::Float) {
            const double real = value.toDouble();
            // The bound lies just under the 64-bit limit of about 9.22e18, and NaN and infinities
            // are refused too, because llround() gives no defined result outside its range. Halves
            // round away from zero: 2.5 gives 3 and -2.5 gives -3.
            if (!std::isfinite(real) || std::fabs(real) > 9.2e18)
                conversionError(*this, value.toString());
            number = qint64(std::llround(real));
        } else if (typeId == QMetaType::Bool) {
            number = value.toBool() ? 1 : 0;
        } else {
            bool ok = false;
            number = value.toLongLong(&ok);
            if (!ok)
                conversionError(*this, value.toString());
        }
        if (m_type == FieldType::BigInt)
            return QVariant::fromValue(qlonglong(number));
        const qint64 limit = m_type == FieldType::SmallInt ? 32767 : std::numeric_limits<int>::max();
        // The negative side reaches one further than the positive: for SmallInt, -32768 is
        // accepted and 32768 is refused. The arithmetic is done in 64 bits, so -limit - 1 cannot
        // overflow for Integer either.
        if (number > limit || number < -limit - 1)
            conversionError(*this, QString::number(number));
        return int(number);
    }
    case FieldType::Float: {
        if (typeId == qMetaTypeId<Decimal>())
            return value.value<Decimal>().toDouble();
        if (isText) {
            if (value.toString().trimmed().isEmpty())
                return {};
            double number = 0;
            if (!ValueFormatter::parseDouble(value.toString(), &number))
                conversionError(*this, value.toString());
            return number;
        }
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            conversionError(*this, value.toString());
        return number;
    }
    case FieldType::Decimal: {
        // A field made without precision keeps the scale of the value it gets.
        const bool scaleGiven = m_precision > 0 || m_scale > 0;
        if (typeId == qMetaTypeId<Decimal>())
            return QVariant::fromValue(scaleGiven ? value.value<Decimal>().rescaled(m_scale) : value.value<Decimal>());
        if (isText) {
            if (value.toString().trimmed().isEmpty())
                return {};
            bool ok = false;
            // Blanks separate digit groups and are removed before parsing, so "1 234" is read as
            // 1234.
            Decimal number = Decimal::fromString(QString(value.toString()).remove(' '), &ok);
            if (!ok)
                conversionError(*this, value.toString());
            return QVariant::fromValue(scaleGiven ? number.rescaled(m_scale) : number);
        }
        // A double carries no scale of its own, so four decimals are kept when the field has none.
        if (typeId == QMetaType::Double || typeId == QMetaType::Float)
            return QVariant::fromValue(Decimal::fromDouble(value.toDouble(), scaleGiven ? m_scale : 4));
        bool ok = false;
        const qint64 number = value.toLongLong(&ok);
        if (!ok)
            conversionError(*this, value.toString());
        // Whole numbers start at scale 0 and take the field's scale: 12 in a field of scale 2
        // becomes 12.00, held as 1200 units.
        return QVariant::fromValue(Decimal(number, 0).rescaled(m_scale));
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        QDateTime moment;
        // A plain date becomes midnight of that day. Both types share this path, and a Date field
        // drops the time part at the end.
        if (typeId == QMetaType::QDate)
            moment = QDateTime(value.toDate(), QTime(0, 0));
        else if (typeId == QMetaType::QDateTime)
            moment = value.toDateTime();
        else if (isText) {
            if (value.toString().trimmed().isEmpty())
                return {};
            if (!ValueFormatter::parseDateTime(value.toString(), &moment))
                conversionError(*this, value.toString());
        } else
            conversionError(*this, value.toString());
        if (m_type == FieldType::Date)
            return moment.date();
        return moment;
    }
    case FieldType::Time: {
        if (typeId == QMetaType::QTime)
            return value;
        if (typeId == QMetaType::QDateTime)
            return value.toDateTime().time();
        QTime time;
        if (isText) {
            if (value.toString().trimmed().isEmpty())
                return {};
            if (ValueFormatter::parseTime(value.toString(), &time))
                return time;
        }
        // Reached by unparsable text and by types that hold no time, such as numbers. As the call
        // never returns, control cannot run on into the Boolean case.
        conversionError(*this, value.toString());
    }
    case FieldType::Boolean:
        if (isText) {
            const QString text = value.toString().trimmed();
            if (text.isEmpty())
                return {};
            // The field's own texts are accepted besides "1" and "true", ignoring case, so neutral
            // input still works when custom texts are set.
            if (text.compare(m_trueText, Qt::CaseInsensitive) == 0 || text == "1"
                || text.compare("true", Qt::CaseInsensitive) == 0)
                return true;
            if (text.compare(m_falseText, Qt::CaseInsensitive) == 0 || text == "0"
                || text.compare("false", Qt::CaseInsensitive) == 0)
                return false;
            conversionError(*this, text);
        }
        return value.toBool();
    case FieldType::Blob: return value.toByteArray();
    case FieldType::Unknown: return value;
    }
    // Every enumerator has returned or raised above; this only answers a type value outside the
    // enum.
    return value;
}

QString Field::plainText(const QVariant& value) const
{
    if (value.isNull())
        return {};
    switch (m_type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::BigInt:
    case FieldType::Float:
    case FieldType::Decimal: return ValueFormatter::plainNumber(value);
    case FieldType::Date: return ValueFormatter::plainDate(value.toDate());
    case FieldType::Time: return ValueFormatter::plainTime(value.toTime());
    case FieldType::DateTime: return ValueFormatter::plainDateTime(value.toDateTime());
    case FieldType::Boolean: return value.toBool() ? m_trueText : m_falseText;
    default:
        // The value may be a Decimal although the field's type is not, for example in an Unknown
        // field, which coerce() passes through unchanged.
        if (value.typeId() == qMetaTypeId<Decimal>())
            return ValueFormatter::plainNumber(value);
        return value.toString();
    }
}

QString Field::textOf(const QVariant& value, bool display) const
{
    const QString format = display ? m_displayFormat : m_editFormat;
    // NULL never reaches the formatters, which would be given a default value to print. A format
    // on a text or boolean field is ignored by the switch below.
    if (value.isNull() || format.isEmpty())
        return plainText(value);
    switch (m_type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::BigInt:
    case FieldType::Float:
    case FieldType::Decimal: return ValueFormatter::formatNumber(value, format);
    case FieldType::Date: return ValueFormatter::formatDate(value.toDate(), format);
    case FieldType::Time: return ValueFormatter::formatTime(value.toTime(), format);
    case FieldType::DateTime: return ValueFormatter::formatDateTime(value.toDateTime(), format);
    default: return plainText(value);
    }
}

QString Field::asString() const
{
    return plainText(value());
}

void Field::setAsString(const QString& text)
{
    setValue(text);
}

int Field::asInteger() const
{
    const QVariant current = value();
    // NULL reads as 0, so a caller that must tell it from a stored zero has to ask isNull().
    if (current.isNull())
        return 0;
    if (current.typeId() == qMetaTypeId<Decimal>())
        return int(current.value<Decimal>().rescaled(0).units());
    if (current.typeId() == QMetaType::QString) {
        qint64 number = 0;
        if (!ValueFormatter::parseInteger(current.toString(), &number))
            conversionError(*this, current.toString());
        return int(number);
    }
    return current.toInt();
}

// Follows asInteger() but keeps all 64 bits; use it for BigInt columns, whose values may not fit
// an int.
qint64 Field::asLargeInt() const
{
    const QVariant current = value();
    if (current.isNull())
        return 0;
    if (current.typeId() == qMetaTypeId<Decimal>())
        return current.value<Decimal>().rescaled(0).units();
    if (current.typeId() == QMetaType::QString) {
        qint64 number = 0;
        if (!ValueFormatter::parseInteger(current.toString(), &number))
            conversionError(*this, current.toString());
        return number;
    }
    return current.toLongLong();
}

double Field::asDouble() const
{
    const QVariant current = value();
    if (current.isNull())
        return 0;
    if (current.typeId() == qMetaTypeId<Decimal>())
        return current.value<Decimal>().toDouble();
    if (current.typeId() == QMetaType::QString) {
        double number = 0;
        if (!ValueFormatter::parseDouble(current.toString(), &number))
            conversionError(*this, current.toString());
        return number;
    }
    return current.toDouble();
}

Decimal Field::asDecimal() const
{
    const QVariant current = value();
    // The zero given for NULL carries the field's scale, whereas a stored Decimal is returned with
    // the scale it already has.
    if (current.isNull())
        return Decimal(0, m_scale);
    if (current.typeId() == qMetaTypeId<Decimal>())
        return current.value<Decimal>();
    if (current.typeId() == QMetaType::Double)
        return Decimal::fromDouble(current.toDouble(), m_scale > 0 ? m_scale : 4);
    if (current.typeId() == QMetaType::QString) {
        Decimal number;
        if (!ValueFormatter::parseDecimal(current.toString(), m_scale, &number))
            conversionError(*this, current.toString());
        return number;
    }
    // Integers come back at scale 0, not rescaled to the field as coerce() does.
    return Decimal(current.toLongLong(), 0);
}

QDateTime Field::asDateTime() const
{
    const QVariant current = value();
    if (current.typeId() == QMetaType::QDate)
        return QDateTime(current.toDate(), QTime(0, 0));
    // A QDateTime needs a date, so a time on its own gets this fixed day; only the time part of
    // the result carries data.
    if (current.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), current.toTime());
    if (current.typeId() == QMetaType::QString) {
        QDateTime moment;
        // Empty text is not an error: it returns the default QDateTime, which is invalid, as NULL
        // does.
        if (!current.toString().isEmpty() && !ValueFormatter::parseDateTime(current.toString(), &moment))
            conversionError(*this, current.toString());
        return moment;
    }
    return current.toDateTime();
}

QDate Field::asDate() const
{
    // NULL gives an invalid QDate, and a Time field gives the fixed day that asDateTime() fills
    // in.
    return asDateTime().date();
}

bool Field::asBoolean() const
{
    const QVariant current = value();
    if (current.isNull())
        return false;
    // Coercion goes to the field's own type. A Boolean field thus applies its own texts, while a
    // String field stays text and follows QVariant's rule, where empty, "0" and "false" are false.
    if (current.typeId() == QMetaType::QString)
        return coerce(current).toBool();
    // Units are zero only for a zero value, whatever the scale: 0.01 at scale 2 has 1 unit and
    // counts as true.
    if (current.typeId() == qMetaTypeId<Decimal>())
        return current.value<Decimal>().units() != 0;
    return current.toBool();
}

QString Field::displayText() const
{
    // Grids show a marker for BLOB contents; their text is asString().
    QString text;
    if (m_type == FieldType::Memo)
        text = isNull() ? QStringLiteral("(memo)") : QStringLiteral("(MEMO)");
    else if (m_type == FieldType::Blob)
        text = isNull() ? QStringLiteral("(blob)") : QStringLiteral("(BLOB)");
    else
        text = textOf(value(), true);
    // The handler runs last and receives the finished text, BLOB markers included, so it can
    // adjust or replace it. The cast is needed because handlers take a non-const Field.
    if (onGetText)
        onGetText(const_cast<Field&>(*this), text, true);
    return text;
}

QString Field::editText() const
{
    // Memo and BLOB fields get no marker here, so an editor starts from the content itself.
    QString text = textOf(value(), false);
    if (onGetText)
        onGetText(const_cast<Field&>(*this), text, false);
    return text;
}

void Field::setEditText(const QString& text)
{
    // A handler replaces the default entirely: nothing is stored unless it sets the value itself.
    if (onSetText) {
        onSetText(*this, text);
        return;
    }
    // Emptying the editor means NULL for numbers, dates, booleans and binary BLOBs. Text fields
    // pass the empty string on, which is a value distinct from NULL.
    if (text.isEmpty() && m_type != FieldType::String && m_type != FieldType::FixedChar && m_type != FieldType::Memo) {
        clear();
        return;
    }
    setValue(text);
}

} // namespace db

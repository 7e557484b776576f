/*
 * Streams a result set to a device as one XML document while the rows arrive. The constructor
 * opens the root element, writeFields describes the columns and leaves the row section open, each
 * writeRow adds one element to it, and finish closes what is still open, so the calls must come in
 * that order. The columns and the attribute names chosen for them are kept from writeFields, and
 * writeRow matches its values to them by position. A failed write is reported only by finish.
 */
#include "admintool/transfer/data_packet_writer.h"

#include "admintool/common/wyn_error.h"
#include "platform/db/column_info.h"
#include "platform/db/decimal.h"

#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QRegularExpression>
#include <QTime>

namespace wyn {

namespace {

// Firebird's XSQLVAR codes.
constexpr int kSqlText = 452;
constexpr int kSqlVarying = 448;
constexpr int kSqlShort = 500;
constexpr int kSqlLong = 496;
constexpr int kSqlInt64 = 580;
constexpr int kSqlFloat = 482;
constexpr int kSqlDouble = 480;
constexpr int kSqlDFloat = 530;
constexpr int kSqlTimestamp = 510;
constexpr int kSqlTypeTime = 560;
constexpr int kSqlTypeDate = 570;
constexpr int kSqlBoolean = 32764;

// XML reserves names that begin with "xml" in any case, so these fail like a malformed name:
// "ORDER_ID" passes, "2ND" and "XmlData" do not.
bool isXmlName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]*$"));
    return pattern.match(name).hasMatch() && !name.startsWith(QStringLiteral("xml"), Qt::CaseInsensitive);
}

// The digits that fit whole into the storage size: 2 bytes reach 32767, so 4 digits; 4 bytes reach
// 2147483647, so 9; any other length counts as 8 bytes with 18.
int precisionOf(const db::ColumnInfo& column)
{
    return column.length == 2 ? 4 : column.length == 4 ? 9 : 18;
}

} // namespace

DataPacketWriter::DataPacketWriter(QIODevice& device) : m_device(device), m_xml(&device)
{
    m_xml.setAutoFormatting(true);
    m_xml.writeStartDocument();
    m_xml.writeStartElement(QStringLiteral("DATAPACKET"));
    m_xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
}

QString DataPacketWriter::fieldType(const db::ColumnInfo& column)
{
    // Tested before the switch because a scaled number shares its code with the plain integer:
    // kSqlLong is "fixed" at scale -2 but "i4" at scale 0.
    if (column.scale < 0 && (column.sqlType == kSqlShort || column.sqlType == kSqlLong || column.sqlType == kSqlInt64))
        return QStringLiteral("fixed");
    switch (column.sqlType) {
    case kSqlShort: return QStringLiteral("i2");
    case kSqlLong: return QStringLiteral("i4");
    case kSqlInt64: return QStringLiteral("i8");
    case kSqlFloat:
    case kSqlDouble:
    case kSqlDFloat: return QStringLiteral("r8");
    case kSqlText:
    case kSqlVarying: return QStringLiteral("string");
    case kSqlTypeDate: return QStringLiteral("date");
    case kSqlTypeTime: return QStringLiteral("time");
    case kSqlTimestamp: return QStringLiteral("dateTime");
    case kSqlBoolean: return QStringLiteral("boolean");
    default: return QStringLiteral("bin.hex");
    }
}

void DataPacketWriter::writeFields(const QList<db::ColumnInfo>& columns)
{
    m_columns = columns;
    m_xml.writeStartElement(QStringLiteral("METADATA"));
    m_xml.writeStartElement(QStringLiteral("FIELDS"));
    for (int index = 0; index < columns.size(); ++index) {
        const db::ColumnInfo& column = columns.at(index);
        const QString name = column.displayName();
        // Case is ignored, so a second column "Id" after "ID" counts as a repeat and is written as
        // F2. One name is appended per column to keep the indexes equal to those of m_columns;
        // calling this twice would break that.
        const bool ownName = isXmlName(name) && !m_rowNames.contains(name, Qt::CaseInsensitive);
        m_rowNames.append(ownName ? name : QStringLiteral("F%1").arg(index + 1));
        const QString type = fieldType(column);
        m_xml.writeEmptyElement(QStringLiteral("FIELD"));
        m_xml.writeAttribute(QStringLiteral("attrname"), name);
        m_xml.writeAttribute(QStringLiteral("fieldtype"), type);
        if (!ownName)
            m_xml.writeAttribute(QStringLiteral("rowattr"), m_rowNames.last());
        if (type == u"fixed") {
            m_xml.writeAttribute(QStringLiteral("DECIMALS"), QString::number(-column.scale));
            m_xml.writeAttribute(QStringLiteral("WIDTH"), QString::number(precisionOf(column)));
        } else if (type == u"string") {
            m_xml.writeAttribute(QStringLiteral("WIDTH"), QString::number(column.length));
        } else if (type == u"bin.hex") {
            m_xml.writeAttribute(QStringLiteral("SUBTYPE"),
                                 column.isTextBlob() ? QStringLiteral("Text") : QStringLiteral("Binary"));
        }
    }
    m_xml.writeEndElement();
    m_xml.writeEndElement();
    m_xml.writeStartElement(QStringLiteral("ROWDATA"));
}

QString DataPacketWriter::valueText(const QVariant& value, const db::ColumnInfo& column)
{
    if (value.metaType() == QMetaType::fromType<db::Decimal>())
        return value.value<db::Decimal>().toString();
    switch (value.metaType().id()) {
    case QMetaType::Double:
    // 17 significant digits let a reader get back the same double; 0.1 is written as
    // 0.10000000000000001.
    case QMetaType::Float: return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QDate: return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime: return value.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::QByteArray:
        // Text bytes are read as Latin-1, one character per byte; other bytes become two digits
        // each, so 0A FF gives "0AFF".
        if (column.isText())
            return QString::fromLatin1(value.toByteArray());
        return QString::fromLatin1(value.toByteArray().toHex().toUpper());
    default: return value.toString();
    }
}

void DataPacketWriter::writeRow(const QVariantList& values)
{
    m_xml.writeEmptyElement(QStringLiteral("ROW"));
    // Stops at the shorter list, so values beyond the described columns are dropped.
    for (int index = 0; index < values.size() && index < m_columns.size(); ++index) {
        if (!values.at(index).isNull())
            m_xml.writeAttribute(m_rowNames.at(index), valueText(values.at(index), m_columns.at(index)));
    }
}

void DataPacketWriter::finish()
{
    m_xml.writeEndElement();
    m_xml.writeEndElement();
    m_xml.writeEndDocument();
    // The writer keeps its error state, so one check after the last tag covers the earlier writes
    // too.
    if (m_xml.hasError())
        throw WynError(m_device.errorString());
}

} // namespace wyn

/*
 * Decodes a byte stream into a tree of objects by recursive descent. Hexadecimal text is turned
 * into bytes, the four-byte signature is checked, then objects read their properties and children,
 * and values read their nested values. Bytes are consumed through take(), which checks the
 * remaining length and moves the shared position, while peek() only looks ahead for an end marker.
 * Depth and item limits bound the work, and a failed check ends the whole read with a ReportError.
 */
#include "platform/report/dfm_reader.h"

#include "platform/report/report_error.h"

#include <QStringList>
#include <QtEndian>

#include <cctype>
#include <cmath>

namespace report {

namespace {

// The value types of the stream.
enum ValueType : quint8 {
    // The numbers are the type bytes of the stream and cannot be renumbered. Zero also serves as
    // the end marker of lists and of an object's children.
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
    vaDouble = 21,
};

[[noreturn]] void malformed()
{
    throw ReportError(QStringLiteral("Réglages enregistrés illisibles"));
}

// An 80-bit extended float, sign, 15-bit exponent and 64-bit mantissa.
double extendedToDouble(const QByteArray& bytes)
{
    const quint64 mantissa = qFromLittleEndian<quint64>(bytes.constData());
    const quint16 signAndExponent = qFromLittleEndian<quint16>(bytes.constData() + 8);
    const int exponent = int(signAndExponent & 0x7fff);
    if (exponent == 0 && mantissa == 0)
        return 0;
    // The mantissa counts units of 2^-63, hence the extra 63. For 1.0 the mantissa is 2^63 and the
    // exponent 16383, so ldexp(2^63, -63) gives 1.
    const double value = std::ldexp(double(mantissa), exponent - 16383 - 63);
    return (signAndExponent & 0x8000) ? -value : value;
}

} // namespace

// The first match in stored order wins. An absent name gives an invalid QVariant, the same as a
// stored nil or a skipped binary value.
QVariant DfmObject::property(const QString& name) const
{
    for (const auto& [key, value] : properties)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

DfmObject DfmReader::readHex(const QString& hex)
{
    const QByteArray text = hex.trimmed().toLatin1();
    // fromHex() passes over characters that are not hexadecimal, so they must be refused before it
    // runs.
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            malformed();
    if (text.size() % 2 != 0)
        malformed();
    return read(QByteArray::fromHex(text));
}

DfmObject DfmReader::read(const QByteArray& bytes)
{
    DfmReader reader(bytes);
    if (reader.take(4) != QByteArrayLiteral("TPF0"))
        malformed();
    return reader.readObject(0);
}

DfmObject DfmReader::readObject(int depth)
{
    if (depth > maximumDepth)
        malformed();
    countItem();
    DfmObject object;
    const quint8 first = peek();
    if ((first & 0xf0) == 0xf0) { // filer flags; a child position follows the second one
        byte();
        if (first & 0x02)
            readValue(depth + 1);
    }
    object.className = shortString();
    object.name = shortString();
    for (QString name = shortString(); !name.isEmpty(); name = shortString())
        object.properties.emplace_back(name, readValue(depth + 1));
    while (peek() != vaNull)
        object.children.push_back(readObject(depth + 1));
    byte();
    return object;
}

QVariant DfmReader::readValue(int depth)
{
    if (depth > maximumDepth)
        malformed();
    countItem();
    switch (byte()) {
    case vaNull:
    case vaNil: return {};
    case vaList: {
        QStringList texts;
        while (peek() != vaNull)
            texts << readValue(depth + 1).toString();
        byte();
        return texts;
    }
    // integer() leaves one and two bytes unsigned, so the narrowing casts bring the sign back:
    // 0xff is read as 255 and becomes -1.
    case vaInt8: return qint64(qint8(integer(1)));
    case vaInt16: return qint64(qint16(integer(2)));
    case vaInt32: return qint64(qint32(integer(4)));
    case vaInt64: return integer(8);
    case vaExtended: return extendedToDouble(take(10));
    case vaSingle: {
        const QByteArray raw = take(4);
        return double(qFromLittleEndian<float>(raw.constData()));
    }
    case vaDouble:
    case vaDate: {
        const QByteArray raw = take(8);
        return qFromLittleEndian<double>(raw.constData());
    }
    // The stream holds ten-thousandths: 12345 gives 1.2345.
    case vaCurrency: return double(integer(8)) / 10000.0;
    case vaString:
    case vaIdent: return shortString();
    case vaFalse: return false;
    case vaTrue: return true;
    case vaBinary: take(integer(4)); return {};
    case vaSet: {
        QStringList members;
        for (QString member = shortString(); !member.isEmpty(); member = shortString())
            members << member;
        return members.join(QLatin1Char(','));
    }
    case vaLString: return QString::fromLatin1(take(integer(4)));
    case vaUTF8String: return QString::fromUtf8(take(integer(4)));
    case vaWString: {
        const qint64 characters = integer(4);
        // The length counts UTF-16 units of two bytes. Taking the bytes before the text is
        // allocated keeps a false length from reserving memory.
        const QByteArray raw = take(characters * 2);
        QString text(int(characters), Qt::Uninitialized);
        for (qint64 i = 0; i < characters; ++i)
            text[int(i)] = QChar(qFromLittleEndian<quint16>(raw.constData() + 2 * i));
        return text;
    }
    case vaCollection: skipCollection(depth + 1); return {};
    default: malformed();
    }
}

void DfmReader::skipCollection(int depth)
{
    while (peek() != vaNull) {
        const quint8 type = peek();
        if (type == vaInt8 || type == vaInt16 || type == vaInt32)
            readValue(depth); // the item's order
        for (QString name = shortString(); !name.isEmpty(); name = shortString())
            readValue(depth + 1);
    }
    byte();
}

quint8 DfmReader::peek() const
{
    if (m_position >= m_bytes.size())
        malformed();
    return quint8(m_bytes.at(int(m_position)));
}

quint8 DfmReader::byte()
{
    return quint8(take(1).at(0));
}

qint64 DfmReader::integer(int size)
{
    const QByteArray raw = take(size);
    qint64 value = 0;
    // The lowest byte comes first, so the loop runs from the last: 0x10 0x27 gives 39, then 39 *
    // 256 + 16 = 10000.
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(raw[i]);
    // A four-byte length of 0xffffffff becomes -1 here, which take() refuses.
    if (size == 4)
        value = qint32(value);
    return value;
}

QByteArray DfmReader::take(qint64 size)
{
    // The size is compared with what remains instead of being added to the position, so a huge
    // size cannot overflow the sum.
    if (size < 0 || size > m_bytes.size() - m_position)
        malformed();
    const QByteArray part = m_bytes.mid(int(m_position), int(size));
    m_position += size;
    return part;
}

QString DfmReader::shortString()
{
    return QString::fromLatin1(take(byte()));
}

void DfmReader::countItem()
{
    if (++m_items > maximumItems)
        malformed();
}

} // namespace report

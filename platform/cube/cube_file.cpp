/*
 * Writes a cube store and a layout text to one binary file and reads them back. The order is fixed
 * on both sides: marker, version, field and row counts, all field descriptions, one column per
 * field, then the layout text; writeField and readField, like writeColumn and readColumn, must
 * therefore change together. Writing gathers bytes in a ByteWriter and empties it to the device
 * after the header, each column and the layout. Reading goes through a ByteReader that checks
 * lengths, and numbers are tested before they serve as enums or row codes; a failed check throws a
 * CubeFileError.
 */
#include "platform/cube/cube_file.h"

#include "platform/cube/cube_file_error.h"

#include <QIODevice>
#include <QtEndian>

#include <cstring>
#include <limits>

namespace cube {

namespace {

// Must equal the length of marker(): write compares against it and read starts just after it.
constexpr int kMarkerSize = 8;
constexpr qint64 kMillisecondsPerDay = 86400000;
// These name the last enumerator of each enum, and the enums are stored by number, so an
// enumerator added at the end must be taken up here and the existing ones must keep their order.
constexpr int kLastKind = int(ValueKind::Boolean);
constexpr int kLastPart = int(DatePart::Day);
constexpr int kLastFormat = int(DisplayFormat::MonthName);
constexpr int kMaximumScale = 18;

// Little-endian numbers and UTF-8 texts with their byte length in front.
class ByteWriter {
public:
    template <typename Number>
    void number(Number value)
    {
        // The type of the argument sets the width in the file, hence the explicit casts at many of
        // the calls.
        char bytes[sizeof(Number)];
        qToLittleEndian(value, bytes);
        m_bytes.append(bytes, qsizetype(sizeof(Number)));
    }
    void real(double value)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        number(bits);
    }
    void text(const QString& text)
    {
        const QByteArray bytes = text.toUtf8();
        // The length counts UTF-8 bytes, not characters: "Année" is written as 6.
        number(quint32(bytes.size()));
        m_bytes.append(bytes);
    }
    // Hands what was gathered to the device, so that a large cube is never held twice.
    void flushTo(QIODevice& device)
    {
        if (device.write(m_bytes) != m_bytes.size())
            throw CubeFileError("écriture impossible : " + device.errorString().toStdString());
        m_bytes.clear();
    }

private:
    QByteArray m_bytes;
};

// Every read is checked against what is left of the file.
class ByteReader {
public:
    // Only a reference to the bytes is kept, so they must outlive the reader.
    ByteReader(const QByteArray& bytes, qsizetype start) : m_bytes(bytes), m_position(start) {}

    qsizetype remaining() const { return m_bytes.size() - m_position; }
    void need(qint64 count) const
    {
        if (count < 0 || count > remaining())
            throw CubeFileError("le fichier est tronqué");
    }
    template <typename Number>
    Number number()
    {
        need(qint64(sizeof(Number)));
        const Number value = qFromLittleEndian<Number>(m_bytes.constData() + m_position);
        m_position += qsizetype(sizeof(Number));
        return value;
    }
    double real()
    {
        const quint64 bits = number<quint64>();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    QString text(int limit = CubeFile::maximumTextBytes)
    {
        const quint32 size = number<quint32>();
        if (size > quint32(limit))
            throw CubeFileError("un texte dépasse sa taille permise");
        need(size);
        const QString text = QString::fromUtf8(m_bytes.constData() + m_position, qsizetype(size));
        m_position += qsizetype(size);
        return text;
    }
    QByteArray raw(qsizetype size)
    {
        need(size);
        const QByteArray bytes = m_bytes.mid(m_position, size);
        m_position += size;
        return bytes;
    }
    // A count of items of at least itemSize bytes each, which the rest of the file must hold.
    quint32 count(qint64 itemSize)
    {
        const quint32 value = number<quint32>();
        // Tested before the caller reserves memory: 1000 keys of 8 bytes need 8000 bytes left in
        // the file. The product is taken in 64 bits, so it does not wrap for such sizes.
        need(qint64(value) * itemSize);
        return value;
    }

private:
    const QByteArray& m_bytes;
    qsizetype m_position;
};

void writeField(ByteWriter& out, const CubeField& field)
{
    out.text(field.key);
    out.text(field.name);
    out.text(field.caption);
    out.number(quint8(field.kind));
    out.number(quint8(field.part));
    out.number(quint8(field.format));
    out.number(quint8(field.scale));
}

void writeColumn(ByteWriter& out, const CubeColumn& column, int rowCount)
{
    out.number(quint8(column.hasNull ? 1 : 0));
    out.number(quint8(column.wideIntegers ? 1 : 0));
    // All three vectors are written, whatever the kind; an empty one costs just its count of 0.
    out.number(quint32(column.keys.size()));
    for (qint64 key : column.keys)
        out.number(key);
    out.number(quint32(column.doubles.size()));
    for (double value : column.doubles)
        out.real(value);
    out.number(quint32(column.texts.size()));
    for (const QString& text : column.texts)
        out.text(text);
    // Codes follow the members so that readColumn knows the member count when it checks them.
    for (int row = 0; row < rowCount; ++row)
        out.number(column.codes.at(size_t(row)));
}

CubeField readField(ByteReader& in)
{
    CubeField field;
    field.key = in.text(1000);
    field.name = in.text(1000);
    field.caption = in.text(1000);
    // Kept as plain numbers until the range check; a kind of 8 is refused, Boolean being 7, the
    // last.
    const int kind = in.number<quint8>();
    const int part = in.number<quint8>();
    const int format = in.number<quint8>();
    const int scale = in.number<quint8>();
    if (field.key.isEmpty() || kind > kLastKind || part > kLastPart || format > kLastFormat || scale > kMaximumScale)
        throw CubeFileError("la description d'un champ est invalide");
    field.kind = ValueKind(kind);
    field.part = DatePart(part);
    field.format = DisplayFormat(format);
    field.scale = scale;
    return field;
}

bool keyInBounds(const CubeField& field, qint64 key)
{
    switch (field.kind) {
    case ValueKind::Boolean: return key == 0 || key == 1;
    // The last millisecond of a day is 86399999; 86400000 would already be the next day.
    case ValueKind::Time: return key >= 0 && key < kMillisecondsPerDay;
    case ValueKind::Date: return key > -100000000 && key < 100000000;
    case ValueKind::DateTime: return key > -100000000 * kMillisecondsPerDay && key < 100000000 * kMillisecondsPerDay;
    case ValueKind::Integer: return true;
    case ValueKind::Decimal: return true;
    default: return false;
    }
}

// The members after the null slot must stand in ascending order, as the lookups of a member assume.
template <typename Value>
void checkAscending(const std::vector<Value>& members, bool hasNull)
{
    // Starts at the first pair of real members: with a null, slots 1 and 2 are compared and slot 0
    // is left out.
    for (size_t index = (hasNull ? 2 : 1); index < members.size(); ++index) {
        // Written as a negated less-than, so equal neighbours fail too, and so does a NaN beside
        // another member.
        if (!(members[index - 1] < members[index]))
            throw CubeFileError("les membres d'un champ ne sont pas dans l'ordre");
    }
}

CubeColumn readColumn(ByteReader& in, const CubeField& field, int rowCount)
{
    CubeColumn column;
    const quint8 hasNull = in.number<quint8>();
    const quint8 wide = in.number<quint8>();
    if (hasNull > 1 || wide > 1)
        throw CubeFileError("un indicateur de colonne est invalide");
    column.hasNull = hasNull == 1;
    column.wideIntegers = wide == 1;
    const quint32 keyCount = in.count(sizeof(qint64));
    column.keys.reserve(keyCount);
    for (quint32 index = 0; index < keyCount; ++index)
        column.keys.push_back(in.number<qint64>());
    const quint32 doubleCount = in.count(sizeof(double));
    column.doubles.reserve(doubleCount);
    for (quint32 index = 0; index < doubleCount; ++index)
        column.doubles.push_back(in.real());
    const quint32 textCount = in.count(sizeof(quint32));
    column.texts.reserve(textCount);
    for (quint32 index = 0; index < textCount; ++index)
        column.texts.push_back(in.text());

    const bool keyed = field.kind != ValueKind::Text && field.kind != ValueKind::Float;
    const size_t members = column.memberCount();
    // The vector of the field's kind must hold every member and the other two none. A column
    // marked as having a null but with an empty vector fails as well, since memberCount then gives
    // 1 against a size of 0.
    if ((keyed                                ? column.keys.size()
             : field.kind == ValueKind::Float ? column.doubles.size()
                                              : column.texts.size())
            != members
        || (keyed                                ? doubleCount + textCount
                : field.kind == ValueKind::Float ? keyCount + textCount
                                                 : keyCount + doubleCount)
            != 0
        || (column.hasNull && members == 0))
        throw CubeFileError("les membres d'un champ ne correspondent pas à son type");
    for (size_t index = column.hasNull ? 1 : 0; keyed && index < column.keys.size(); ++index) {
        if (!keyInBounds(field, column.keys[index]))
            throw CubeFileError("un membre est hors de ses bornes");
    }
    // Texts are not tested, since their order depends on the collation; codeOf falls back to a
    // plain scan for them.
    checkAscending(column.keys, column.hasNull);
    checkAscending(column.doubles, column.hasNull);

    // Asked for before the codes are allocated, so a large rowCount in a short file fails here
    // first.
    in.need(qint64(rowCount) * qint64(sizeof(quint32)));
    std::vector<quint32> codes(static_cast<size_t>(rowCount));
    for (quint32& code : codes) {
        code = in.number<quint32>();
        // A code serves later as an index into the member vector, so it must stay below the member
        // count; in a column without members any row is refused.
        if (code >= members)
            throw CubeFileError("une ligne désigne un membre absent");
    }
    column.codes.assign(codes, members);
    return column;
}

} // namespace

QByteArray CubeFile::marker()
{
    return QByteArrayLiteral("TCUBE\r\n\x1a");
}

void CubeFile::write(QIODevice& device, const CubeStore& store, const QString& layoutText, const Step& step)
{
    if (device.write(marker()) != kMarkerSize)
        throw CubeFileError("écriture impossible : " + device.errorString().toStdString());
    ByteWriter out;
    out.number(version);
    out.number(quint32(store.fields.size()));
    out.number(quint32(store.rowCount));
    for (const CubeField& field : store.fields)
        writeField(out, field);
    out.flushTo(device);
    const int total = int(store.fields.size());
    for (int index = 0; index < total; ++index) {
        writeColumn(out, store.columns[size_t(index)], store.rowCount);
        out.flushTo(device);
        // Called after each column is handed to the device, counting from 1 to total; an empty
        // step is skipped.
        if (step)
            step(index + 1, total);
    }
    out.text(layoutText);
    out.flushTo(device);
}

CubeFile::Contents CubeFile::read(const QByteArray& bytes)
{
    // With the marker present the file has at least kMarkerSize bytes, so the reader starts within
    // it.
    if (!bytes.startsWith(marker()))
        throw CubeFileError("ce fichier n'est pas un cube d'analyse");
    ByteReader in(bytes, kMarkerSize);
    const quint32 fileVersion = in.number<quint32>();
    if (fileVersion != version)
        throw CubeFileError("ce cube vient d'une autre version (" + std::to_string(fileVersion) + ")");
    const quint32 fieldCount = in.number<quint32>();
    const quint32 rowCount = in.number<quint32>();
    if (fieldCount > quint32(maximumFields) || rowCount > quint32(std::numeric_limits<int>::max()))
        throw CubeFileError("le nombre de champs ou de lignes est hors de ses bornes");
    // Each row holds a code per field: rows without a field would carry no
    // bytes, so nothing in the file would bound their number.
    if (fieldCount == 0 && rowCount != 0)
        throw CubeFileError("le cube a des lignes sans aucun champ");
    Contents contents;
    CubeStore& store = contents.store;
    store.rowCount = int(rowCount);
    // All fields are read before any column, since readColumn judges the members by the kind of
    // their field.
    for (quint32 index = 0; index < fieldCount; ++index)
        store.fields.push_back(readField(in));
    for (const CubeField& field : store.fields)
        store.columns.push_back(readColumn(in, field, store.rowCount));
    contents.layoutText = in.text();
    // The layout text is the last item, so bytes after it mean the file does not follow the
    // format.
    if (in.remaining() != 0)
        throw CubeFileError("le fichier a des octets en trop");
    return contents;
}

} // namespace cube

#include "platform/db/charset_codec.h"

#include "platform/db/database_error.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>

namespace db {

namespace {

// Bytes 0x80..0xFF of the single-byte sets that differ from ISO 8859-1.
std::array<char16_t, 128> latin1Upper()
{
    std::array<char16_t, 128> table{};
    for (int i = 0; i < 128; ++i)
        table[size_t(i)] = char16_t(0x80 + i);
    return table;
}

const char16_t* win1252Table()
{
    static const std::array<char16_t, 128> table = [] {
        std::array<char16_t, 128> result = latin1Upper();
        const char16_t controls[32] = {
            0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
        for (int i = 0; i < 32; ++i)
            result[size_t(i)] = controls[i];
        return result;
    }();
    return table.data();
}

const char16_t* iso885915Table()
{
    static const std::array<char16_t, 128> table = [] {
        std::array<char16_t, 128> result = latin1Upper();
        result[0xA4 - 0x80] = 0x20AC;
        result[0xA6 - 0x80] = 0x0160;
        result[0xA8 - 0x80] = 0x0161;
        result[0xB4 - 0x80] = 0x017D;
        result[0xB8 - 0x80] = 0x017E;
        result[0xBC - 0x80] = 0x0152;
        result[0xBD - 0x80] = 0x0153;
        result[0xBE - 0x80] = 0x0178;
        return result;
    }();
    return table.data();
}

[[noreturn]] void refuseCharacter(char32_t codePoint, const QString& charset)
{
    const QString shown = QString::fromUcs4(&codePoint, 1);
    throw DatabaseError(QStringLiteral("Le caractère « %1 » (U+%2) ne peut pas être enregistré dans le jeu de caractères %3")
                            .arg(shown)
                            .arg(QString::number(uint(codePoint), 16).toUpper().rightJustified(4, u'0'))
                            .arg(charset));
}

char32_t codePointAt(const QString& text, qsizetype& index)
{
    const QChar first = text.at(index);
    if (first.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
        ++index;
        return QChar::surrogateToUcs4(first, text.at(index));
    }
    return first.unicode();
}

} // namespace

CharsetCodec::CharsetCodec(const QString& name)
    : m_name(name.trimmed().toUpper())
{
    if (m_name.isEmpty())
        m_name = QStringLiteral("NONE");
    if (m_name == u"NONE" || m_name == u"OCTETS" || m_name == u"ISO8859_1" || m_name == u"LATIN1")
        m_kind = Kind::Latin1;
    else if (m_name == u"ASCII")
        m_kind = Kind::Ascii;
    else if (m_name == u"UTF8" || m_name == u"UNICODE_FSS")
        m_kind = Kind::Utf8;
    else if (m_name == u"WIN1252") {
        m_kind = Kind::Table;
        m_table = win1252Table();
    } else if (m_name == u"ISO8859_15") {
        m_kind = Kind::Table;
        m_table = iso885915Table();
    } else
        throw DatabaseError(QStringLiteral("Jeu de caractères non pris en charge : %1").arg(name));
}

bool CharsetCodec::supported(const QString& name)
{
    try {
        CharsetCodec codec(name);
        return true;
    } catch (const DatabaseError&) {
        return false;
    }
}

QByteArray CharsetCodec::encode(const QString& text) const
{
    switch (m_kind) {
    case Kind::Utf8: {
        QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        QByteArray bytes = encoder.encode(text);
        if (encoder.hasError())
            throw DatabaseError(QStringLiteral("Texte Unicode invalide (demi-caractère isolé)"));
        return bytes;
    }
    case Kind::Latin1:
    case Kind::Ascii: {
        const char16_t limit = m_kind == Kind::Ascii ? 0x7F : 0xFF;
        QByteArray bytes(text.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t unit = text.at(i).unicode();
            if (unit > limit) {
                qsizetype at = i;
                refuseCharacter(codePointAt(text, at), m_name);
            }
            bytes[i] = char(unit);
        }
        return bytes;
    }
    case Kind::Table: {
        QByteArray bytes;
        bytes.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t unit = text.at(i).unicode();
            if (unit < 0x80) {
                bytes.append(char(unit));
                continue;
            }
            int found = -1;
            for (int code = 0; code < 128 && found < 0; ++code)
                if (m_table[code] == unit)
                    found = code;
            if (found < 0) {
                qsizetype at = i;
                refuseCharacter(codePointAt(text, at), m_name);
            }
            bytes.append(char(0x80 + found));
        }
        return bytes;
    }
    }
    return {};
}

QString CharsetCodec::decode(const char* data, int length) const
{
    switch (m_kind) {
    case Kind::Utf8:
        return QString::fromUtf8(data, length);
    case Kind::Latin1:
    case Kind::Ascii:
        return QString::fromLatin1(data, length);
    case Kind::Table: {
        QString text(length, Qt::Uninitialized);
        QChar* out = text.data();
        for (int i = 0; i < length; ++i) {
            const unsigned char byte = static_cast<unsigned char>(data[i]);
            out[i] = byte < 0x80 ? QChar(byte) : QChar(m_table[byte - 0x80]);
        }
        return text;
    }
    }
    return {};
}

} // namespace db

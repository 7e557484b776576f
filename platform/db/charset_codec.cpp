/*
 * Converts QString text to the bytes of one Firebird character set and back. The constructor picks
 * the method from the trimmed, upper-cased set name, and encode() and decode() switch on that
 * choice: a direct Latin-1 or ASCII copy, Qt's UTF-8 conversion, a table for the upper half of a
 * single-byte set, or a pair of iconv handles. Encoding stops with DatabaseError at the first
 * character the set lacks, while decoding puts up with undefined bytes. The iconv handles carry
 * conversion state from call to call, so each use holds their mutex and begins with a reset.
 */
#include "platform/db/charset_codec.h"

#include "platform/db/database_error.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <iconv.h>

namespace db {

namespace {

// Bytes 0x80..0xFF of the single-byte sets that differ from ISO 8859-1.
std::array<char16_t, 128> latin1Upper()
{
    // Entry i starts as code point 0x80 + i, the identity mapping, so a table built on it
    // overwrites just the positions where its set differs.
    std::array<char16_t, 128> table{};
    for (int i = 0; i < 128; ++i)
        table[size_t(i)] = char16_t(0x80 + i);
    return table;
}

// Built once on first use and kept until the process ends, so a codec can hold the bare pointer
// without owning it.
const char16_t* win1252Table()
{
    static const std::array<char16_t, 128> table = [] {
        std::array<char16_t, 128> result = latin1Upper();
        // These replace entries 0..31, bytes 0x80..0x9F: byte 0x80 becomes U+20AC. Bytes 0x81,
        // 0x8D, 0x8F, 0x90 and 0x9D keep their own value, so they survive a decode and encode
        // instead of being refused.
        const char16_t controls[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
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
        // The index is the byte less 0x80. A displaced character such as U+00A4 is then nowhere in
        // the table, so encode() refuses it.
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

// Takes a whole code point, not a UTF-16 unit, so that a character beyond U+FFFF is shown intact.
// The number is padded to four digits: 0xE9 reads U+00E9.
[[noreturn]] void refuseCharacter(char32_t codePoint, const QString& charset)
{
    const QString shown = QString::fromUcs4(&codePoint, 1);
    throw DatabaseError(
        QStringLiteral("Le caractère « %1 » (U+%2) ne peut pas être enregistré dans le jeu de caractères %3")
            .arg(shown)
            .arg(QString::number(uint(codePoint), 16).toUpper().rightJustified(4, u'0'))
            .arg(charset));
}

// Joins a surrogate pair and leaves index on its second half: D83D DE00 gives U+1F600. A lone
// surrogate comes back as its own value. Callers that still need their position pass a copy.
char32_t codePointAt(const QString& text, qsizetype& index)
{
    const QChar first = text.at(index);
    if (first.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
        ++index;
        return QChar::surrogateToUcs4(first, text.at(index));
    }
    return first.unicode();
}

// Firebird character set names and the names iconv knows them by.
QByteArray iconvNameFor(const QString& firebirdName)
{
    // The array size must follow the number of rows: one row too many does not compile, and one
    // too few leaves a null entry at the end.
    static const std::array<std::pair<const char*, const char*>, 37> names{{
        {"WIN1250", "CP1250"},
        {"WIN1251", "CP1251"},
        {"WIN1253", "CP1253"},
        {"WIN1254", "CP1254"},
        {"WIN1255", "CP1255"},
        {"WIN1256", "CP1256"},
        {"WIN1257", "CP1257"},
        {"WIN1258", "CP1258"},
        {"ISO8859_2", "ISO-8859-2"},
        {"ISO8859_3", "ISO-8859-3"},
        {"ISO8859_4", "ISO-8859-4"},
        {"ISO8859_5", "ISO-8859-5"},
        {"ISO8859_6", "ISO-8859-6"},
        {"ISO8859_7", "ISO-8859-7"},
        {"ISO8859_8", "ISO-8859-8"},
        {"ISO8859_9", "ISO-8859-9"},
        {"ISO8859_13", "ISO-8859-13"},
        {"KOI8R", "KOI8-R"},
        {"KOI8U", "KOI8-U"},
        {"DOS437", "CP437"},
        {"DOS737", "CP737"},
        {"DOS775", "CP775"},
        {"DOS850", "CP850"},
        {"DOS852", "CP852"},
        {"DOS857", "CP857"},
        {"DOS858", "CP858"},
        {"DOS860", "CP860"},
        {"DOS861", "CP861"},
        {"DOS862", "CP862"},
        {"DOS863", "CP863"},
        {"DOS865", "CP865"},
        {"DOS866", "CP866"},
        {"SJIS_0208", "SHIFT_JIS"},
        {"EUCJ_0208", "EUC-JP"},
        {"BIG_5", "BIG5"},
        {"GB_2312", "GB2312"},
        {"KSC_5601", "EUC-KR"},
    }};
    for (const auto& [firebird, iconvName] : names)
        if (firebirdName == QLatin1String(firebird))
            return iconvName;
    // These names are passed to iconv unchanged, except CP943C, which is opened as CP932.
    if (firebirdName == u"GBK" || firebirdName == u"GB18030" || firebirdName == u"TIS620" || firebirdName == u"CP943C")
        return firebirdName == u"CP943C" ? QByteArray("CP932") : firebirdName.toLatin1();
    // An empty name tells the constructor that the set is unknown.
    return {};
}

} // namespace

// iconv handles are not reentrant; one pair per codec, used under its mutex.
struct CharsetCodec::IconvPair {
    // The value -1 is what iconv_open returns on failure, so it marks a handle that is not open
    // and must not be closed.
    iconv_t toCharset = reinterpret_cast<iconv_t>(-1);
    iconv_t fromCharset = reinterpret_cast<iconv_t>(-1);
    std::mutex mutex;
    ~IconvPair()
    {
        if (toCharset != reinterpret_cast<iconv_t>(-1))
            iconv_close(toCharset);
        if (fromCharset != reinterpret_cast<iconv_t>(-1))
            iconv_close(fromCharset);
    }
};

// Defined here because the unique_ptr can delete an IconvPair only where that type is complete.
CharsetCodec::~CharsetCodec() = default;

CharsetCodec::CharsetCodec(const QString& name) : m_name(name.trimmed().toUpper())
{
    if (m_name.isEmpty())
        m_name = QStringLiteral("NONE");
    // Each byte 0x00..0xFF maps to the code point of the same value, so NONE and OCTETS data of
    // any content comes through decode() and encode() unchanged.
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
    } else {
        const QByteArray iconvName = iconvNameFor(m_name);
        auto pair = std::make_unique<IconvPair>();
        if (!iconvName.isEmpty()) {
            // iconv_open takes the target set first, then the source.
            pair->toCharset = iconv_open(iconvName.constData(), "UTF-8");
            pair->fromCharset = iconv_open("UTF-8", iconvName.constData());
        }
        // Both directions are required. An unknown name left both handles at -1 and fails here
        // too; if just one opened, the pair's destructor closes it as the exception leaves.
        if (pair->toCharset == reinterpret_cast<iconv_t>(-1) || pair->fromCharset == reinterpret_cast<iconv_t>(-1))
            throw DatabaseError(QStringLiteral("Jeu de caractères non pris en charge : %1").arg(name));
        m_kind = Kind::Iconv;
        m_iconv = std::move(pair);
    }
}

QByteArray CharsetCodec::encodeWithIconv(const QString& text) const
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray output(utf8.size() * 4 + 4, Qt::Uninitialized);
    std::lock_guard lock(m_iconv->mutex);
    // Returns the handle to its initial state, since an earlier call may have thrown in the middle
    // of a text.
    iconv(m_iconv->toCharset, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char* out = output.data();
    size_t outLeft = size_t(output.size());
    if (iconv(m_iconv->toCharset, &in, &inLeft, &out, &outLeft) == size_t(-1)) {
        // The character at the failing position is the one the set cannot hold.
        const QString rest = QString::fromUtf8(in, qsizetype(inLeft));
        qsizetype at = 0;
        refuseCharacter(rest.isEmpty() ? char32_t(0xFFFD) : codePointAt(rest, at), m_name);
    }
    // With no input, iconv writes whatever closing sequence a stateful set needs. This has to come
    // before the truncation, as it uses up more of outLeft.
    iconv(m_iconv->toCharset, nullptr, nullptr, &out, &outLeft);
    // What is left unused is cut off: "é" in WIN1250 is 2 UTF-8 bytes, gets 12 bytes of room,
    // leaves 11 and yields 1 byte.
    output.truncate(output.size() - qsizetype(outLeft));
    return output;
}

QString CharsetCodec::decodeWithIconv(const char* data, int length) const
{
    // Wide enough even if each input byte turns into a three-byte U+FFFD.
    QByteArray output(qsizetype(length) * 4 + 4, Qt::Uninitialized);
    std::lock_guard lock(m_iconv->mutex);
    iconv(m_iconv->fromCharset, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(data);
    size_t inLeft = size_t(length);
    char* out = output.data();
    size_t outLeft = size_t(output.size());
    // iconv moves in and out past what it converted before failing, so each round resumes at the
    // offending byte. A round that continues drops one byte, so the loop ends.
    while (inLeft > 0 && iconv(m_iconv->fromCharset, &in, &inLeft, &out, &outLeft) == size_t(-1)) {
        // EILSEQ is an invalid sequence, EINVAL a multi-byte character cut off at the end of the
        // data. Any other error ends the decoding with the text converted so far.
        if (errno != EILSEQ && errno != EINVAL)
            break;
        // A byte the set does not define: show it as U+FFFD and go on.
        static const char replacement[] = "\xEF\xBF\xBD";
        if (outLeft < 3)
            break;
        std::memcpy(out, replacement, 3);
        out += 3;
        outLeft -= 3;
        ++in;
        --inLeft;
    }
    return QString::fromUtf8(output.constData(), output.size() - qsizetype(outLeft));
}

bool CharsetCodec::supported(const QString& name)
{
    // Builds a real codec, so for the iconv sets the answer depends on what the installed iconv
    // can open.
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
        // Stateless makes a high surrogate at the very end an error in this call, instead of being
        // held back for a next one.
        QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        // The conversion happens when the result is assigned to a QByteArray, so hasError() means
        // something only after this line.
        QByteArray bytes = encoder.encode(text);
        if (encoder.hasError())
            throw DatabaseError(
                QStringLiteral("Texte Unicode invalide (demi-caractère isolé) pour le jeu de caractères %1")
                    .arg(m_name));
        return bytes;
    }
    case Kind::Latin1:
    case Kind::Ascii: {
        const char16_t limit = m_kind == Kind::Ascii ? 0x7F : 0xFF;
        QByteArray bytes(text.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t unit = text.at(i).unicode();
            if (unit > limit) {
                // A copy, because codePointAt() moves the index it is given.
                qsizetype at = i;
                refuseCharacter(codePointAt(text, at), m_name);
            }
            bytes[i] = char(unit);
        }
        return bytes;
    }
    case Kind::Iconv: return encodeWithIconv(text);
    case Kind::Table: {
        QByteArray bytes;
        bytes.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t unit = text.at(i).unicode();
            if (unit < 0x80) {
                bytes.append(char(unit));
                continue;
            }
            // Searches the table backwards, from character to byte: in WIN1252, U+20AC is found at
            // 0 and gives 0x80, U+00E9 at 105 gives 0xE9. Surrogates are in neither table, so a
            // character beyond U+FFFF is refused whole.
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
    case Kind::Utf8: return QString::fromUtf8(data, length);
    case Kind::Latin1:
    // ASCII is decoded more loosely than it is encoded: a byte above 0x7F comes out as its Latin-1
    // character.
    case Kind::Ascii: return QString::fromLatin1(data, length);
    case Kind::Iconv: return decodeWithIconv(data, length);
    case Kind::Table: {
        QString text(length, Qt::Uninitialized);
        QChar* out = text.data();
        for (int i = 0; i < length; ++i) {
            // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and
            // miss the table.
            const unsigned char byte = static_cast<unsigned char>(data[i]);
            out[i] = byte < 0x80 ? QChar(byte) : QChar(m_table[byte - 0x80]);
        }
        return text;
    }
    }
    return {};
}

} // namespace db

#pragma once
// Converts text between QString and one Firebird character set. A character the
// set cannot hold raises DatabaseError (never a silent '?').

#include <QByteArray>
#include <QString>

#include <memory>

namespace db {

class CharsetCodec {
public:
    // Firebird names: NONE, OCTETS, ASCII, ISO8859_1, ISO8859_15, WIN1252, UTF8,
    // UNICODE_FSS through our own tables; the other single- and multi-byte sets
    // (WIN1250, WIN1251, ISO8859_2, KOI8R, DOS850, SJIS_0208...) through the C
    // library's iconv. Raises DatabaseError for a set neither knows.
    explicit CharsetCodec(const QString& name = QStringLiteral("NONE"));
    ~CharsetCodec();
    CharsetCodec(const CharsetCodec&) = delete;
    CharsetCodec& operator=(const CharsetCodec&) = delete;

    QString name() const { return m_name; }
    static bool supported(const QString& name);

    QByteArray encode(const QString& text) const;
    QString decode(const char* data, int length) const;
    QString decode(const QByteArray& data) const { return decode(data.constData(), int(data.size())); }

private:
    enum class Kind { Latin1, Ascii, Utf8, Table, Iconv };
    struct IconvPair;
    QByteArray encodeWithIconv(const QString& text) const;
    QString decodeWithIconv(const char* data, int length) const;

    QString m_name;
    std::unique_ptr<IconvPair> m_iconv;
    Kind m_kind = Kind::Latin1;
    const char16_t* m_table = nullptr; // 128 code points for bytes 0x80..0xFF
};

} // namespace db

#pragma once
// Converts text between QString and one Firebird character set. A character the
// set cannot hold raises DatabaseError (never a silent '?').

#include <QByteArray>
#include <QString>

namespace db {

class CharsetCodec {
public:
    // Firebird names: NONE, OCTETS, ASCII, ISO8859_1, ISO8859_15, WIN1252, UTF8,
    // UNICODE_FSS. Raises DatabaseError for others.
    explicit CharsetCodec(const QString& name = QStringLiteral("NONE"));

    QString name() const { return m_name; }
    static bool supported(const QString& name);

    QByteArray encode(const QString& text) const;
    QString decode(const char* data, int length) const;
    QString decode(const QByteArray& data) const { return decode(data.constData(), int(data.size())); }

private:
    enum class Kind { Latin1, Ascii, Utf8, Table };
    QString m_name;
    Kind m_kind = Kind::Latin1;
    const char16_t* m_table = nullptr;   // 128 code points for bytes 0x80..0xFF
};

} // namespace db

/*
 * Holds the user, password, character set and dialect used to open a database file directly,
 * without a stored connection. load and save mirror each other over one ini section, with the
 * password enciphered under the user name. connectionFor turns the settings and a file path into a
 * local connection, and the two lists hold the names of character sets and the dialects.
 */
#include "admintool/common/fast_connect_settings.h"

#include "admintool/common/ini_file.h"
#include "admintool/common/password_cipher.h"

#include <QFileInfo>

namespace wyn {

void FastConnectSettings::load(const IniFile& ini)
{
    const QString section = QString::fromLatin1(kSection);
    // A freshly built object supplies the defaults, so they are defined in one place and values
    // already held here do not leak into missing keys.
    const FastConnectSettings defaults;
    FCC_Username = ini.readString(section, QStringLiteral("FCC_Username"), defaults.FCC_Username);
    // The user name must be read before this line, because it is the key for deciphering the
    // password.
    FCC_Password = PasswordCipher::decipher(ini.readString(section, QStringLiteral("FCC_Password")), FCC_Username);
    FCC_Charset = ini.readString(section, QStringLiteral("FCC_Charset"), defaults.FCC_Charset);
    FCC_Dialect = ini.readInteger(section, QStringLiteral("FCC_Dialect"), defaults.FCC_Dialect);
}

void FastConnectSettings::save(IniFile& ini) const
{
    const QString section = QString::fromLatin1(kSection);
    ini.writeString(section, QStringLiteral("FCC_Username"), FCC_Username);
    // The password is bound to the user name saved beside it; changing that name in the ini file
    // alone would make load decipher with a different key.
    ini.writeString(section, QStringLiteral("FCC_Password"), PasswordCipher::encipher(FCC_Password, FCC_Username));
    ini.writeString(section, QStringLiteral("FCC_Charset"), FCC_Charset);
    ini.writeInteger(section, QStringLiteral("FCC_Dialect"), FCC_Dialect);
}

TIBConnection FastConnectSettings::connectionFor(const QString& databaseFile) const
{
    TIBConnection connection;
    // The alias is the file name without its folder: /data/x.fdb gives x.fdb.
    connection.Alias = QFileInfo(databaseFile).fileName();
    connection.Filename = databaseFile;
    // For a local connection BuildDatabasePath returns the file name alone, so no server is filled
    // in.
    connection.Protocol = TIBConnection::Local;
    connection.Username = FCC_Username;
    connection.Password = FCC_Password;
    // The cast keeps the low eight bits; the dialects offered below, 1 and 3, fit unchanged.
    connection.SQLDialect = std::uint8_t(FCC_Dialect);
    connection.Charset = FCC_Charset;
    return connection;
}

const QStringList& FastConnectSettings::characterSets()
{
    // The list is built on the first call and lives until the program ends, so callers may keep
    // the reference.
    static const QStringList names = {
        QStringLiteral("ASCII"),       QStringLiteral("BIG_5"),     QStringLiteral("CP943C"),
        QStringLiteral("CYRL"),        QStringLiteral("DOS437"),    QStringLiteral("DOS850"),
        QStringLiteral("DOS852"),      QStringLiteral("DOS857"),    QStringLiteral("DOS860"),
        QStringLiteral("DOS861"),      QStringLiteral("DOS863"),    QStringLiteral("DOS865"),
        QStringLiteral("DOS866"),      QStringLiteral("EUCJ_0208"), QStringLiteral("GB_2312"),
        QStringLiteral("GBK"),         QStringLiteral("ISO8859_1"), QStringLiteral("ISO8859_2"),
        QStringLiteral("KSC_5601"),    QStringLiteral("NEXT"),      QStringLiteral("NONE"),
        QStringLiteral("OCTETS"),      QStringLiteral("SJIS_0208"), QStringLiteral("TIS620"),
        QStringLiteral("UNICODE_FSS"), QStringLiteral("UTF8"),      QStringLiteral("WIN1250"),
        QStringLiteral("WIN1251"),     QStringLiteral("WIN1252"),   QStringLiteral("WIN1253"),
        QStringLiteral("WIN1254")};
    return names;
}

const QStringList& FastConnectSettings::dialects()
{
    static const QStringList values = {QStringLiteral("1"), QStringLiteral("3")};
    return values;
}

} // namespace wyn

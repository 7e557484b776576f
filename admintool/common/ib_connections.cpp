/*
 * Keeps the stored connections as an ordered list in memory and moves it to and from numbered keys
 * of one ini section. The constructor loads, the editing methods change only the list, and Save or
 * the destructor writes it out. A flag that is set only when Load reaches its end guards both ways
 * of writing, so a partly read list cannot replace the file. Indexes start at 0 in memory and at 1
 * in the file.
 */
#include "admintool/common/ib_connections.h"

#include "admintool/common/ini_file.h"
#include "admintool/common/password_cipher.h"
#include "admintool/common/system_info.h"
#include "admintool/common/wyn_error.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace wyn {

namespace {

// For example, "Alias" and 2 give "Alias2".
QString keyOf(const char* name, int number)
{
    return QString::fromLatin1(name) + QString::number(number);
}

TIBConnection readConnection(const IniFile& ini, int number)
{
    const QString section = QString::fromLatin1(TIBConnections::kSection);
    TIBConnection item;
    item.Alias = ini.readString(section, keyOf("Alias", number));
    item.Server = ini.readString(section, keyOf("Server", number));
    item.Filename = ini.readString(section, keyOf("Filename", number));
    item.Protocol = ini.readInteger(section, keyOf("Protocol", number), TIBConnection::Local);
    item.Username = ini.readString(section, keyOf("Username", number));
    // The user name is the key of the password, so it has to be read before this line. Deciphering
    // may raise, which ends Load with this connection left out.
    item.Password = PasswordCipher::decipher(ini.readString(section, keyOf("Password", number)), item.Username);
    item.Role = ini.readString(section, keyOf("Role", number));
    item.Charset = ini.readString(section, keyOf("Charset", number));
    item.SQLDialect = std::uint8_t(ini.readInteger(section, keyOf("SQLDialect", number), 3));
    item.Parameters = ini.readString(section, keyOf("Parameters", number));
    return item;
}

void writeConnection(IniFile& ini, int number, const TIBConnection& item)
{
    const QString section = QString::fromLatin1(TIBConnections::kSection);
    ini.writeString(section, keyOf("Alias", number), item.Alias);
    ini.writeString(section, keyOf("Server", number), item.Server);
    ini.writeString(section, keyOf("Filename", number), item.Filename);
    ini.writeInteger(section, keyOf("Protocol", number), item.Protocol);
    ini.writeString(section, keyOf("Username", number), item.Username);
    // Enciphered at every save, so a changed user name re-keys the password.
    ini.writeString(section, keyOf("Password", number), PasswordCipher::encipher(item.Password, item.Username));
    ini.writeString(section, keyOf("Role", number), item.Role);
    ini.writeString(section, keyOf("Charset", number), item.Charset);
    ini.writeInteger(section, keyOf("SQLDialect", number), item.SQLDialect);
    ini.writeString(section, keyOf("Parameters", number), item.Parameters);
}

} // namespace

TIBConnections::TIBConnections(const QString& dataPath, const QString& legacyFolder)
    : m_fileName(QDir(dataPath).filePath(QString::fromLatin1(kFileName))),
      m_legacyFileName(legacyFolder.isEmpty() ? QString() : QDir(legacyFolder).filePath(QString::fromLatin1(kFileName)))
{
    // If this raises, the object was never completed, so its destructor does not run and nothing
    // is saved.
    Load();
}

TIBConnections::~TIBConnections()
{
    if (!m_loadedCompletely)
        return;
    // An exception leaving a destructor would end the program, so everything Save raises stops
    // here.
    try {
        Save();
    } catch (...) {}
}

QString TIBConnections::defaultLegacyFolder()
{
    return SystemInfo::applicationDataFolder();
}

void TIBConnections::Load()
{
    m_items.clear();
    // Stays false if opening the file or reading a connection raises; only the last line of Load
    // sets it again.
    m_loadedCompletely = false;
    // The older file is used only while the data folder has none. If neither exists, the load
    // finds nothing and the store starts empty.
    const QString source = QFileInfo::exists(m_fileName) || m_legacyFileName.isEmpty() ? m_fileName : m_legacyFileName;
    IniFile ini;
    ini.load(source);
    // Count is only what the file says: every connection has a key of its
    // own, so the file holds no more connections than its section has keys.
    const QString section = QString::fromLatin1(kSection);
    const int count =
        int(std::min<qsizetype>(ini.readInteger(section, QStringLiteral("Count"), 0), ini.keys(section).size()));
    // A zero or negative Count reads nothing.
    for (int number = 1; number <= count; ++number)
        m_items.append(readConnection(ini, number));
    m_loadedCompletely = true;
}

void TIBConnections::Save() const
{
    if (!m_loadedCompletely)
        throw WynError(QStringLiteral("\"%1\" could not be read completely; it is not overwritten.").arg(m_fileName));
    IniFile ini;
    ini.load(m_fileName); // other sections of the file are kept
    // Erasing first removes the keys of connections that are gone: after going from three
    // connections to two, Alias3 and its companions would otherwise stay in the file.
    ini.eraseSection(QString::fromLatin1(kSection));
    ini.writeInteger(QString::fromLatin1(kSection), QStringLiteral("Count"), Count());
    for (int index = 0; index < m_items.size(); ++index)
        writeConnection(ini, index + 1, m_items.at(index));
    // The data folder may not exist yet, for instance when the connections came from the older
    // file, and IniFile::save does not create it.
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    ini.save(m_fileName);
}

void TIBConnections::Add(const TIBConnection& item)
{
    m_items.append(item);
}

// Later connections move down by one, so indexes held by a caller are stale afterwards, and the
// next Save numbers them anew.
void TIBConnections::Delete(int index)
{
    if (index >= 0 && index < m_items.size())
        m_items.removeAt(index);
}

// Aliases are compared without regard to case. Add does not refuse a duplicate, so the first of
// several equal aliases is found; -1 means none.
int TIBConnections::IndexOf(const QString& alias) const
{
    for (int index = 0; index < m_items.size(); ++index) {
        if (m_items.at(index).Alias.compare(alias, Qt::CaseInsensitive) == 0)
            return index;
    }
    return -1;
}

void TIBConnections::GetConnection(int index, TIBConnection& result) const
{
    if (index >= 0 && index < m_items.size())
        result = m_items.at(index);
}

// An index out of range gives a default record: empty texts, local protocol and dialect 3.
TIBConnection TIBConnections::GetConnection(int index) const
{
    TIBConnection result;
    GetConnection(index, result);
    return result;
}

// An index out of range is ignored. The change reaches the file only with the next Save.
void TIBConnections::SetConnection(int index, const TIBConnection& value)
{
    if (index >= 0 && index < m_items.size())
        m_items[index] = value;
}

} // namespace wyn

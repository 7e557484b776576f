#pragma once
// The defaults of the fast connection: the connection the tool opens for a
// database file named on its command line. Kept in the "Settings" section of
// WYN.ini; the password has no built-in value and is stored enciphered like
// the stored connections' passwords, keyed with FCC_Username.

#include "admintool/common/ib_connection.h"

#include <QString>
#include <QStringList>

namespace wyn {

class IniFile;

struct FastConnectSettings {
    static constexpr const char* kSection = "Settings";

    QString FCC_Username = QStringLiteral("SYSDBA");
    QString FCC_Password;
    QString FCC_Charset = QStringLiteral("ASCII");
    int FCC_Dialect = 3;

    // Raises StringFormatError for a stored password that is not hexadecimal text.
    void load(const IniFile& ini);
    void save(IniFile& ini) const;

    // Alias = the file's name without its folder, local protocol, these defaults;
    // no role and no additional parameters.
    TIBConnection connectionFor(const QString& databaseFile) const;

    // The character sets and dialects the fast-connect dialog offers.
    static const QStringList& characterSets();
    static const QStringList& dialects();

    bool operator==(const FastConnectSettings&) const = default;
};

} // namespace wyn

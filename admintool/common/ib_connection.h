#pragma once
// One stored connection of the tool, known by its alias. The password is in
// clear only while in memory; the store writes it enciphered.

#include <QString>
#include <cstdint>

namespace wyn {

struct TIBConnection {
    enum Protocol : int { Local = 0, NamedPipe = 1, Spx = 2, TcpIp = 3 };

    QString Alias;
    QString Server;
    QString Filename;
    int Protocol = Local;
    QString Username;
    QString Password;
    QString Role;
    QString Charset;
    std::uint8_t SQLDialect = 3;
    // Additional connection parameters as comma text of name=value elements.
    QString Parameters;

    bool operator==(const TIBConnection&) const = default;
};

} // namespace wyn

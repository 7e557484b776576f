#pragma once
// WYN speaks English: the database layer it shares with the main application
// words its own refusals (a closed data set, an invalid event name, a value
// a character set cannot carry...) in French. Such a message, one the layer
// raised itself rather than the server, is told in WYN's own English words;
// a server's message is left as the server gave it.

#include <QString>

#include <exception>

namespace wyn {

class PlatformErrorText {
public:
    // The English text of a message of the database layer; a message it does
    // not know is returned as it stands.
    static QString english(const QString& message);
    // The text to show for an error: the English text of the layer's own
    // refusals (no server code), the server's message otherwise.
    static QString of(const std::exception& error);
    // True when the error came from the server and carries its codes.
    static bool hasServerCodes(const std::exception& error);
};

} // namespace wyn

#pragma once
// What the loaded Firebird client library says of itself: its build text
// ("LI-V3.0.11.33703 Firebird 3.0"), and from it the description and version
// that the administration tool shows in its status bar and About box.

#include <QString>

namespace db {

struct ClientVersion {
    QString platform; // "LI", "WI"...: the build's platform code
    QString version; // "3.0.11.33703"
    QString product; // "Firebird 3.0"
    int major = 0;
    int minor = 0;

    // The client library in use; raises DatabaseError when none can be loaded.
    static ClientVersion current();
    // A text that is not "<platform>-<letter><version> <product>" keeps its
    // whole text as the product and leaves the version empty. Given major and
    // minor numbers replace the first two of the text's version (Firebird
    // writes an InterBase-compatible 6.3 there).
    static ClientVersion parse(const QString& buildText, int major = 0, int minor = 0);

    // "Firebird Client": the product's first word and "Client".
    QString description() const;
    // The description and the version, joined by a blank.
    QString displayText() const;
};

} // namespace db

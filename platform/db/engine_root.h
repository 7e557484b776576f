#pragma once
// The embedded engine's root: the folder it reads firebird.conf from and finds
// its character-set module in. The engine takes it from the FIREBIRD variable,
// otherwise from where the client library was installed. An installation gives
// its programs a root of their own beside them, in which the engine runs in its
// shared multi-process mode: several programs (two copies of the application,
// the maintenance switch) then attach to one database file at once, where the
// default mode holds the file for the first process alone.

#include <QString>

namespace db {

class EngineRoot {
public:
    static inline const QString ConfigurationFile = QStringLiteral("firebird.conf");
    static inline const QString CharacterSetFolder = QStringLiteral("intl");

    // The lines of firebird.conf of an installation's root.
    static QString sharedConfiguration();
    // Writes firebird.conf and a copy of the character-set module of the
    // running engine (sourceRoot when given) into folder; files already
    // there are kept. Raises db::DatabaseError with the reason on failure.
    static void writeSharedRoot(const QString& folder, const QString& sourceRoot = {});
    // Chooses programFolder as the engine's root when it holds firebird.conf
    // and no FIREBIRD variable chooses another; to be called before the first
    // attachment of the program. True when the folder was chosen.
    static bool useRootBeside(const QString& programFolder);
    // The folder of the running engine's configuration.
    static QString currentRoot();
};

} // namespace db

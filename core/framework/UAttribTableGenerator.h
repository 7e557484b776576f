#pragma once
// Brings the generated attribute tables in line with the follow-up types:
// reads the definitions and the catalogue, plans, then runs each statement in
// a transaction of its own committed at once, on a connection opened under
// the server administrator's account. A statement the server refuses stops
// the run with its error; what ran before it stays. The main window's
// AlterAttrib is this, with its status text.

#include <QString>
#include <QStringList>

namespace db {
class Database;
}
class TGlobalFunction;
class TMainWindowInterface;

class TAttribTableGenerator {
public:
    struct Options {
        QString preLoginUser; // granted with USERRUO
        QString resourcesFolder; // with a trailing separator; empty: no report folders
    };
    struct Result {
        bool changed = false;
        QStringList executed; // the statements that ran, in order
    };

    static const QString StatusText;

    // One run on an attachment with the rights to change the structure.
    static Result run(db::Database& administrator, const Options& options);
    // The main window's operation: the status text while it runs, the
    // administrator's connection of the session, closed at the end.
    static bool AlterAttrib(TMainWindowInterface& mainWindow, TGlobalFunction& functions);

    // The type's report folder under the resources folder, made when missing
    // (one level; a failure is ignored, as reports are optional).
    static void ensureReportFolder(const QString& resourcesFolder, const QString& cleanedLabel);
};

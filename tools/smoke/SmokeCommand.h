#pragma once
// tamro-smoke DATABASE [FOLDER]: opens every window the modules register on
// the database, as the administrator account of ISC_USER / ISC_PASSWORD,
// prints a line per window and, with a folder, writes their pictures there.
// The exit code is 0 when every window opened, 1 when one did not, 2 for a
// wrong command line.

#include <QStringList>

class QTextStream;

class SmokeCommand {
public:
    SmokeCommand(QTextStream& out, QTextStream& err) : mOut(out), mErr(err) {}

    // The arguments after the program's name.
    int run(const QStringList& arguments);

    static inline const QString UsageText = QStringLiteral("Usage : tamro-smoke BASE [DOSSIER]");

private:
    int runOn(const QString& database, const QString& folder);

    QTextStream& mOut;
    QTextStream& mErr;
};

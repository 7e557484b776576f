#pragma once
// Starting other programs and looking at the running ones (from /proc): the
// maintenance tools, the restart helper, the single-instance check.

#include <QString>
#include <QStringList>
#include <vector>

namespace os {

class Processes {
public:
    struct Info {
        qint64 pid = 0;
        QString name; // the program's file name
        QStringList arguments; // the command line, program first
        unsigned ownerUid = 0; // the account running it
    };

    struct Result {
        int exitCode = -1;
        bool timedOut = false;
        QByteArray output; // standard output and error, merged
    };

    // Starts a program that lives on by itself; returns its process id. Raises OsError.
    static qint64 startDetached(const QString& program, const QStringList& arguments,
                                const QString& workingFolder = {});
    // Runs a program to its end, killed after the timeout. Raises OsError when it cannot start.
    static Result run(const QString& program, const QStringList& arguments, int timeoutMilliseconds);

    static std::vector<Info> list();
    static std::vector<Info> findByName(const QString& name); // case-insensitive
    static bool isRunning(qint64 pid);
    static qint64 currentPid();
};

} // namespace os

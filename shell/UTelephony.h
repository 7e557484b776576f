#pragma once
// The telephony lines: the IP telephony starts the application with one
// "ruo:" argument per call event (or hands them to the running instance); each
// line goes to the organisation's script FS_TEL_ENTRANT, which typically opens
// the caller's cards through OpenIncommingCall, the phone-number search.

#include <QString>
#include <QStringList>

#include <functional>

namespace db {
class Database;
}

class TTelephony {
public:
    // Opens one contact card (the main window's CreateUAM009C, sequence 0).
    using CardOpener = std::function<void(int mNumIndiv, int mTypIndiv, const QString& mCaption)>;

    TTelephony(std::function<db::Database*()> database, CardOpener openCard);

    // One telephony line, given to the script object and run through FS_TEL_ENTRANT.
    void RuoProtocol(const QString& mParams);
    // The command line of a second start: its telephony lines, in order.
    void AppInstanceCmdLineReceived(const QStringList& CmdLine);
    // Every card whose office or mobile number is mNumTel; true when one was read.
    bool OpenIncommingCall(const QString& mNumTel);

    // "ruo:..." in any case mix; the three letters without the colon are not one.
    static bool isTelephonyLine(const QString& argument);
    static QStringList telephonyLines(const QStringList& arguments);

    static inline const QString ScriptName = QStringLiteral("FS_TEL_ENTRANT");
    static inline const QString ScriptNotFoundText = QStringLiteral("Script de prise en charge des appels non trouvé");
    // The stored number as written, without its dots, or without its blanks.
    static const char* const IncomingCallSql;

private:
    // A line's failure is told and the next line still runs.
    void handleLine(const QString& line);

    std::function<db::Database*()> m_database;
    CardOpener m_openCard;
};

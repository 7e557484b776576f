#pragma once
// Brings the view V_EXPORT_HILDA_JA up to date before the HILDA export shows
// its dossiers: the maker publishes the view's definition as an enciphered
// script; it is downloaded (directly, then through the fallback proxy),
// deciphered, checked and run under the server administrator's account. The
// script is outside input that runs with every right on the database, so it
// is accepted only when each statement redefines or grants that view; any
// other statement refuses the whole script before anything runs. When the
// script fails, the definition that stood is put back exactly as it was.
//
// The download, the decipherment and the script run on a thread of their
// own, so the window stays painted; the boxes are shown on the thread that
// started the update, and finished() tells it the update is over.

#include "modules/analysis/HildaSettings.h"

#include "platform/db/script_runner_splitter.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QThread;
class QWidget;

namespace db {
class Database;
}
namespace net {
class HttpClient;
}

class HildaDefinitionUpdate : public QObject {
    Q_OBJECT
public:
    static inline const QString ViewName = QStringLiteral("V_EXPORT_HILDA_JA");

    enum class MessageKind { Error, Warning, Information };
    using MessageHandler = std::function<void(MessageKind, const QString&)>;

    // The statements of an accepted script that are run (the skipped ones
    // left out), or the error lines of its refusal.
    struct ScriptCheck {
        bool accepted = false;
        std::vector<db::ScriptStatement> statements;
        QStringList errorLines;
    };

    struct ScriptOutcome {
        bool success = false;
        bool refused = false; // parse errors: nothing ran
        bool connectionFailed = false; // the administrator's login was refused
        QStringList errorLines;
    };

    // database: the application's connection, whose name and character set
    // the script's own connection copies; it is only read on this thread.
    HildaDefinitionUpdate(db::Database& database, HildaSettings settings, QWidget* window = nullptr);
    ~HildaDefinitionUpdate() override;

    // The boxes go here instead of message boxes (tests).
    void setMessageHandler(MessageHandler handler) { m_messages = std::move(handler); }

    // Starts the update; finished() follows, at once when the installation
    // takes no part in the collection.
    void UpdateViewDefinition();
    // Stops a download still running; a script already running ends first
    // (committed or rolled back whole). No box follows a cancelled update.
    void cancel();
    bool running() const { return m_thread != nullptr; }

    // The downloaded text read as 8-bit text, Base64-decoded, deciphered in
    // CAST-256 CFB-8 under the pass phrase's key (SHA-256 of its UTF-16LE
    // bytes), read as UTF-16LE.
    static QString DecipherDefinition(const QByteArray& downloaded, const QString& passPhrase);
    static ScriptCheck checkScript(const QString& script);
    // Checks and runs the script on a connection of its own as the
    // administrator, adding the view's four grants after an accepted
    // definition; commits only when nothing failed. Any thread.
    static ScriptOutcome executeScript(const QString& databaseName, const QStringList& params, const QString& adminUser,
                                       const QString& adminPassword, const QString& script);

    // executeScript on a thread of its own, this thread's event loop kept
    // running (user input aside) until it ends; the error boxes unless quiet.
    bool RunDefinitionScript(const QString& script, bool quiet);
    // Tells the user, then runs quietly the drop, the kept definition and the grants.
    void RestoreViewDefinition();

    // The definition read from the catalogue when the update began.
    QString keptDefinition() const { return m_keptDefinition; }
    void setKeptDefinition(const QString& definition) { m_keptDefinition = definition; }
    QString restoreScript() const;

signals:
    void finished();

private:
    struct JobResult {
        bool downloaded = false;
        bool cancelled = false;
        ScriptOutcome outcome;
    };

    void runJob();
    bool tryDownload(const net::TransferOptions& options, QString* script);
    void jobEnded();
    void show(MessageKind kind, const QString& text);
    void showScriptErrors(const ScriptOutcome& outcome);
    QStringList adminParams() const;

    db::Database& m_database;
    HildaSettings m_settings;
    QWidget* m_window;
    MessageHandler m_messages;
    QString m_keptDefinition;
    QString m_databaseName;
    QStringList m_params;
    QThread* m_thread = nullptr;
    JobResult m_result;
    std::atomic_bool m_cancelled{false};
    std::mutex m_clientMutex;
    net::HttpClient* m_client = nullptr;
    bool m_cursorSet = false;
};

#pragma once
// Connecting and disconnecting the tool's one database: from a stored
// connection, through the connection editor (which may ask for the database
// to be created first), or for a file named on the command line; the
// server's identity for the service components; and what the main window
// shows of the connection.

#include "admintool/common/ib_connection.h"
#include "admintool/shell/dlg_db_connect.h"

#include <QString>

#include <functional>

namespace wyn {

class Tdm_wyn_Main;
class TWynStores;
class Twnd_wyn_Main;

class ConnectionSession {
public:
    using Editor = std::function<TdlgDBConnect::Outcome(TIBConnection& connection)>;

    ConnectionSession(Twnd_wyn_Main& window, Tdm_wyn_Main& dataModule, TWynStores& stores);

    // A stored connection by alias, or the editor for an empty one; an alias
    // that is not stored connects with what ActiveConnection holds.
    void Connect(const QString& alias);
    // A local file with the fast-connect settings.
    void FastConnect(const QString& fileName);
    // Closes the windows bound to the connection, then the connection; false,
    // and still connected, when a window refused (its edits could not be settled).
    bool Disconnect();
    // What Disconnect does to the tool's other attachments, the connection left open:
    // editors settle their transactions, bound windows close, the explorer drops its
    // worker. Stops at the first window that refuses and returns false.
    bool releaseOtherAttachments();
    // The server is lost (killed, or stopped past the call limit): every
    // attachment is let go without a server call and without a question, the
    // windows bound to it close, the explorer empties, and the tool is
    // disconnected; then the one message says so. True when there was a
    // connection to lose; a loss reported again meanwhile is not told twice.
    bool connectionLost(const QString& reason, bool tell = true);
    void GetServerProps();

    // The editor Connect shows for an empty alias; tests give their own.
    void setEditor(Editor editor) { m_editor = std::move(editor); }

    // "Quenz Wyn Query - [file on site (Local)]".
    static QString captionFor(const TIBConnection& connection, const QString& siteName);
    // The connection's server for a site name ending in a letter, else the site name; "localhost" when none.
    static QString serviceServerNameFor(const TIBConnection& connection, const QString& siteName);
    static constexpr const char* kDefaultPageSize = "4096";

private:
    enum class Kind { Stored, Fast };
    void open(Kind kind, TdlgDBConnect::Outcome outcome);
    void createDatabase();
    bool finishConnecting(Kind kind);
    void showConnected();

    Twnd_wyn_Main& m_window;
    Tdm_wyn_Main& m_dataModule;
    TWynStores& m_stores;
    Editor m_editor;
    bool m_losing = false;
};

} // namespace wyn

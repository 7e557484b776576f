/*
 * Opens, replaces and ends the tool's database connection and keeps the main window in step with
 * it. Connect and FastConnect both fill the data module's ActiveConnection and hand over to
 * open(), which disconnects first, then attaches, checks the database's structure version and
 * shows the result. Disconnect asks the MDI children first and can be refused, while
 * connectionLost goes ahead without their consent. ServiceServerName and ServerVersionText are
 * refilled for each new connection.
 */
#include "admintool/shell/connection_session.h"

#include "admintool/common/connection_helpers.h"
#include "admintool/common/message_boxes.h"
#include "admintool/common/message_table.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/metadata/metadata_globals.h"
#include "admintool/shell/child_window.h"
#include "admintool/shell/frm_wyn_object_explorer.h"
#include "admintool/shell/service_components.h"
#include "admintool/shell/status_bar_pro.h"
#include "admintool/shell/status_panel_pro.h"
#include "admintool/shell/wnd_wyn_main.h"
#include "admintool/shell/wyn_stores.h"
#include "platform/db/database_error.h"

#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopeGuard>

namespace wyn {

namespace {

constexpr int kOldestCompatibleOds = 10;

QString localText()
{
    const QString text = lc("lc_Local");
    // A blank text or the bare key counts as untranslated and falls back to the English word.
    return text.isEmpty() || text == u"lc_Local" ? QStringLiteral("Local") : text;
}

// The wait cursor of a connection attempt, restored however the attempt ends.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

ConnectionSession::ConnectionSession(Twnd_wyn_Main& window, Tdm_wyn_Main& dataModule, TWynStores& stores)
    : m_window(window),
      m_dataModule(dataModule),
      m_stores(stores)
{
    m_editor = [this](TIBConnection& connection) {
        return ShowConnectionEditor(connection, true, true, m_stores.StoredConnections(), &m_window);
    };
}

// For the file /data/emp.fdb on site HOST with the Local protocol, the part in brackets reads
// "emp.fdb on HOST (Local)".
QString ConnectionSession::captionFor(const TIBConnection& connection, const QString& siteName)
{
    QString inside = QStringLiteral("%1 on %2").arg(QFileInfo(connection.Filename).fileName(), siteName);
    if (connection.Protocol == TIBConnection::Local)
        inside += QStringLiteral(" (%1)").arg(localText());
    return QStringLiteral("%1 - [%2]").arg(QString::fromLatin1(Twnd_wyn_Main::kTitle), inside);
}

// Chooses the host for service calls. A site name ending in a letter gives way to the connection's
// own Server, or to an empty name for Local; any other ending is used as it is. Over the network,
// site "alpha" with Server "alpha.lan" gives "alpha.lan", but site "host7" gives "host7".
QString ConnectionSession::serviceServerNameFor(const TIBConnection& connection, const QString& siteName)
{
    if (siteName.isEmpty())
        return QStringLiteral("localhost");
    if (siteName.back().isLetter())
        return connection.Protocol == TIBConnection::Local ? QString() : connection.Server;
    return siteName;
}

void ConnectionSession::Connect(const QString& alias)
{
    TIBConnection& active = m_dataModule.ActiveConnection;
    TdlgDBConnect::Outcome outcome = TdlgDBConnect::mrOk;
    if (alias.trimmed().isEmpty()) {
        outcome = m_editor(active);
    } else {
        const int index = m_stores.StoredConnections().IndexOf(alias);
        if (index >= 0)
            active = m_stores.StoredConnections().GetConnection(index);
    }
    // Cancelling the editor returns before open(), so the present attachment is not dropped.
    if (outcome == TdlgDBConnect::mrCancel)
        return;
    open(Kind::Stored, outcome);
}

// Connects to a bare file with the account, dialect and character set from the FCC settings, and
// does not look into the stored connections. Kind::Fast keeps it off the recent list, since its
// alias is only the file's name.
void ConnectionSession::FastConnect(const QString& fileName)
{
    TIBConnection connection;
    connection.Alias = QFileInfo(fileName).fileName();
    connection.Filename = fileName;
    connection.Protocol = TIBConnection::Local;
    const TSettings& settings = m_stores.Settings;
    connection.Username = settings.FCC_Username;
    connection.Password = settings.FCC_Password;
    connection.SQLDialect = std::uint8_t(settings.FCC_Dialect);
    connection.Charset = settings.FCC_Charset;
    m_dataModule.ActiveConnection = connection;
    open(Kind::Fast, TdlgDBConnect::mrOk);
}

void ConnectionSession::open(Kind kind, TdlgDBConnect::Outcome outcome)
{
    const WaitCursor wait;
    // A window whose edits could not be settled keeps the present connection.
    if (!Disconnect())
        return;
    bool success = false;
    try {
        // mrYes is the editor's answer that the database must be created before it can be
        // attached.
        if (kind == Kind::Stored && outcome == TdlgDBConnect::mrYes)
            createDatabase();
        m_dataModule.ConnectDatabase();
        success = finishConnecting(kind);
    } catch (const std::exception&) {
        // Drops whatever was attached before the failure and updates the tree, then passes the
        // exception on to the caller. A fast connection keeps its alias here.
        Disconnect();
        if (kind == Kind::Stored)
            m_dataModule.ActiveConnection.Alias.clear();
        m_window.connectionTreeChanged();
        throw;
    }
    if (success) {
        m_dataModule.ProbeDescriptionColumn();
        m_window.ShowObjectExplorer();
        // A stored connection reuses an SQL editor that is already open, while a fast one gets a
        // new editor whenever the setting is on.
        if (m_stores.Settings.OpenSQLE && (kind == Kind::Fast || !m_window.hasSqlEditorOpen()))
            m_window.NewSQLEditor();
    } else {
        Disconnect();
    }
    // The alias is cleared before connectionTreeChanged(), so the tree is refreshed with no stored
    // connection marked as active.
    if (!m_dataModule.IBDB->connected() && kind == Kind::Stored)
        m_dataModule.ActiveConnection.Alias.clear();
    m_window.connectionTreeChanged();
}

// Creates the database file and detaches again; open() then attaches through ConnectDatabase like
// any other connection. Errors pass through to open(), which cleans up.
void ConnectionSession::createDatabase()
{
    TIBConnection& active = m_dataModule.ActiveConnection;
    QString pageSize = ConnectionHelpers::GetConnectionParam(active, QStringLiteral("PAGE_SIZE")).trimmed();
    if (pageSize.isEmpty())
        pageSize = QString::fromLatin1(kDefaultPageSize);
    // The account travels in the parameter block only, never in a statement's text.
    QStringList params{QStringLiteral("user_name=") + active.Username, QStringLiteral("page_size=") + pageSize};
    if (!active.Password.isEmpty())
        params << QStringLiteral("password=") + active.Password;
    if (!active.Charset.trimmed().isEmpty())
        params << QStringLiteral("set_db_charset=") + active.Charset.trimmed();
    db::Database* database = m_dataModule.IBDB;
    database->setDatabaseName(ConnectionHelpers::connectionTarget(active));
    database->setParams(params);
    database->create();
    database->disconnect();
    // The page size matters only at creation, so it is taken out of the active connection and of
    // its stored copy. Otherwise it would stay among the parameters of later connections.
    ConnectionHelpers::RemoveConnectionParam(active, QStringLiteral("PAGE_SIZE"));
    TIBConnections& store = m_stores.StoredConnections();
    const int stored = store.IndexOf(active.Alias);
    if (stored >= 0) {
        // GetConnection's result is edited as a separate copy, so SetConnection must write it back
        // before Save. Nothing but PAGE_SIZE changes in the stored entry.
        TIBConnection kept = store.GetConnection(stored);
        ConnectionHelpers::RemoveConnectionParam(kept, QStringLiteral("PAGE_SIZE"));
        store.SetConnection(stored, kept);
        store.Save();
    }
}

bool ConnectionSession::finishConnecting(Kind kind)
{
    // Must come before showConnected(), which puts ServerVersionText into the status bar.
    GetServerProps();
    // Major structure version 10 is the lowest accepted: 9 brings the warning and false, on which
    // open() disconnects again.
    if (m_dataModule.IBDBInfo().odsMajor < kOldestCompatibleOds) {
        WarningDlg(lc("lc_NotCompatible1") + u'\n' + lc("lc_NotCompatible2"));
        return false;
    }
    showConnected();
    if (kind == Kind::Stored)
        m_window.addRecentConnection(m_dataModule.ActiveConnection.Alias);
    return true;
}

void ConnectionSession::showConnected()
{
    const TIBConnection& active = m_dataModule.ActiveConnection;
    const QString caption = captionFor(active, m_dataModule.IBDBInfo().siteName);
    // Only the window's title: a display name set as well is appended by the
    // desktop to every title not ending with it, doubling the caption as soon
    // as a maximised child adds its own.
    m_window.setWindowTitle(caption);
    TStatusPanelsPro& panels = m_window.statusBar()->Panels();
    panels.Items(0)->setText(active.Username);
    panels.Items(1)->setText(active.Charset);
    panels.Items(4)->setText(active.Filename);
    panels.Items(5)->setText(ServerVersionText);
}

void ConnectionSession::GetServerProps()
{
    const TIBConnection& active = m_dataModule.ActiveConnection;
    ServiceServerName = serviceServerNameFor(active, m_dataModule.IBDBInfo().siteName);
    // The version known from the database is set first as a fallback, and the service's fuller
    // text replaces it if that call succeeds.
    ServerVersionText = m_dataModule.IBDBInfo().serverVersion;
    try {
        // Works on a copy, so the service host never ends up in ActiveConnection.
        TIBConnection serviceConnection = active;
        if (active.Protocol != TIBConnection::Local && !ServiceServerName.isEmpty())
            serviceConnection.Server = ServiceServerName;
        ServiceComponents::use(m_stores.Services().IBProps, serviceConnection, [](db::Services& service) {
            const QString version = service.serverVersion();
            // Both service calls finish before the assignment, so a failure in either leaves the
            // fallback text whole.
            ServerVersionText = QStringLiteral("%1 - %2").arg(version, service.implementation());
        });
    } catch (const db::DatabaseError&) {
        // The database's own version text stays.
    }
}

// Returns false when a window refuses, and the database then stays attached. Windows that had
// already agreed and closed are not reopened.
bool ConnectionSession::Disconnect()
{
    if (!releaseOtherAttachments())
        return false;
    m_dataModule.DisconnectDatabase();
    m_window.showDisconnected();
    return true;
}

bool ConnectionSession::releaseOtherAttachments()
{
    const QList<QMdiSubWindow*> children = m_window.mdiArea()->subWindowList();
    // Walks the list backwards, so the most recently created child is asked first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        QPointer<QMdiSubWindow> frame = *it;
        // Children that do not implement IConnectionBound have no tie to the connection and are
        // passed over.
        auto* bound = frame ? dynamic_cast<IConnectionBound*>(frame->widget()) : nullptr;
        if (!bound)
            continue;
        const IConnectionBound::Answer answer = bound->disconnecting();
        // A window that keeps its edits keeps the connection they need.
        if (answer == IConnectionBound::Refuse)
            return false;
        // Answering Close is not yet consent: the window's own close may still refuse, which stops
        // the disconnect too. The QPointer is tested again because disconnecting() may have
        // deleted the frame.
        if (answer == IConnectionBound::Close && frame && !frame->close())
            return false;
    }
    // The explorer lets go only after all windows have agreed, so a refusal leaves it working.
    if (auto* explorer = qobject_cast<Tfrm_wyn_ObjectExplorer*>(m_window.objectExplorer()))
        explorer->disconnecting();
    return true;
}

// Cleans up after the server is gone. It returns false only if there was no connection to lose;
// tell decides whether the user gets a message.
bool ConnectionSession::connectionLost(const QString& reason, bool tell)
{
    // The cleanup below can itself run into the dead connection and report it again. Such a nested
    // call is answered as handled, without a second cleanup or message.
    if (m_losing)
        return true;
    if (!m_dataModule.IBDB->connected())
        return false;
    m_losing = true;
    // Resets the flag on every way out, exceptions included. It stays set until ErrorDlg returns,
    // so reports arriving while the message is up do not stack further boxes.
    const auto done = qScopeGuard([this] { m_losing = false; });
    // Closed from this side first: what still calls the server (the
    // performance monitor's poll, a frozen server's next call) fails at once.
    m_dataModule.IBDB->abortAttachment();
    m_dataModule.DisconnectDatabase();
    // Without a name the windows' connection checks answer "not connected" at
    // once instead of attaching again to a server that may hang the attempt.
    m_dataModule.IBDB->setDatabaseName(QString());
    const QList<QMdiSubWindow*> children = m_window.mdiArea()->subWindowList();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        QPointer<QMdiSubWindow> frame = *it;
        auto* bound = frame ? dynamic_cast<IConnectionBound*>(frame->widget()) : nullptr;
        if (!bound)
            continue;
        // Nothing a window meets on a dead attachment may stop the cleanup.
        try {
            bound->connectionLost();
            // Unlike in releaseOtherAttachments, Refuse stops nothing here, because there is no
            // connection left to keep for the window.
            if (bound->disconnecting() == IConnectionBound::Close && frame)
                frame->close();
        } catch (const std::exception&) {
            // A window that throws is closed whatever it would have answered, and the loop goes on
            // to the next.
            if (frame)
                frame->close();
        }
    }
    if (auto* explorer = qobject_cast<Tfrm_wyn_ObjectExplorer*>(m_window.objectExplorer()))
        explorer->disconnecting();
    m_window.dropObjectExplorer();
    m_dataModule.DisconnectDatabase();
    m_window.showDisconnected();
    // Cleared ahead of the tree update, which then finds no active alias.
    m_dataModule.ActiveConnection.Alias.clear();
    m_window.connectionTreeChanged();
    if (!tell)
        return true;
    // The message comes last, when the window already shows the disconnected state.
    QString text = lc("lc_ConnectionLost");
    if (!reason.trimmed().isEmpty())
        text += QStringLiteral("\n\n") + reason.trimmed();
    ErrorDlg(text);
    return true;
}

} // namespace wyn

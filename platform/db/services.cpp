/*
 * Drives the Firebird service manager: accounts, statistics, validation, database properties,
 * backup and restore. The server and login parameters are set first, then attach() opens the one
 * service handle that the other calls share. An action packs its arguments into a service
 * parameter block, starts it, then reads answers until the output ends; that reading also waits
 * for the server and brings back the action's errors, so it is done even when the text is not
 * wanted. Plain information requests skip the start and decode a single tagged answer.
 */
#include "platform/db/services.h"

#include "platform/db/database_error.h"
#include "platform/db/fb_api.h"
#include "platform/db/fb_status.h"
#include "platform/db/trace.h"

#include <QRegularExpression>

namespace db {

namespace {

// The wire protocol carries the answer length in 16 bits.
constexpr int answerSize = 32000;

// An SPB under construction; disposed with the scope.
class SpbBuilder {
public:
    // The kind fixes the layout of the block: SPB_ATTACH for login parameters, SPB_START for an
    // action and its arguments.
    explicit SpbBuilder(unsigned kind)
    {
        m_builder = fb::util()->getXpbBuilder(m_status.get(), kind, nullptr, 0);
        m_status.check("service parameters");
    }
    ~SpbBuilder() { m_builder->dispose(); }
    SpbBuilder(const SpbBuilder&) = delete;
    SpbBuilder& operator=(const SpbBuilder&) = delete;

    // The insert methods return the builder so that calls can be chained. Items keep their order
    // of insertion, so an action's tag goes in first and its arguments after it.
    SpbBuilder& tag(unsigned char tag)
    {
        m_builder->insertTag(m_status.get(), tag);
        m_status.check("service parameters");
        return *this;
    }
    SpbBuilder& text(unsigned char tag, const QString& value)
    {
        m_builder->insertString(m_status.get(), tag, fb::systemString(value).constData());
        m_status.check("service parameters");
        return *this;
    }
    SpbBuilder& number(unsigned char tag, int value)
    {
        m_builder->insertInt(m_status.get(), tag, value);
        m_status.check("service parameters");
        return *this;
    }
    // For settings whose value is a one-byte code, such as the write, access and shutdown modes;
    // number() is for integer values.
    SpbBuilder& byte(unsigned char tag, unsigned char value)
    {
        m_builder->insertBytes(m_status.get(), tag, &value, 1);
        m_status.check("service parameters");
        return *this;
    }
    QByteArray bytes()
    {
        const unsigned length = m_builder->getBufferLength(m_status.get());
        const unsigned char* buffer = m_builder->getBuffer(m_status.get());
        m_status.check("service parameters");
        // Copies the bytes, since the buffer belongs to the builder and goes away with it.
        return QByteArray(reinterpret_cast<const char*>(buffer), int(length));
    }

private:
    FbStatus m_status;
    Firebird::IXpbBuilder* m_builder = nullptr;
};

// "host:path", "host/port:path"; a one-letter host is a Windows drive.
const QRegularExpression& hostPattern()
{
    // Group 1 is the host with its port, group 2 the path. "srv/3050:/data/a.fdb" gives "srv/3050"
    // and "/data/a.fdb"; "srv:C:\data\a.fdb" splits at the first colon and keeps "C:\data\a.fdb"
    // whole. "C:\data\a.fdb" does not match, because the host needs at least two characters.
    static const QRegularExpression pattern(QStringLiteral("^([^:/\\\\]{2,}(?:/[0-9A-Za-z_]+)?):(.+)$"));
    return pattern;
}

unsigned char shutdownModeByte(Services::ShutdownState state)
{
    switch (state) {
    case Services::ShutdownState::Normal: return isc_spb_prp_sm_normal;
    case Services::ShutdownState::Multi: return isc_spb_prp_sm_multi;
    case Services::ShutdownState::Single: return isc_spb_prp_sm_single;
    case Services::ShutdownState::Full: return isc_spb_prp_sm_full;
    }
    // Reached for a value outside the enumeration, which is treated as Full.
    return isc_spb_prp_sm_full;
}

// Translates the class's own flags into the server's bits, so callers need no Firebird constants:
// HeaderPages | IndexPages becomes isc_spb_sts_hdr_pages | isc_spb_sts_idx_pages. Bits that match
// no flag are dropped.
int statisticsOptions(int options)
{
    int result = 0;
    if (options & Services::HeaderPages)
        result |= isc_spb_sts_hdr_pages;
    if (options & Services::DataPages)
        result |= isc_spb_sts_data_pages;
    if (options & Services::IndexPages)
        result |= isc_spb_sts_idx_pages;
    if (options & Services::SystemRelations)
        result |= isc_spb_sts_sys_relations;
    if (options & Services::RecordVersions)
        result |= isc_spb_sts_record_versions;
    return result;
}

// Same translation as statisticsOptions(), for the repair action. The flags add up, so a caller
// can combine, for instance, ValidateDatabase with ReadOnly.
int validationOptions(int options)
{
    int result = 0;
    if (options & Services::ValidateDatabase)
        result |= isc_spb_rpr_validate_db;
    if (options & Services::CheckRecordFragments)
        result |= isc_spb_rpr_full;
    if (options & Services::Mend)
        result |= isc_spb_rpr_mend_db;
    if (options & Services::IgnoreChecksums)
        result |= isc_spb_rpr_ignore_checksum;
    if (options & Services::KillShadows)
        result |= isc_spb_rpr_kill_shadows;
    if (options & Services::ReadOnly)
        result |= isc_spb_rpr_check_db;
    return result;
}

// Adds the fields common to creating and modifying an account. A null name is left out, while an
// empty but non-null one is sent as an empty text. Ids of 0 are left out too, so 0 cannot be sent
// as a new value.
void userFields(SpbBuilder& spb, const ServerUser& user)
{
    if (!user.firstName.isNull())
        spb.text(isc_spb_sec_firstname, user.firstName);
    if (!user.middleName.isNull())
        spb.text(isc_spb_sec_middlename, user.middleName);
    if (!user.lastName.isNull())
        spb.text(isc_spb_sec_lastname, user.lastName);
    if (user.userId)
        spb.number(isc_spb_sec_userid, user.userId);
    if (user.groupId)
        spb.number(isc_spb_sec_groupid, user.groupId);
    // Sent each time, unlike the fields above: a caller modifying an account must fill in
    // user.admin, or the default false goes to the server as 0.
    spb.number(isc_spb_sec_admin, user.admin ? 1 : 0);
}

} // namespace

Services::Services() = default;

Services::~Services()
{
    detach();
}

QString Services::hostPart(const QString& databaseName)
{
    const QRegularExpressionMatch match = hostPattern().match(databaseName.trimmed());
    return match.hasMatch() ? match.captured(1) : QString();
}

// The counterpart of hostPart(): a name without a host comes back whole, merely trimmed.
QString Services::localPath(const QString& databaseName)
{
    const QRegularExpressionMatch match = hostPattern().match(databaseName.trimmed());
    return match.hasMatch() ? match.captured(2) : databaseName.trimmed();
}

// An empty m_server stands for the local server. "srv:/data/a.fdb" gives "srv" and "srv/3050" is
// kept as it is, while "a.fdb" would fit the bare host pattern and is told apart by its extension,
// leaving the host empty.
void Services::setServer(const QString& serverOrDatabaseName)
{
    const QString name = serverOrDatabaseName.trimmed();
    QString host = hostPart(name);
    // A bare "host" or "host/port" (no path) names the server itself.
    static const QRegularExpression bareHost(QStringLiteral("^[A-Za-z0-9_.\\-]+(?:/[0-9]+)?$"));
    const bool databaseFile = name.endsWith(QStringLiteral(".fdb"), Qt::CaseInsensitive)
        || name.endsWith(QStringLiteral(".gdb"), Qt::CaseInsensitive);
    if (host.isEmpty() && !databaseFile && bareHost.match(name).hasMatch())
        host = name;
    // The open handle belongs to the former server, so it is dropped; the caller has to call
    // attach() again. Setting the same host keeps the attachment.
    if (attached() && host != m_server)
        detach();
    m_server = host;
}

// Read by attach() alone, so new parameters take effect at the next attach and leave a present
// attachment as it is.
void Services::setParams(const QStringList& params)
{
    m_params = params;
}

void Services::attach()
{
    // Calling it twice is harmless, but parameters changed in between are not applied without a
    // detach() first.
    if (attached())
        return;
    SpbBuilder spb(Firebird::IXpbBuilder::SPB_ATTACH);
    for (const QString& line : m_params) {
        const QString name = line.section(u'=', 0, 0).trimmed().toLower();
        // Takes everything after the first "=", so "password=a=b" gives "a=b". The value is not
        // trimmed, since blanks may be part of a password; the name is trimmed and lower-cased.
        const QString value = line.section(u'=', 1);
        // An unknown name is refused rather than ignored, so a misspelt parameter shows up before
        // the server is contacted. A blank line has an empty name and is skipped.
        if (name == u"user_name")
            spb.text(isc_spb_user_name, value);
        else if (name == u"password")
            spb.text(isc_spb_password, value);
        else if (name == u"sql_role_name")
            spb.text(isc_spb_sql_role_name, value);
        else if (!name.isEmpty())
            throw DatabaseError(QStringLiteral("Paramètre de service inconnu : %1").arg(name));
    }
    // The server goes in front of the fixed service name: "srv/3050" gives "srv/3050:service_mgr",
    // and an empty server gives the local "service_mgr".
    const QByteArray managerName = fb::systemString(m_server.isEmpty() ? QStringLiteral("service_mgr")
                                                                       : m_server + QStringLiteral(":service_mgr"));
    Trace::log(Trace::Service,
               QStringLiteral("attach %1 [%2]")
                   .arg(QString::fromUtf8(managerName), Trace::maskedParams(m_params).join(QStringLiteral(", "))));
    const QByteArray bytes = spb.bytes();
    FbStatus status;
    Firebird::IService* service =
        fb::provider()->attachServiceManager(status.get(), managerName.constData(), unsigned(bytes.size()),
                                             reinterpret_cast<const unsigned char*>(bytes.constData()));
    if (status.failed()) {
        if (service)
            service->release();
        status.raise("attach service manager");
    }
    // Stored after success alone, so a failed attach leaves no half-open handle for
    // requireAttached() to accept.
    m_service = service;
}

// A detach error is not raised, since the destructor calls this too. A successful detach also
// gives up the interface reference; after a failure it is released by hand. Either way the handle
// is cleared, so a second call does nothing.
void Services::detach()
{
    if (!m_service)
        return;
    FbStatus status;
    m_service->detach(status.get());
    if (status.failed())
        m_service->release();
    m_service = nullptr;
    Trace::log(Trace::Service, QStringLiteral("detach"));
}

void Services::requireAttached() const
{
    if (!m_service)
        throw DatabaseError(QStringLiteral("Le gestionnaire de services n'est pas attaché"));
}

// Sends the requested items and returns the raw answer. The array keeps its full answerSize bytes
// whatever the server wrote, so callers must find the end from tags and lengths, not from size().
// The text in "what" names the step in an error.
QByteArray Services::query(const QByteArray& items, const char* what)
{
    requireAttached();
    QByteArray answer(answerSize, '\0');
    FbStatus status;
    m_service->query(status.get(), 0, nullptr, unsigned(items.size()),
                     reinterpret_cast<const unsigned char*>(items.constData()), unsigned(answer.size()),
                     reinterpret_cast<unsigned char*>(answer.data()));
    status.check(what);
    return answer;
}

// Starts the action without waiting for its end: the caller must then read the output to its end
// before starting another one. The trace gets the label alone, because the block built by
// addUser() or modifyUser() can hold a password.
void Services::startAction(const QByteArray& spb, const char* what)
{
    requireAttached();
    Trace::log(Trace::Service, QString::fromLatin1(what));
    FbStatus status;
    m_service->start(status.get(), unsigned(spb.size()), reinterpret_cast<const unsigned char*>(spb.constData()));
    status.check(what);
}

// Polls the running action until it has no more output, passing complete lines to onLine as they
// arrive, and returns the whole text without its final line breaks. Callers that ignore the text
// still need the wait and the error check that come with it.
QString Services::collectText(const LineHandler& onLine, const char* what)
{
    // Whole output to the end: a blank line of the output must not be taken for
    // its end (which would leave the service busy for the next action).
    QByteArray output;
    QByteArray pending; // bytes of a line not yet ended
    // Hands over the ended lines and keeps the rest: with "ab\ncd" pending, "ab" is delivered,
    // start becomes 3 and "cd" stays for the next answer. Decoding by whole lines keeps a UTF-8
    // character cut between two answers from being damaged. With final set, a last line without a
    // line break is delivered too.
    auto deliverLines = [&](bool final) {
        qsizetype start = 0;
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n', start)) {
            const QString line = QString::fromUtf8(pending.constData() + start, end - start);
            if (onLine)
                onLine(line);
            start = end + 1;
        }
        pending.remove(0, start);
        if (final && !pending.isEmpty()) {
            if (onLine)
                onLine(QString::fromUtf8(pending));
            pending.clear();
        }
    };
    const QByteArray items(1, char(isc_info_svc_to_eof));
    for (;;) {
        const QByteArray answer = query(items, what);
        const auto* data = reinterpret_cast<const unsigned char*>(answer.constData());
        if (data[0] != isc_info_svc_to_eof)
            break;
        // An answer is the item's tag, a two-byte length, the text, then the next tag. With a
        // length of 5 the text fills bytes 3 to 7 and the tag that tells whether the buffer was
        // too small is at 8.
        const int length = int(fb::infoInteger(data + 1, 2));
        const bool truncated = data[3 + length] == isc_info_truncated;
        const QByteArray chunk(answer.constData() + 3, length);
        output += chunk;
        pending += chunk;
        deliverLines(false);
        // An empty text alone does not end the loop: if the answer was truncated, there is more to
        // ask for.
        if (length == 0 && !truncated)
            break;
    }
    deliverLines(true);
    while (output.endsWith('\n'))
        output.chop(1);
    return QString::fromUtf8(output);
}

QString Services::serverVersion()
{
    const QByteArray answer = query(QByteArray(1, char(isc_info_svc_server_version)), "server version");
    const auto* data = reinterpret_cast<const unsigned char*>(answer.constData());
    // If the answer does not start with the item asked for, the result is an empty string rather
    // than bytes decoded at the wrong place.
    if (data[0] != isc_info_svc_server_version)
        return {};
    return QString::fromUtf8(answer.constData() + 3, int(fb::infoInteger(data + 1, 2)));
}

QString Services::implementation()
{
    const QByteArray answer = query(QByteArray(1, char(isc_info_svc_implementation)), "implementation");
    const auto* data = reinterpret_cast<const unsigned char*>(answer.constData());
    // Same layout and same empty result as in serverVersion().
    if (data[0] != isc_info_svc_implementation)
        return {};
    return QString::fromUtf8(answer.constData() + 3, int(fb::infoInteger(data + 1, 2)));
}

int Services::serviceVersion()
{
    // A number item comes as four bytes without a length.
    const QByteArray answer = query(QByteArray(1, char(isc_info_svc_version)), "service version");
    const auto* data = reinterpret_cast<const unsigned char*>(answer.constData());
    // 0 means that the server did not answer the item.
    if (data[0] != isc_info_svc_version)
        return 0;
    return int(fb::infoInteger(data + 1, 4));
}

QList<ServerUser> Services::users()
{
    SpbBuilder spb(Firebird::IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_display_user_adm);
    startAction(spb.bytes(), "display users");

    // The list may come in several answers; gather the clumplets first.
    QByteArray clumplets;
    for (;;) {
        const QByteArray answer = query(QByteArray(1, char(isc_info_svc_get_users)), "display users");
        const auto* data = reinterpret_cast<const unsigned char*>(answer.constData());
        if (data[0] != isc_info_svc_get_users)
            break;
        const int length = int(fb::infoInteger(data + 1, 2));
        // A zero length marks the end of the list.
        if (length == 0)
            break;
        // Decoding waits until the pieces are joined, so an item cut between two answers is read
        // whole.
        clumplets.append(answer.constData() + 3, length);
    }

    QList<ServerUser> result;
    const auto* data = reinterpret_cast<const unsigned char*>(clumplets.constData());
    int position = 0;
    // Reads a two-byte length and its text, then moves past both. A user name of 6 characters thus
    // takes 9 bytes with its tag: 1 + 2 + 6.
    auto readText = [&]() {
        const int length = int(fb::infoInteger(data + position, 2));
        const QString text = QString::fromUtf8(clumplets.constData() + position + 2, length);
        position += 2 + length;
        return text;
    };
    // Numbers have no length, just four bytes. Reading one as a text would put position out of
    // step for the items that follow.
    auto readNumber = [&]() {
        const int value = int(fb::infoInteger(data + position, 4));
        position += 4;
        return value;
    };
    while (position < clumplets.size()) {
        const unsigned char tag = data[position++];
        switch (tag) {
        case isc_spb_sec_username:
            // The user name opens a new account; the items after it fill the last one in the list
            // until the next user name.
            result.append(ServerUser{});
            result.last().userName = readText();
            break;
        case isc_spb_sec_firstname: {
            // Read before the test, because position has to move past the item even when there is
            // no account to put it in.
            const QString t = readText();
            if (!result.isEmpty())
                result.last().firstName = t;
            break;
        }
        case isc_spb_sec_middlename: {
            const QString t = readText();
            if (!result.isEmpty())
                result.last().middleName = t;
            break;
        }
        case isc_spb_sec_lastname: {
            const QString t = readText();
            if (!result.isEmpty())
                result.last().lastName = t;
            break;
        }
        // ServerUser has no group name; the text is read just to step over it.
        case isc_spb_sec_groupname: readText(); break;
        case isc_spb_sec_userid: {
            const int n = readNumber();
            if (!result.isEmpty())
                result.last().userId = n;
            break;
        }
        case isc_spb_sec_groupid: {
            const int n = readNumber();
            if (!result.isEmpty())
                result.last().groupId = n;
            break;
        }
        case isc_spb_sec_admin: {
            const int n = readNumber();
            if (!result.isEmpty())
                result.last().admin = n != 0;
            break;
        }
        default:
            position = int(clumplets.size()); // unknown item: its length is unknown too
            break;
        }
    }
    return result;
}

void Services::addUser(const ServerUser& user, const QString& password)
{
    // Checked before anything is sent, so an empty name needs no attachment to be reported.
    if (user.userName.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("Nom d'utilisateur vide"));
    SpbBuilder spb(Firebird::IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_add_user).text(isc_spb_sec_username, user.userName).text(isc_spb_sec_password, password);
    userFields(spb, user);
    startAction(spb.bytes(), "add user");
    // start() returns once the action has begun, so a refusal, such as a name already taken, may
    // come out while reading the output.
    collectText({}, "add user");
}

void Services::modifyUser(const ServerUser& user, const QString& password)
{
    SpbBuilder spb(Firebird::IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_modify_user).text(isc_spb_sec_username, user.userName);
    // An empty password leaves the account's present one alone, so other fields can be changed
    // without knowing it. In addUser() the password is sent in any case.
    if (!password.isEmpty())
        spb.text(isc_spb_sec_password, password);
    userFields(spb, user);
    startAction(spb.bytes(), "modify user");
    collectText({}, "modify user");
}

void Services::deleteUser(const QString& userName)
{
    SpbBuilder spb(Firebird::IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_delete_user).text(isc_spb_sec_username, userName);
    startAction(spb.bytes(), "delete user");
    // As with the other account actions, the output is unused, but reading it waits for the end
    // and raises the errors.
    collectText({}, "delete user");
}

// The path is sent as given and opened by the server on its own file system, so it must be without
// a host, in the form localPath() returns. The same holds for the other actions on a database.
QString Services::databaseStatistics(const QString& databasePath, int options)
{
    SpbBuilder spb(Firebird::IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_db_stats)
        .text(isc_spb_dbname, databasePath)
        .number(isc_spb_options, statisticsOptions(options));
    startAction(spb.bytes(), "database statistics");
    return collectText({}, "database statistics");
}

// Same action as databaseStatistics(), for long reports: lines reach onLine while the server is
// still working, on the calling thread, which stays blocked until the end.
void Services::streamDatabaseStatistics(const QString& databasePath, int options, const LineHandler& onLine)
{
    SpbBuilder spb(Firebird::IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_db_stats)
        .text(isc_spb_dbname, databasePath)
        .number(isc_spb_options, statisticsOptions(options));
    startAction(spb.bytes(), "database statistics");
    collectText(onLine, "database statistics");
}

QString Services::validate(const QString& databasePath, int options)
{
    // Validation and repair are one server action; the options alone decide whether it just checks
    // or also changes the database.
    SpbBuilder spb(Firebird::IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_repair)
        .text(isc_spb_dbname, databasePath)
        .number(isc_spb_options, validationOptions(options));
    startAction(spb.bytes(), "validate");
    return collectText({}, "validate");
}

// The interval is a number of transactions; 0 turns the automatic sweep off in Firebird.
void Services::setSweepInterval(const QString& databasePath, int transactions)
{
    SpbBuilder spb(Firebird::IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_properties)
        .text(isc_spb_dbname, databasePath)
        .number(isc_spb_prp_sweep_interval, transactions);
    startAction(spb.bytes(), "sweep interval");
    collectText({}, "sweep interval");
}

// On makes the server write pages through to disk; off leaves them to the system's cache, which is
// faster but can lose or damage data in a crash.
void Services::setForcedWrites(const QString& databasePath, bool on)
{
    SpbBuilder spb(Firebird::IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_properties)
        .text(isc_spb_dbname, databasePath)
        .byte(isc_spb_prp_write_mode, on ? isc_spb_prp_wm_sync : isc_spb_prp_wm_async);
    startAction(spb.bytes(), "forced writes");
    collectText({}, "forced writes");
}

void Services::setReadOnly(const QString& databasePath, bool on)
{
    SpbBuilder spb(Firebird::IXpbBuilder::SPB_START);
    // The property actions share one shape: the database, then the property's tag with its value.
    // Here the value is a one-byte mode, not a boolean.
    spb.tag(isc_action_svc_properties)
        .text(isc_spb_dbname, databasePath)
        .byte(isc_spb_prp_access_mode, on ? isc_spb_prp_am_readonly : isc_spb_prp_am_readwrite);
    startAction(spb.bytes(), "access mode");
    collectText({}, "access mode");
}

// The number is not checked here: a dialect the server does not accept comes back as its error.
void Services::setDialect(const QString& databasePath, int dialect)
{
    SpbBuilder spb(Firebird::IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_properties).text(isc_spb_dbname, databasePath).number(isc_spb_prp_set_sql_dialect, dialect);
    startAction(spb.bytes(), "sql dialect");
    collectText({}, "sql dialect");
}

void Services::shutdown(const QString& databasePath, ShutdownMode mode, int timeoutSeconds, ShutdownState state)
{
    // Normal means open to everyone, which is what bringOnline() is for.
    if (state == ShutdownState::Normal)
        throw DatabaseError(QStringLiteral("Un arrêt demande le mode multi, single ou full"));
    // Two separate choices go to the server: the state to reach, as a byte, and the way to get
    // there, whose tag carries the timeout. DenyNewTransactions with 30 seconds and Single sends
    // isc_spb_prp_sm_single and 30 under isc_spb_prp_transactions_shutdown. A mode that is neither
    // of the two tested below forces the shutdown.
    unsigned char modeTag = isc_spb_prp_force_shutdown;
    if (mode == ShutdownMode::DenyNewAttachments)
        modeTag = isc_spb_prp_attachments_shutdown;
    else if (mode == ShutdownMode::DenyNewTransactions)
        modeTag = isc_spb_prp_transactions_shutdown;
    SpbBuilder spb(Firebird::IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_properties)
        .text(isc_spb_dbname, databasePath)
        .byte(isc_spb_prp_shutdown_mode, shutdownModeByte(state))
        .number(modeTag, timeoutSeconds);
    startAction(spb.bytes(), "shutdown");
    collectText({}, "shutdown");
}

// Besides Normal, the state can be a less strict shutdown, for example Multi for a database now in
// Full.
void Services::bringOnline(const QString& databasePath, ShutdownState state)
{
    SpbBuilder spb(Firebird::IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_properties)
        .text(isc_spb_dbname, databasePath)
        .byte(isc_spb_prp_online_mode, shutdownModeByte(state));
    startAction(spb.bytes(), "online");
    collectText({}, "online");
}

// Returns the whole log as one string, held in memory; streamServerLog() hands it out line by
// line.
QString Services::serverLog()
{
    SpbBuilder spb(Firebird::IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_get_fb_log);
    startAction(spb.bytes(), "server log");
    return collectText({}, "server log");
}

void Services::streamValidate(const QString& databasePath, int options, const LineHandler& onLine)
{
    SpbBuilder spb(Firebird::IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_repair)
        .text(isc_spb_dbname, databasePath)
        .number(isc_spb_options, validationOptions(options));
    startAction(spb.bytes(), "validate");
    // The collected text is dropped here: onLine has already had each line.
    collectText(onLine, "validate");
}

void Services::streamServerLog(const LineHandler& onLine)
{
    SpbBuilder spb(Firebird::IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_get_fb_log);
    startAction(spb.bytes(), "server log");
    collectText(onLine, "server log");
}

ServerConfiguration Services::serverConfiguration()
{
    // Several items in one request: the answer holds them one after the other, each with its own
    // tag and length.
    const char items[] = {char(isc_info_svc_get_env), char(isc_info_svc_get_env_lock), char(isc_info_svc_get_env_msg),
                          char(isc_info_svc_user_dbpath)};
    const QByteArray answer = query(QByteArray(items, sizeof items), "server configuration");
    ServerConfiguration configuration;
    const auto* data = reinterpret_cast<const unsigned char*>(answer.constData());
    qsizetype position = 0;
    // An item needs three bytes for its tag and length, so the loop stops when fewer are left. A
    // folder name of 10 bytes moves position by 13.
    while (position + 3 <= answer.size()) {
        const unsigned char item = data[position];
        if (item == isc_info_end || item == isc_info_truncated)
            break;
        const int length = int(fb::infoInteger(data + position + 1, 2));
        const QString text = QString::fromUtf8(answer.constData() + position + 3, length);
        position += 3 + length;
        switch (item) {
        case isc_info_svc_get_env: configuration.baseFolder = text; break;
        case isc_info_svc_get_env_lock: configuration.lockFolder = text; break;
        case isc_info_svc_get_env_msg: configuration.messageFolder = text; break;
        case isc_info_svc_user_dbpath: configuration.securityDatabase = text; break;
        // An unknown item can be passed over because its length was read with it, unlike in
        // users().
        default: break;
        }
    }
    return configuration;
}

ServerDatabases Services::serverDatabases()
{
    const QByteArray answer = query(QByteArray(1, char(isc_info_svc_svr_db_info)), "server databases");
    ServerDatabases databases;
    const auto* data = reinterpret_cast<const unsigned char*>(answer.constData());
    if (answer.isEmpty() || data[0] != isc_info_svc_svr_db_info)
        return databases;
    // Clumplets up to isc_info_flag_end: numbers as four bytes, names with a two-byte length.
    qsizetype position = 1;
    // There is no total length after the first tag, so the end tag stops the loop. A count takes 5
    // bytes with its tag, and a name of 12 bytes takes 15.
    while (position < answer.size() && data[position] != isc_info_flag_end) {
        const unsigned char tag = data[position++];
        if (tag == isc_spb_num_att || tag == isc_spb_num_db) {
            const int number = int(fb::infoInteger(data + position, 4));
            position += 4;
            (tag == isc_spb_num_att ? databases.connections : databases.databases) = number;
        } else if (tag == isc_spb_dbname) {
            const int length = int(fb::infoInteger(data + position, 2));
            databases.names.append(QString::fromUtf8(answer.constData() + position + 2, length));
            position += 2 + length;
        } else {
            // The size of an unknown item cannot be told, so reading stops and what was found so
            // far is returned.
            break;
        }
    }
    return databases;
}

// The backup file is written by the server, so its path is one on the server's machine.
void Services::backup(const QString& databasePath, const QString& backupFile, const LineHandler& onLine)
{
    SpbBuilder spb(Firebird::IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_backup).text(isc_spb_dbname, databasePath).text(isc_spb_bkp_file, backupFile);
    // Progress lines are requested just when someone reads them. Without a handler, collectText()
    // still waits for the backup to finish.
    if (onLine)
        spb.tag(isc_spb_verbose);
    startAction(spb.bytes(), "backup");
    collectText(onLine, "backup");
}

void Services::backupToCaller(const QString& databasePath, const DataHandler& onData)
{
    SpbBuilder spb(Firebird::IXpbBuilder::SPB_START);
    // With "stdout" as file name the server sends the backup itself as the action's output. It is
    // binary, so collectText(), which cuts lines and decodes UTF-8, cannot be used on it.
    spb.tag(isc_action_svc_backup).text(isc_spb_dbname, databasePath).text(isc_spb_bkp_file, QStringLiteral("stdout"));
    startAction(spb.bytes(), "backup to caller");
    // Each answer carries what the server has written since the last one; the
    // stream has ended when an answer brings nothing and no word of more to come
    // (an answer cut by the buffer, or given before the server had data ready).
    const QByteArray items(1, char(isc_info_svc_to_eof));
    for (;;) {
        const QByteArray answer = query(items, "backup to caller");
        const auto* data = reinterpret_cast<const unsigned char*>(answer.constData());
        if (data[0] != isc_info_svc_to_eof)
            break;
        const int length = int(fb::infoInteger(data + 1, 2));
        // The tag after the data tells why the answer stopped. With length 0 and
        // isc_info_data_not_ready the loop asks again; with length 0 and isc_info_end the backup
        // is complete.
        const unsigned char next = data[3 + length];
        const bool moreToCome =
            next == isc_info_truncated || next == isc_info_data_not_ready || next == isc_info_svc_timeout;
        // Data is passed on in the order received, and the caller must join it in that order.
        // onData is not tested for being empty, so it has to be callable.
        if (length > 0)
            onData(QByteArray(answer.constData() + 3, length));
        else if (!moreToCome)
            break;
    }
}

void Services::restore(const QString& backupFile, const QString& databasePath, bool replace, const LineHandler& onLine,
                       int pageSize)
{
    SpbBuilder spb(Firebird::IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_restore)
        .text(isc_spb_bkp_file, backupFile)
        .text(isc_spb_dbname, databasePath)
        .number(isc_spb_options, replace ? isc_spb_res_replace : isc_spb_res_create);
    // A page size of 0 or less is left out, and the database then keeps the one recorded in the
    // backup.
    if (pageSize > 0)
        spb.number(isc_spb_res_page_size, pageSize);
    if (onLine)
        spb.tag(isc_spb_verbose);
    startAction(spb.bytes(), "restore");
    collectText(onLine, "restore");
}

} // namespace db

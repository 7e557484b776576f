/*
 * Downloads an enciphered SQL script, checks each of its statements against a short list of
 * allowed forms, and runs it over a separate administrator connection to replace one database
 * view. UpdateViewDefinition keeps the present view text and copies the connection values, then
 * starts a worker in runJob; jobEnded follows as a queued call, shows the messages and emits
 * finished. When the script ran and failed, jobEnded rebuilds the view from the kept text, through
 * the same check and execution. The result needs no lock, being read after the thread has ended;
 * m_clientMutex guards the pointer through which cancel reaches a running download.
 */
#include "modules/analysis/HildaDefinitionUpdate.h"

#include "platform/crypto/base64.h"
#include "platform/crypto/cfb8_cipher.h"
#include "platform/crypto/pass_phrase_key.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/sql_lexer.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/view_definition.h"
#include "platform/net/http_client.h"
#include "platform/net/net_error.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QUrl>
#include <QWidget>

namespace {

// The grants every accepted definition ends with, whatever the script gave:
// the application's users read the view through these.
const char* const viewGrants[] = {
    "GRANT SELECT ON V_EXPORT_HILDA_JA TO ROLE PELMOR",
    "GRANT SELECT ON V_EXPORT_HILDA_JA TO PUBLIC",
    "GRANT SELECT ON V_EXPORT_HILDA_JA TO USER USERPUBLIC",
    "GRANT SELECT ON V_EXPORT_HILDA_JA TO ROLE USERRUO",
};

const QString refusedStatementText =
    QStringLiteral(" * Instruction non autorisée dans la mise à jour de la définition HILDA : ");

// Overwrites before clearing, because clearing alone would release the memory with its content
// still in it. The array must not share its buffer: fill detaches a shared one and would overwrite
// a fresh copy instead.
void wipe(QByteArray& bytes)
{
    bytes.fill('\0');
    bytes.clear();
}

// Low byte first: "é" (U+00E9) gives E9 00 and "€" (U+20AC) gives AC 20. The pass phrase is turned
// into key bytes this way, and DecipherDefinition reads the script back in the same order.
QByteArray utf16LittleEndian(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar character : text) {
        bytes.append(static_cast<char>(character.unicode() & 0xff));
        bytes.append(static_cast<char>(character.unicode() >> 8));
    }
    return bytes;
}

// The words and names of a statement, blanks and comments left out.
class Tokens {
public:
    explicit Tokens(const QString& sql) : m_sql(sql)
    {
        // The tokens hold offsets into the text, not the words themselves, so m_sql must stay the
        // very text that was tokenized.
        for (const db::SqlToken& token : db::SqlLexer::tokenize(sql))
            if (!token.isBlank() && token.kind != db::SqlTokenKind::End)
                m_tokens.push_back(token);
    }
    int size() const { return static_cast<int>(m_tokens.size()); }
    // The upper-cased word at index, or an empty text for anything else.
    QString word(int index) const
    {
        // An index past the end gives an empty text, which lets classify look ahead without
        // testing the size first. Negative indexes are not caught.
        if (index >= size() || m_tokens[index].kind != db::SqlTokenKind::Word)
            return {};
        return text(index).toUpper();
    }
    // The word is upper-cased before the comparison, so the constant passed in must be in
    // capitals. A quoted name never matches a keyword here.
    bool is(int index, const char* word) const { return this->word(index) == QLatin1String(word); }
    bool isPunctuation(int index, QChar character) const
    {
        return index < size() && m_tokens[index].kind == db::SqlTokenKind::Punctuation
            && text(index) == QString(character);
    }
    // A name, plain or quoted.
    bool isName(int index) const
    {
        return index < size()
            && (m_tokens[index].kind == db::SqlTokenKind::Word || m_tokens[index].kind == db::SqlTokenKind::QuotedName);
    }
    bool isView(int index) const
    {
        if (index >= size())
            return false;
        // A plain name is compared after upper-casing, as SQL folds unquoted names; a quoted one
        // must match letter for letter, its quotes included.
        if (m_tokens[index].kind == db::SqlTokenKind::Word)
            return word(index) == HildaDefinitionUpdate::ViewName;
        if (m_tokens[index].kind == db::SqlTokenKind::QuotedName)
            return text(index) == QLatin1Char('"') + HildaDefinitionUpdate::ViewName + QLatin1Char('"');
        return false;
    }
    QString firstLine() const
    {
        if (m_tokens.empty())
            return {};
        // Starts at the first real token, so the message quotes the statement itself and not a
        // comment standing before it.
        const QString from = m_sql.mid(m_tokens.front().offset);
        return from.section(QLatin1Char('\n'), 0, 0).trimmed();
    }

private:
    QString text(int index) const { return m_sql.mid(m_tokens[index].offset, m_tokens[index].length); }

    QString m_sql;
    std::vector<db::SqlToken> m_tokens;
};

// One Refused statement rejects the whole script. Skipped ones are accepted but not executed,
// because executeScript sets up its own connection and transaction; the other three are run.
enum class StatementClass { Refused, Skipped, Drop, Create, Grant };

// [(name, ...)] AS SELECT from index on.
bool viewBodyFollows(const Tokens& tokens, int index)
{
    // The column list may be left out, but once opened it needs at least one name and no trailing
    // comma. For "(A, B) AS SELECT" the five list tokens move index on by 5, onto AS.
    if (tokens.isPunctuation(index, QLatin1Char('('))) {
        ++index;
        for (;;) {
            if (!tokens.isName(index))
                return false;
            ++index;
            if (tokens.isPunctuation(index, QLatin1Char(')'))) {
                ++index;
                break;
            }
            if (!tokens.isPunctuation(index, QLatin1Char(',')))
                return false;
            ++index;
        }
    }
    // The test ends at SELECT; the syntax of the query itself is left to the server when the
    // statement is prepared.
    return tokens.is(index, "AS") && tokens.is(index + 1, "SELECT");
}

// TO grantee [, grantee] [WITH GRANT OPTION] up to the end.
bool granteesFollow(const Tokens& tokens, int index)
{
    if (!tokens.is(index, "TO"))
        return false;
    ++index;
    for (;;) {
        // USER or ROLE is an optional prefix and a name must still follow it. PUBLIC needs no case
        // of its own, since it passes as a plain name.
        if (tokens.is(index, "USER") || tokens.is(index, "ROLE"))
            ++index;
        if (!tokens.isName(index))
            return false;
        ++index;
        if (!tokens.isPunctuation(index, QLatin1Char(',')))
            break;
        ++index;
    }
    if (tokens.is(index, "WITH") && tokens.is(index + 1, "GRANT") && tokens.is(index + 2, "OPTION"))
        index += 3;
    // Anything left over refuses the grant. "TO ROLE PELMOR, PUBLIC" is five tokens, so index must
    // have moved on by exactly 5 and reached the end.
    return index == tokens.size();
}

// Works as a list of allowed forms: whatever matches none of them falls through to Refused. It
// judges one statement alone; how many drops and creates there are, and in which order, is
// checkScript's concern.
StatementClass classify(const Tokens& tokens)
{
    const int count = tokens.size();
    // Skipped because the whole script runs in one transaction: a commit halfway would keep the
    // first changes even when a later statement fails.
    if (tokens.is(0, "COMMIT") && (count == 1 || (count == 2 && tokens.is(1, "WORK"))))
        return StatementClass::Skipped;
    if (tokens.is(0, "SET")) {
        if (count == 4 && tokens.is(1, "SQL") && tokens.is(2, "DIALECT"))
            return StatementClass::Skipped; // its number is checked by the caller
        if (count == 3 && tokens.is(1, "NAMES") && !tokens.word(2).isEmpty())
            return StatementClass::Skipped;
        if (tokens.is(1, "AUTODDL") && (count == 2 || (count == 3 && (tokens.is(2, "ON") || tokens.is(2, "OFF")))))
            return StatementClass::Skipped;
        return StatementClass::Refused;
    }
    if (count == 3 && tokens.is(0, "DROP") && tokens.is(1, "VIEW") && tokens.isView(2))
        return StatementClass::Drop;
    // Becomes the position of the view name when one of the three create forms matches. It stays
    // at -1 for other statements, which go on to the grant test.
    int index = -1;
    if (tokens.is(0, "CREATE") && tokens.is(1, "VIEW"))
        index = 2;
    else if (tokens.is(0, "RECREATE") && tokens.is(1, "VIEW"))
        index = 2;
    else if (tokens.is(0, "CREATE") && tokens.is(1, "OR") && tokens.is(2, "ALTER") && tokens.is(3, "VIEW"))
        index = 4;
    if (index > 0)
        return tokens.isView(index) && viewBodyFollows(tokens, index + 1) ? StatementClass::Create
                                                                          : StatementClass::Refused;
    if (tokens.is(0, "GRANT") && tokens.is(1, "SELECT") && tokens.is(2, "ON")) {
        // The word TABLE is optional in a grant and moves the view name from position 3 to 4.
        index = tokens.is(3, "TABLE") ? 4 : 3;
        return tokens.isView(index) && granteesFollow(tokens, index + 1) ? StatementClass::Grant
                                                                         : StatementClass::Refused;
    }
    return StatementClass::Refused;
}

} // namespace

// The window is also the QObject parent and deletes this object with itself, possibly while a job
// is running; the destructor has to cope with that.
HildaDefinitionUpdate::HildaDefinitionUpdate(db::Database& database, HildaSettings settings, QWidget* window)
    : QObject(window),
      m_database(database),
      m_settings(std::move(settings)),
      m_window(window)
{}

HildaDefinitionUpdate::~HildaDefinitionUpdate()
{
    // The worker uses this object's fields, so it must have ended before they go. A download is
    // cancelled, but a script already started is waited for, which can hold up the closing of the
    // window.
    if (m_thread) {
        cancel();
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    // Still set when jobEnded has not run; without this the application would keep the wait
    // cursor.
    if (m_cursorSet)
        QApplication::restoreOverrideCursor();
}

// Undoes three layers in turn: Base64 text to bytes, CFB8 decryption under a key made from the
// pass phrase, then UTF-16 little-endian bytes to characters.
QString HildaDefinitionUpdate::DecipherDefinition(const QByteArray& downloaded, const QString& passPhrase)
{
    QByteArray phrase = utf16LittleEndian(passPhrase);
    QByteArray plain;
    {
        // The inner block ends the key's life before the phrase it was built from is overwritten.
        const crypto::PassPhraseKey key(phrase);
        plain = crypto::Cfb8Cipher::decrypt(key, crypto::Base64::decode(downloaded));
    }
    wipe(phrase);
    QString script;
    script.reserve(plain.size() / 2);
    // Takes two bytes at a time and drops an odd last one. The casts to unsigned matter: where
    // char is signed, E9 00 would otherwise become U+FFE9 instead of U+00E9.
    for (qsizetype index = 0; index + 1 < plain.size(); index += 2)
        script.append(QChar(static_cast<char16_t>(static_cast<unsigned char>(plain.at(index))
                                                  | (static_cast<unsigned char>(plain.at(index + 1)) << 8))));
    wipe(plain);
    return script;
}

// Goes through the script twice, first for SET TERM and then statement by statement. Refusals are
// collected rather than stopping at the first, so the user sees them together.
HildaDefinitionUpdate::ScriptCheck HildaDefinitionUpdate::checkScript(const QString& script)
{
    ScriptCheck check;
    // The splitter obeys SET TERM and gives no statement for it: look for it
    // first, since a script that changes the terminator is no plain definition.
    bool atStart = true;
    const std::vector<db::SqlToken> all = db::SqlLexer::tokenize(script);
    for (std::size_t index = 0; index < all.size(); ++index) {
        const db::SqlToken& token = all[index];
        if (token.isBlank())
            continue;
        if (token.kind == db::SqlTokenKind::Terminator) {
            atStart = true;
            continue;
        }
        // SET counts only as the first word of a statement, that is at the start of the script or
        // after a terminator. Blanks leave atStart as it is; any other token clears it.
        if (atStart && token.kind == db::SqlTokenKind::Word
            && script.mid(token.offset, token.length).compare(QLatin1String("SET"), Qt::CaseInsensitive) == 0) {
            std::size_t next = index + 1;
            while (next < all.size() && all[next].isBlank())
                ++next;
            if (next < all.size() && all[next].kind == db::SqlTokenKind::Word
                && script.mid(all[next].offset, all[next].length).compare(QLatin1String("TERM"), Qt::CaseInsensitive)
                    == 0)
                check.errorLines << QStringLiteral("Ligne %1 :").arg(token.line)
                                 << refusedStatementText
                        + script.mid(token.offset).section(QLatin1Char('\n'), 0, 0).trimmed();
        }
        atStart = false;
    }
    // Stops before the split, because a changed terminator would move the statement boundaries
    // that the second pass relies on.
    if (!check.errorLines.isEmpty())
        return check;
    int drops = 0;
    int creates = 0;
    for (const db::ScriptStatement& statement : db::ScriptSplitter::split(script)) {
        const Tokens tokens(statement.sql);
        if (tokens.size() == 0)
            continue;
        StatementClass kind = classify(tokens);
        // Tokens cannot tell the number, so it is read from the text after DIALECT, which must be
        // exactly 3 once trimmed. "SET SQL DIALECT 1" is refused.
        if (kind == StatementClass::Skipped && tokens.is(1, "SQL")
            && statement.sql.section(QStringLiteral("DIALECT"), 1, 1, QString::SectionCaseInsensitiveSeps).trimmed()
                != QLatin1String("3"))
            kind = StatementClass::Refused;
        // One definition, and a drop only before it: anything else leaves no view or a second one.
        if (kind == StatementClass::Drop && (++drops > 1 || creates > 0))
            kind = StatementClass::Refused;
        // Each counter moves only for its own kind. DROP then CREATE passes with 1 and 1; CREATE
        // then DROP is refused at the drop, because creates is already 1.
        if (kind == StatementClass::Create && ++creates > 1)
            kind = StatementClass::Refused;
        if (kind == StatementClass::Refused) {
            check.errorLines << QStringLiteral("Ligne %1 :").arg(statement.line)
                             << refusedStatementText + tokens.firstLine();
            continue;
        }
        if (kind != StatementClass::Skipped)
            check.statements.push_back(statement);
    }
    // Catches an empty script, or one with only drops and grants, which would leave no new view.
    // It is not added when other errors already explain the refusal.
    if (creates == 0 && check.errorLines.isEmpty())
        check.errorLines << QStringLiteral("Ligne 1 :")
                         << QStringLiteral(" * Le script ne définit pas la vue %1").arg(ViewName);
    check.accepted = check.errorLines.isEmpty();
    // A script is taken whole or not at all, so the statements that passed are dropped as well.
    if (!check.accepted)
        check.statements.clear();
    return check;
}

// Uses no field of the object, only its arguments and a connection of its own, so it can run on a
// worker thread. The check comes first: a refused script never opens a connection. Database errors
// come back in the outcome instead of being thrown.
HildaDefinitionUpdate::ScriptOutcome
HildaDefinitionUpdate::executeScript(const QString& databaseName, const QStringList& params, const QString& adminUser,
                                     const QString& adminPassword, const QString& script)
{
    ScriptOutcome outcome;
    const ScriptCheck check = checkScript(script);
    if (!check.accepted) {
        outcome.refused = true;
        outcome.errorLines = check.errorLines;
        return outcome;
    }
    db::Database database;
    database.setDatabaseName(databaseName);
    QStringList lines;
    for (const QString& line : params) {
        // Removes the current account and its role, to be replaced by the administrator's, and
        // keeps the other parameters. Names are compared trimmed and in lower case, so "User_Name
        // = X" is removed too.
        const QString name = line.section(QLatin1Char('='), 0, 0).trimmed().toLower();
        if (name != QLatin1String("user_name") && name != QLatin1String("password")
            && name != QLatin1String("sql_role_name"))
            lines << line;
    }
    lines.prepend(QStringLiteral("password=") + adminPassword);
    lines.prepend(QStringLiteral("user_name=") + adminUser);
    database.setParams(lines);
    try {
        database.connect();
    } catch (const db::DatabaseError&) {
        // Kept apart from script errors because nothing has been changed: jobEnded then shows no
        // message and restores nothing.
        outcome.connectionFailed = true;
        return outcome;
    }
    try {
        db::Transaction transaction(&database);
        transaction.start();
        // Catches the error of each statement so that the following ones still run and report
        // theirs. The list of errors, not an exception, then decides between commit and rollback.
        const auto run = [&](const QString& sql, int line) {
            try {
                db::Statement statement(&database, &transaction);
                statement.prepare(sql);
                statement.execute();
            } catch (const db::DatabaseError& error) {
                outcome.errorLines << QStringLiteral("Ligne %1 :").arg(line) << QStringLiteral(" * ") + error.message();
            }
        };
        for (const db::ScriptStatement& statement : check.statements)
            run(statement.sql, statement.line);
        if (outcome.errorLines.isEmpty())
            for (const char* grant : viewGrants)
                run(QString::fromLatin1(grant), 0);
        if (outcome.errorLines.isEmpty()) {
            transaction.commit();
            outcome.success = true;
        } else {
            transaction.rollback();
        }
    } catch (const db::DatabaseError& error) {
        // The commit itself failed (or the connection was lost): nothing stays.
        outcome.success = false;
        outcome.errorLines << QStringLiteral("Ligne 0 :") << QStringLiteral(" * ") + error.message();
    }
    database.disconnect();
    return outcome;
}

// Still holds the account of the current connection; executeScript swaps in the administrator's.
QStringList HildaDefinitionUpdate::adminParams() const
{
    return m_database.params();
}

void HildaDefinitionUpdate::show(MessageKind kind, const QString& text)
{
    // A handler that has been set takes the place of the message boxes entirely.
    if (m_messages) {
        m_messages(kind, text);
        return;
    }
    switch (kind) {
    case MessageKind::Error: ui::messages().error(text); break;
    case MessageKind::Warning: ui::messages().warning(text); break;
    case MessageKind::Information: ui::messages().information(text); break;
    }
}

void HildaDefinitionUpdate::showScriptErrors(const ScriptOutcome& outcome)
{
    if (outcome.success || outcome.connectionFailed || outcome.errorLines.isEmpty())
        return;
    const QString lines = outcome.errorLines.join(QLatin1Char('\n'));
    // A refused script has not run, so its message leaves out the closing line about changes being
    // undone.
    if (outcome.refused)
        show(MessageKind::Error,
             QStringLiteral("Les erreurs suivantes se sont produites\ndans le script de mise à jour de la définition "
                            "HILDA : \n\n")
                 + lines);
    else
        show(MessageKind::Error,
             QStringLiteral("Les erreurs suivantes se sont produites\nlors de la mise à jour de la "
                            "définition HILDA : \n\n")
                 + lines + QStringLiteral("\nLes modifications vont être annulées"));
}

// Returns only when the script has ended, yet keeps an event loop going so that windows repaint.
// With quiet set, the return value is the caller's only sign of failure.
bool HildaDefinitionUpdate::RunDefinitionScript(const QString& script, bool quiet)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // On a thread of its own, the caller's windows painted meanwhile.
    ScriptOutcome outcome;
    const QString databaseName = m_database.databaseName();
    const QStringList params = adminParams();
    QEventLoop loop;
    // The lambda takes local variables by reference, which holds because the function waits for
    // the thread before it returns.
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            outcome = executeScript(databaseName, params, m_settings.adminUser, m_settings.adminPassword, script);
        } catch (const std::exception& error) {
            // An exception leaving the thread's function would end the program, so it is turned
            // into an error line.
            outcome.errorLines << QStringLiteral("Ligne 0 :")
                               << QStringLiteral(" * ") + QString::fromUtf8(error.what());
        }
    }));
    // Queued, and connected before the start: if the thread ends before the loop runs, the quit is
    // still pending and exec returns at once.
    connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The finished signal comes slightly before the thread has really ended, and a QThread must
    // not be deleted while running.
    thread->wait();
    QApplication::restoreOverrideCursor();
    if (!quiet)
        showScriptErrors(outcome);
    return outcome.success;
}

// The drop comes first because a failed update was rolled back and the old view still stands. The
// kept text goes in unchanged, so it must bring its own terminator, or the first grant would
// become part of it.
QString HildaDefinitionUpdate::restoreScript() const
{
    QStringList lines{QStringLiteral("DROP VIEW V_EXPORT_HILDA_JA;"), m_keptDefinition};
    for (const char* grant : viewGrants)
        lines << QString::fromLatin1(grant) + QLatin1Char(';');
    return lines.join(QStringLiteral("\r\n"));
}

// Needs a non-empty m_keptDefinition, which jobEnded tests. Otherwise the script would hold only
// the drop and the grants, and checkScript would refuse it for defining no view.
void HildaDefinitionUpdate::RestoreViewDefinition()
{
    show(MessageKind::Information,
         QStringLiteral("La définition va maintenant être recréée à partir\nde l'ancienne version."));
    RunDefinitionScript(restoreScript(), true);
}

void HildaDefinitionUpdate::UpdateViewDefinition()
{
    // A call while a job is running does nothing; the finished signal of that job serves both.
    if (m_thread)
        return;
    if (!m_settings.takesPart()) {
        // Queued so that finished arrives after this call has returned, as it does when a job
        // runs.
        QMetaObject::invokeMethod(this, &HildaDefinitionUpdate::finished, Qt::QueuedConnection);
        return;
    }
    {
        // Read before the worker starts, while the old view is still there. If the reading throws,
        // neither the cursor nor the thread has been set up yet.
        db::Transaction transaction(&m_database);
        transaction.start();
        m_keptDefinition = db::viewDefinition(m_database, transaction, ViewName);
        transaction.commit();
    }
    // Copies for the worker, which must not touch m_database while this thread may be using it.
    m_databaseName = m_database.databaseName();
    m_params = adminParams();
    m_cancelled = false;
    m_result = {};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_cursorSet = true;
    m_thread = QThread::create([this] { runJob(); });
    // Queued so that jobEnded runs on this object's thread, where it may show messages and delete
    // the worker.
    connect(m_thread, &QThread::finished, this, &HildaDefinitionUpdate::jobEnded, Qt::QueuedConnection);
    m_thread->start();
}

void HildaDefinitionUpdate::cancel()
{
    // The flag is set before the lock is taken, and tryDownload tests it under the same lock
    // before publishing its client. So either the client is found here and cancelled, or the
    // download sees the flag and does not start.
    m_cancelled = true;
    const std::lock_guard<std::mutex> lock(m_clientMutex);
    if (m_client)
        m_client->cancel();
}

// Makes one attempt and reports failure by returning false, with a log line unless it was
// cancelled before starting. The script is written only when both download and decipherment
// succeed.
bool HildaDefinitionUpdate::tryDownload(const net::TransferOptions& options, QString* script)
{
    const QUrl url(m_settings.definitionUrl);
    const QString scheme = url.scheme().toLower();
    // Basic authentication sends the account readable to anyone on the way.
    if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && m_settings.definitionPlainHttp)) {
        qWarning("HILDA definition: the address is not https and plain http is not allowed");
        return false;
    }
    net::HttpClient client(options);
    client.setServerAccount(m_settings.definitionUser, m_settings.definitionPassword);
    {
        const std::lock_guard<std::mutex> lock(m_clientMutex);
        if (m_cancelled)
            return false;
        m_client = &client;
    }
    bool done = false;
    try {
        const QByteArray downloaded = client.get(m_settings.definitionUrl);
        *script = DecipherDefinition(downloaded, m_settings.passPhrase);
        done = true;
    } catch (const net::NetError& error) {
        qWarning("HILDA definition download failed: %s", qPrintable(error.message()));
    } catch (const std::exception& error) {
        qWarning("HILDA definition decipherment failed: %s", error.what());
    }
    // The client lives on this function's stack, so the pointer is cleared under the lock before
    // returning; cancel can then not reach a client that is gone.
    const std::lock_guard<std::mutex> lock(m_clientMutex);
    m_client = nullptr;
    return done;
}

void HildaDefinitionUpdate::runJob()
{
    QString script;
    net::TransferOptions direct;
    direct.verifyCertificates = true;
    bool downloaded = tryDownload(direct, &script);
    // A decipherment that fails counts as a failed download, so a wrong answer on the direct way
    // also leads to the attempt through the proxy.
    if (!downloaded && !m_cancelled && m_settings.proxy.isSet()) {
        net::TransferOptions viaProxy = direct;
        viaProxy.proxy = m_settings.proxy;
        downloaded = tryDownload(viaProxy, &script);
    }
    // Once the script has started it ends whole; before, a cancel stops everything.
    if (m_cancelled) {
        m_result.cancelled = true;
        return;
    }
    m_result.downloaded = downloaded;
    if (downloaded)
        m_result.outcome =
            executeScript(m_databaseName, m_params, m_settings.adminUser, m_settings.adminPassword, script);
    script.fill(QChar());
}

// Runs after each job, cancelled or not, and clears the thread and the cursor before any message
// is shown.
void HildaDefinitionUpdate::jobEnded()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    if (m_cursorSet) {
        QApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
    // A copy, because a message box runs its own event loop, and an update started from there
    // would reset m_result.
    const JobResult result = m_result;
    if (!result.cancelled) {
        // Three cases speak: no download gives a warning; a refused or failed script gives its
        // errors, a warning and the restoring of a kept view. Success and a failed connection stay
        // silent.
        if (!result.downloaded) {
            show(MessageKind::Warning,
                 QStringLiteral("Le téléchargement de la dernière définition HILDA à échoué.\n"
                                "Les données exportées ne seront pas forcément conformes."));
        } else if (!result.outcome.success && !result.outcome.connectionFailed) {
            showScriptErrors(result.outcome);
            show(MessageKind::Warning,
                 QStringLiteral("Des erreurs se sont produites lors de la mise à jour de la "
                                "définition HILDA\n"
                                "Les données exportées ne seront pas forcément conformes."));
            if (!m_keptDefinition.isEmpty())
                RestoreViewDefinition();
        }
    }
    // Comes last, when m_thread is null again, so a receiver may start another update straight
    // from this signal.
    emit finished();
}

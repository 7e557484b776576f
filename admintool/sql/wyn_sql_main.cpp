// wyn-sql: the SQL editor's core without a window, for tests and benchmarks.
// Runs statements or scripts against one database, printing the result
// buffer as it grows and the message rows on standard error. The user name
// and password come from ISC_USER and ISC_PASSWORD, never from the command
// line, where other users of the machine could read them.
//
// Exit code: 0, 1 when a statement failed, 2 when the connection failed.

#include "admintool/common/sql_history.h"
#include "admintool/sql/query_connection.h"
#include "admintool/sql/query_runner.h"
#include "admintool/sql/result_buffer.h"
#include "admintool/sql/settings.h"
#include "admintool/sql/sql_history_writer.h"
#include "platform/db/database_error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

// The last two values cover more than their names say: an unreadable script or a wrong --format
// also gives 1, and a command line without a database gives 2.
enum ExitCode { kSucceeded = 0, kStatementFailed = 1, kConnectionFailed = 2 };

// Receives each batch of chunks from the result buffer. Lines go to standard output and messages
// to standard error; a chunk of another kind prints nothing.
void printChunks(const wyn::TResultChunks& chunks)
{
    for (const wyn::TResultChunk& chunk : chunks) {
        if (chunk.kind == wyn::TResultChunk::Kind::Lines) {
            for (const QString& line : chunk.lines) {
                const QByteArray bytes = line.toUtf8();
                // The length is passed explicitly, so a zero character inside a value does not cut
                // the line short.
                std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
                std::fputc('\n', stdout);
            }
        } else if (chunk.kind == wyn::TResultChunk::Kind::Message) {
            // Standard output may be buffered, so it is flushed first; otherwise a message could
            // appear ahead of the rows printed before it when both streams go to the same place.
            std::fflush(stdout);
            // The number is filled in first, then both texts in one call, so a "%3" that happens
            // to stand in the message is not replaced by the statement. Message 2 gives "#2:
            // message [statement]".
            const QString row = QStringLiteral("#%1: %2 [%3]")
                                    .arg(chunk.message.number)
                                    .arg(chunk.message.message, chunk.message.statement);
            std::fprintf(stderr, "%s\n", row.toUtf8().constData());
        }
    }
}

// Reads a whole file as UTF-8, or standard input when path is empty. The caller must look at ok,
// because an empty file and a failed opening both return an empty string.
QString readText(const QString& path, bool& ok)
{
    QFile file;
    ok = path.isEmpty() ? file.open(stdin, QIODevice::ReadOnly)
                        : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    return ok ? QString::fromUtf8(file.readAll()) : QString();
}

// The history store reads its file from a folder; a file of another name is
// read through a copy named as the store expects.
void loadHistory(wyn::SqlHistory& history, const QString& fileName)
{
    // A history file that does not exist yet is no error: the history simply stays empty.
    const QFileInfo info(fileName);
    if (!info.exists())
        return;
    if (info.fileName() == QLatin1String(wyn::SqlHistory::kFileName)) {
        history.load(info.absolutePath());
        return;
    }
    // The folder and the copy in it are deleted when this function returns, so the history has to
    // be loaded before that.
    QTemporaryDir copyFolder;
    const QString copy = QDir(copyFolder.path()).filePath(QLatin1String(wyn::SqlHistory::kFileName));
    if (QFile::copy(fileName, copy))
        history.load(copyFolder.path());
}

} // namespace

// Settles the options first, then connects, and only then reads and runs the sources one after
// another on the same connection and runner. Mistakes on the command line are therefore reported
// before the database is touched.
int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("wyn-sql"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs SQL statements or scripts with the WYN SQL editor's core."));
    parser.addHelpOption();
    const QCommandLineOption script(QStringLiteral("script"), QStringLiteral("Run as a script."));
    const QCommandLineOption format(QStringLiteral("format"), QStringLiteral("Result layout: line or column."),
                                    QStringLiteral("layout"), QStringLiteral("line"));
    const QCommandLineOption settingsFile(QStringLiteral("settings"), QStringLiteral("Settings file (WYN.ini)."),
                                          QStringLiteral("file"));
    const QCommandLineOption complex(QStringLiteral("complex"), QStringLiteral("Cut statements on tokens."));
    const QCommandLineOption stopOnError(QStringLiteral("stop-on-error"), QStringLiteral("Stop at the first failure."));
    const QCommandLineOption plan(QStringLiteral("plan"), QStringLiteral("Show each statement's plan."));
    const QCommandLineOption silent(QStringLiteral("silent"), QStringLiteral("Silent mode."));
    const QCommandLineOption smart(QStringLiteral("smart"), QStringLiteral("Smart output."));
    const QCommandLineOption charset(QStringLiteral("charset"), QStringLiteral("Connection character set."),
                                     QStringLiteral("name"));
    const QCommandLineOption historyFile(QStringLiteral("history"), QStringLiteral("SQL history file."),
                                         QStringLiteral("file"));
    parser.addOptions({script, format, settingsFile, complex, stopOnError, plan, silent, smart, charset, historyFile});
    parser.addPositionalArgument(QStringLiteral("database"), QStringLiteral("Database file or host:path."));
    parser.addPositionalArgument(QStringLiteral("scripts"), QStringLiteral("Files to run; standard input without."),
                                 QStringLiteral("[script...]"));
    // On --help or an unknown option this call ends the program itself, so the code below sees
    // only options it knows.
    parser.process(application);

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        std::fprintf(stderr, "wyn-sql: no database given\n");
        return kConnectionFailed;
    }

    wyn::TSettings settings;
    if (parser.isSet(settingsFile))
        settings.loadFromFile(parser.value(settingsFile));
    // Set after the file is loaded, so a settings file cannot turn it on.
    settings.ClearBuffer = false;
    const QString layout = parser.value(format).toLower();
    if (layout != u"line" && layout != u"column") {
        std::fprintf(stderr, "wyn-sql: --format takes line or column\n");
        return kStatementFailed;
    }
    // An explicit --format wins. Without it a settings file keeps its own layout, and with neither
    // the option's default, "line", applies. The default value alone does not make isSet true.
    if (parser.isSet(format) || !parser.isSet(settingsFile))
        settings.FormatType = layout == u"column" ? wyn::TFormatType::ftColumn : wyn::TFormatType::ftLine;
    // These switches can only turn a setting on: with ShowPlan set in the settings file, leaving
    // out --plan does not turn it off.
    settings.ComplexParser = settings.ComplexParser || parser.isSet(complex);
    settings.StopOnError = settings.StopOnError || parser.isSet(stopOnError);
    settings.ShowPlan = settings.ShowPlan || parser.isSet(plan);
    settings.SilentMode = settings.SilentMode || parser.isSet(silent);
    settings.SmartOutput = settings.SmartOutput || parser.isSet(smart);

    QStringList params;
    const QString user = qEnvironmentVariable("ISC_USER");
    // An unset and an empty ISC_USER both fall back to SYSDBA. The password has no such fallback:
    // unset, the parameter is left out, while a variable that is set but empty is still passed on.
    params.append(QStringLiteral("user_name=") + (user.isEmpty() ? QStringLiteral("SYSDBA") : user));
    if (qEnvironmentVariableIsSet("ISC_PASSWORD"))
        params.append(QStringLiteral("password=") + qEnvironmentVariable("ISC_PASSWORD"));
    // The character set comes from --charset, else from the settings file. Without either,
    // lc_ctype is left out, even if a fresh TSettings has a character set of its own.
    const QString characterSet = parser.isSet(charset) ? parser.value(charset)
        : parser.isSet(settingsFile)                   ? settings.FCC_Charset
                                                       : QString();
    if (!characterSet.isEmpty())
        params.append(QStringLiteral("lc_ctype=") + characterSet);

    wyn::TQueryConnection connection;
    try {
        // The first positional argument is the database and the rest are scripts. A failure here
        // returns before any source is read.
        connection.connect(positional.first(), params);
    } catch (const db::DatabaseError& failure) {
        std::fprintf(stderr, "wyn-sql: %s\n", failure.message().toUtf8().constData());
        return kConnectionFailed;
    }

    wyn::TResultBuffer buffer;
    // The direct connection calls printChunks while the buffer is emitting, so results appear as
    // they come. No event loop is started in this program, so a queued call would not be
    // delivered.
    QObject::connect(&buffer, &wyn::TResultBuffer::chunksReady, &buffer, printChunks, Qt::DirectConnection);
    // The runner works on the connection and the buffer, which are declared before it and so
    // outlive it.
    wyn::TQueryRunner runner(connection, buffer);
    runner.setSettings(settings);
    QObject::connect(&runner, &wyn::TQueryRunner::unexpectedScriptError, &runner,
                     [](const QString& message) { std::fprintf(stderr, "%s\n", message.toUtf8().constData()); });

    wyn::SqlHistory history;
    std::unique_ptr<wyn::TSqlHistoryWriter> historyWriter;
    if (parser.isSet(historyFile)) {
        // The earlier entries are loaded before the writer is made, so it starts from what the
        // file already held.
        loadHistory(history, parser.value(historyFile));
        historyWriter = std::make_unique<wyn::TSqlHistoryWriter>(history, parser.value(historyFile),
                                                                 connection.server(), connection.fileName());
        runner.setHistorySink(historyWriter.get());
    }

    // "db.fdb a.sql b.sql" leaves two sources, a.sql and b.sql. With "db.fdb" alone the list is
    // empty and gets one empty name, which readText takes as standard input.
    QStringList sources = positional.mid(1);
    if (sources.isEmpty())
        sources.append(QString());
    int exitCode = kSucceeded;
    for (const QString& source : sources) {
        bool readable = false;
        const QString text = readText(source, readable);
        // An unreadable file does not stop the run: the remaining sources are still executed, and
        // the exit code becomes 1.
        if (!readable) {
            std::fprintf(stderr, "wyn-sql: cannot read %s\n", source.toUtf8().constData());
            exitCode = kStatementFailed;
            continue;
        }
        // Both ways of running return a summary with an error count. The exit code is only ever
        // raised here, so a later source without errors does not hide an earlier failure.
        const wyn::TQueryRunner::TRunSummary summary =
            parser.isSet(script) ? runner.ExecuteAsScript(text) : runner.ExecuteBatch(text);
        if (summary.errors > 0)
            exitCode = kStatementFailed;
    }
    // What the statements left open is committed, as a script run by isql is.
    try {
        // The commit is made only when a transaction is open. It can fail like a statement, and
        // then gives exit code 1 even if each statement before it succeeded.
        if (runner.transactionActive())
            connection.transQuery().commit();
    } catch (const db::DatabaseError& failure) {
        std::fprintf(stderr, "wyn-sql: %s\n", failure.message().toUtf8().constData());
        exitCode = kStatementFailed;
    }
    std::fflush(stdout);
    return exitCode;
}

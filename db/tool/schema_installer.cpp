/*
 * Brings a database level with the shipped scripts by comparing their names with the rows of
 * APP_SCHEMA_SCRIPT and running the difference in name order. create(), upgrade() and loadDemo()
 * differ in what they check first, then all end in applyMissing(), which hands the scripts one by
 * one to applyScript(). status() makes the same comparison but only reads. The query helpers each
 * use a short transaction of their own and commit it before returning, so none of them is still
 * open when a script changes the schema.
 */
#include "db/tool/schema_installer.h"

#include "db/tool/schema_error.h"

#include "core/framework/UAttribTableGenerator.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/script_runner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/job/progress.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <optional>

namespace {

// The primary key lets a script be recorded only once. A SHA-256 digest is 32 bytes, hence 64
// hexadecimal characters; the 100 characters of the name include the folder, as in
// "schema/010-application.sql".
const char* const scriptTableDdl = "CREATE TABLE APP_SCHEMA_SCRIPT ("
                                   " NOM_SCH VARCHAR(100) NOT NULL,"
                                   " EMPREINTE_SCH VARCHAR(64),"
                                   " DATE_SCH TIMESTAMP DEFAULT CURRENT_TIMESTAMP,"
                                   " CONSTRAINT PK_APP_SCHEMA_SCRIPT PRIMARY KEY (NOM_SCH))";

// Firebird's catalogue holds unquoted names in capitals, so the table must be given that way:
// "app_version" would not be found.
bool tableExists(db::Database& database, const QString& table)
{
    db::Transaction transaction(&database);
    db::Statement statement(&database, &transaction);
    statement.prepare(QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = :NAME"));
    statement.setParam(QStringLiteral("NAME"), table);
    statement.execute();
    const bool found = statement.fetch();
    statement.close();
    transaction.commit();
    return found;
}

void ensureScriptTable(db::Database& database)
{
    if (tableExists(database, QStringLiteral("APP_SCHEMA_SCRIPT")))
        return;
    // The table is committed in a transaction of its own, because Firebird lets other statements
    // use a new table only after the commit.
    db::Transaction transaction(&database);
    db::Statement statement(&database, &transaction);
    statement.prepare(QString::fromLatin1(scriptTableDdl));
    statement.execute();
    transaction.commit();
}

// A database without the record table counts as having no script applied. The table is not created
// here, so asking for the status changes nothing.
QStringList appliedScripts(db::Database& database)
{
    QStringList names;
    if (!tableExists(database, QStringLiteral("APP_SCHEMA_SCRIPT")))
        return names;
    db::Transaction transaction(&database);
    db::Statement statement(&database, &transaction);
    statement.prepare(QStringLiteral("select NOM_SCH from APP_SCHEMA_SCRIPT order by NOM_SCH"));
    statement.execute();
    while (statement.fetch())
        names << statement.value(0).toString();
    statement.close();
    transaction.commit();
    return names;
}

// The version is empty both when the table is missing and when it has no such row. The table is
// looked for first because preparing a select on a missing one would fail.
QString databaseVersion(db::Database& database)
{
    if (!tableExists(database, QStringLiteral("APP_VERSION")))
        return {};
    db::Transaction transaction(&database);
    db::Statement statement(&database, &transaction);
    statement.prepare(QStringLiteral("select LOG_VERSION from APP_VERSION where LOG_NOM = 'DBBRELAC'"));
    statement.execute();
    const QString version = statement.fetch() ? statement.value(0).toString() : QString();
    statement.close();
    transaction.commit();
    return version;
}

// Attachments of users and programs other than this one (the engine's own
// workers left out).
int otherAttachments(db::Database& database)
{
    // Firebird keeps its monitoring tables as they were when the transaction first read them, so a
    // new transaction is needed for a current count.
    db::Transaction transaction(&database);
    db::Statement statement(&database, &transaction);
    statement.prepare(QStringLiteral("select count(*) from MON$ATTACHMENTS "
                                     "where MON$ATTACHMENT_ID <> CURRENT_CONNECTION and MON$SYSTEM_FLAG = 0"));
    statement.execute();
    const int count = statement.fetch() ? statement.value(0).toInt() : 0;
    statement.close();
    transaction.commit();
    return count;
}

// The digest covers the raw bytes, so even a change of line endings alters it. It is only
// recorded: what is missing is decided by name, and an applied script whose text changes is not
// run again.
QString fileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SchemaError(QStringLiteral("Impossible de lire le script « %1 » : %2").arg(path, file.errorString()));
    return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
}

} // namespace

SchemaInstaller::SchemaInstaller(SchemaScripts scripts, AdminAccount account)
    : m_scripts(std::move(scripts)),
      m_account(std::move(account))
{}

// The caller owns the connection. A failure is reworded with the path, so the person sees which
// database could not be opened.
std::unique_ptr<db::Database> SchemaInstaller::attach(const QString& path) const
{
    auto database = std::make_unique<db::Database>();
    database->setDatabaseName(path);
    database->setParams(m_account.connectionParams());
    try {
        database->connect();
    } catch (const db::DatabaseError& error) {
        throw SchemaError(
            QStringLiteral("Impossible d'ouvrir la base de données « %1 » : %2").arg(path, error.message()));
    }
    return database;
}

QStringList SchemaInstaller::create(const QString& path)
{
    // Checked before anything is created; otherwise a wrong folder would leave an empty database
    // behind.
    if (!m_scripts.isValid())
        throw SchemaError(
            QStringLiteral("Scripts du schéma introuvables (dossier « %1 »)").arg(m_scripts.rootFolder()));
    db::Database database;
    database.setDatabaseName(path);
    // The page size is chosen here because Firebird fixes it when the database is created.
    database.setParams(m_account.connectionParams()
                       << QStringLiteral("set_db_charset=ISO8859_1") << QStringLiteral("page_size=8192"));
    try {
        database.create();
    } catch (const db::DatabaseError& error) {
        throw SchemaError(
            QStringLiteral("Impossible de créer la base de données « %1 » : %2").arg(path, error.message()));
    }
    return applyMissing(database, SchemaScripts::Set::Schema);
}

QStringList SchemaInstaller::upgrade(const QString& path)
{
    // Without this test a wrong folder would give an empty list of scripts, and the database would
    // be reported as up to date.
    if (!m_scripts.isValid())
        throw SchemaError(
            QStringLiteral("Scripts du schéma introuvables (dossier « %1 »)").arg(m_scripts.rootFolder()));
    std::unique_ptr<db::Database> database = attach(path);
    ensureNotInUse(*database, path);
    return applyMissing(*database, SchemaScripts::Set::Schema);
}

// A script's DDL is committed statement by statement: one that another
// program's use of the database stops half-way stays half-applied, and every
// later upgrade fails on what it had already made. Only a database with
// nothing left to apply may be in use.
void SchemaInstaller::ensureNotInUse(db::Database& database, const QString& path) const
{
    try {
        const QStringList applied = appliedScripts(database);
        const QStringList shipped = m_scripts.names(SchemaScripts::Set::Schema);
        // Only the shipped schema names count. Other recorded names, such as those of
        // demonstration scripts, don't matter.
        if (std::all_of(shipped.begin(), shipped.end(), [&](const QString& name) { return applied.contains(name); }))
            return;
        const int others = otherAttachments(database);
        // The ending is filled in twice: one connection gives "1 autre connexion", two give "2
        // autres connexions".
        if (others > 0)
            throw SchemaError(QStringLiteral("La base de données « %1 » est ouverte par %2 autre%3 connexion%3 : "
                                             "fermez les programmes qui l'utilisent, puis relancez la mise à jour")
                                  .arg(path, QString::number(others), others > 1 ? QStringLiteral("s") : QString()));
    } catch (const db::DatabaseError& error) {
        throw SchemaError(QStringLiteral("Erreur de la base de données : %1").arg(error.message()));
    }
}

QStringList SchemaInstaller::loadDemo(const QString& path)
{
    std::unique_ptr<db::Database> database = attach(path);
    const QStringList applied = appliedScripts(*database);
    // The first schema script not recorded, in name order, stops the loading before any
    // demonstration script runs.
    for (const QString& name : m_scripts.names(SchemaScripts::Set::Schema)) {
        if (!applied.contains(name))
            throw SchemaError(QStringLiteral("Le schéma de la base « %1 » n'est pas à jour (script %2 manquant) : "
                                             "lancez d'abord « tamro-db upgrade »")
                                  .arg(path, name));
    }
    db::Database& attached = *database;
    // The generator runs between scripts, once the one before is committed: it can read what that
    // script defined, and the next can fill the tables it makes.
    return applyMissing(attached, SchemaScripts::Set::Demo, [&] {
        TAttribTableGenerator::run(attached, {m_preLoginUser, QString()});
    });
}

SchemaStatus SchemaInstaller::status(const QString& path)
{
    std::unique_ptr<db::Database> database = attach(path);
    SchemaStatus status;
    try {
        status.version = databaseVersion(*database);
        status.applied = appliedScripts(*database);
    } catch (const db::DatabaseError& error) {
        throw SchemaError(QStringLiteral("Lecture de la version impossible : %1").arg(error.message()));
    }
    // With scripts 010, 020 and 030 shipped and the first two recorded, only 030 is listed as
    // missing. The applied list may also hold demonstration scripts, since both sets share the
    // table.
    for (const QString& name : m_scripts.names(SchemaScripts::Set::Schema)) {
        if (!status.applied.contains(name))
            status.missing << name;
    }
    return status;
}

// The missing scripts are settled before the first one runs, in the order of names(). The result
// lists those run in this call; if one fails, the exception replaces the list, but the records of
// the earlier ones stay in the database.
QStringList SchemaInstaller::applyMissing(db::Database& database, SchemaScripts::Set set,
                                          const std::function<void()>& afterEachScript)
{
    QStringList run;
    try {
        ensureScriptTable(database);
        const QStringList applied = appliedScripts(database);
        QStringList missing;
        for (const QString& name : m_scripts.names(set))
            if (!applied.contains(name))
                missing << name;
        for (const QString& name : missing) {
            if (m_progress) {
                m_progress->setText(QStringLiteral("Application de %1").arg(name));
                m_progress->setProgress(run.size(), missing.size());
                // A cancel request is honoured between scripts and not inside one, so it leaves no
                // script half-applied.
                m_progress->checkCancelled();
            }
            applyScript(database, name);
            run << name;
            if (afterEachScript)
                afterEachScript();
        }
        // The loop reports the count before each script, for three scripts 0, 1 and 2 of 3, so the
        // final 3 of 3 is told here. With nothing to run, 0 of 0 is not reported.
        if (m_progress && !missing.isEmpty())
            m_progress->setProgress(run.size(), missing.size());
    } catch (const db::DatabaseError& error) {
        throw SchemaError(QStringLiteral("Erreur de la base de données : %1").arg(error.message()));
    }
    return run;
}

// The script's own DDL is committed statement by statement (later statements
// use what earlier ones created); the record of the script is committed last,
// so a script that stopped half-way is not taken for applied.
void SchemaInstaller::applyScript(db::Database& database, const QString& name)
{
    const QString path = m_scripts.filePath(name);
    // Taken before the run, so an unreadable file stops the work before any of its statements is
    // executed.
    const QString digest = fileDigest(path);
    db::Transaction transaction(&database);
    db::ScriptRunner runner(&database, &transaction);
    runner.setCommitAfterDdl(true);
    std::optional<db::ScriptFailure> failure;
    // The handler keeps a copy of the failure and stops the runner; the error is raised below,
    // after the rollback.
    runner.setFailureHandler([&failure](const db::ScriptFailure& f) {
        failure = f;
        return db::ScriptRunner::Decision::Stop;
    });
    runner.runFile(path);
    if (failure) {
        // A commit after DDL may have left no transaction active. The rollback undoes only what is
        // still uncommitted; DDL committed earlier in the script remains.
        if (transaction.active())
            transaction.rollback();
        throw SchemaError(QStringLiteral("Échec du script %1, ligne %2 : %3")
                              .arg(name)
                              .arg(failure->line)
                              .arg(failure->error.message()));
    }
    // The runner's last commit may have ended the transaction, and the record needs one.
    transaction.ensureStarted();
    db::Statement record(&database, &transaction);
    record.prepare(QStringLiteral("insert into APP_SCHEMA_SCRIPT (NOM_SCH, EMPREINTE_SCH) values (:NOM, :EMPREINTE)"));
    record.setParam(QStringLiteral("NOM"), name);
    record.setParam(QStringLiteral("EMPREINTE"), digest);
    record.execute();
    transaction.commit();
}

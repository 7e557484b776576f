/*
 * Turns one command word and one path into calls on the installer, and reports on the two streams.
 * run() checks the arguments and converts schema and database errors into a message and exit code
 * 1; execute() does the work in between. After create and demo, two closing steps both look at the
 * host part of the path: the pre-login account is made only for a server, the engine root written
 * only for a local file, so exactly one of them acts. The settings are fetched anew wherever they
 * are needed, and the first fetch may write the file.
 */
#include "db/tool/schema_command.h"

#include "db/tool/admin_account.h"
#include "db/tool/demo_installation.h"
#include "db/tool/schema_error.h"
#include "db/tool/schema_installer.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/engine_root.h"
#include "platform/db/services.h"
#include "platform/db/sql_quoting.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/job/local_job.h"

#include <QDir>
#include <QFileInfo>

namespace {

// An empty list is shown as the word "aucun", so the lines of the version report don't end in
// nothing.
QString listOrNone(const QStringList& names)
{
    return names.isEmpty() ? QStringLiteral("aucun") : names.join(QStringLiteral(", "));
}

} // namespace

// The streams are held by reference and must outlive the command.
SchemaCommand::SchemaCommand(SchemaScripts scripts, QTextStream& out, QTextStream& err)
    : m_scripts(std::move(scripts)),
      m_out(out),
      m_err(err)
{}

void SchemaCommand::usage()
{
    usage(m_err);
}

void SchemaCommand::usage(QTextStream& stream)
{
    stream << "Usage : tamro-db create CHEMIN|SERVEUR:CHEMIN   crée la base et applique le schéma\n"
              "        tamro-db upgrade CHEMIN                 applique les scripts manquants\n"
              "        tamro-db demo CHEMIN                    charge les données de démonstration\n"
              "        tamro-db version CHEMIN                 affiche la version du schéma\n"
              "Le compte administrateur est lu dans ISC_USER et ISC_PASSWORD, sinon dans Tamro_Admin.ini à côté\n"
              "de TAMRO_INSTALL_INI.\n";
    stream.flush();
}

int SchemaCommand::run(const QStringList& arguments)
{
    static const QStringList commands = {QStringLiteral("create"), QStringLiteral("upgrade"), QStringLiteral("demo"),
                                         QStringLiteral("version")};
    // Asked for, the usage is the answer: on the output, and no failure.
    if (arguments.size() == 1
        && (arguments.at(0) == QLatin1String("--help") || arguments.at(0) == QLatin1String("-h"))) {
        usage(m_out);
        return 0;
    }
    // Every command takes exactly one path, so anything but two arguments fails here, as does an
    // empty path.
    if (arguments.size() != 2 || !commands.contains(arguments.at(0)) || arguments.at(1).isEmpty()) {
        // The emptiness test comes first because at(0) needs an element. An unknown word such as
        // "foo" is named before the usage; "create" without a path gets the usage alone.
        if (!arguments.isEmpty() && !commands.contains(arguments.at(0)))
            m_err << "Erreur : commande inconnue « " << arguments.at(0) << " »\n";
        usage();
        return 1;
    }
    // Only these two kinds of error become a message and exit code 1; any other exception passes
    // on to the caller.
    try {
        return execute(arguments.at(0), arguments.at(1));
    } catch (const SchemaError& error) {
        m_err << "Erreur : " << error.message() << "\n";
    } catch (const db::DatabaseError& error) {
        m_err << "Erreur de la base de données : " << error.message() << "\n";
    }
    m_err.flush();
    return 1;
}

// The installer runs as a job, at once on this thread (the command has no
// event loop): each script it starts is told on the output, and its failure
// is raised here for run() to report.
void SchemaCommand::runInstallerStep(SchemaInstaller& installer, const std::function<void()>& step)
{
    // The job hands its progress to the installer, which reports each script through it; the step
    // itself is the caller's installer call.
    job::LocalJob installation([&installer, &step](job::Progress& progress) {
        installer.setProgress(&progress);
        step();
    });
    // Connected before exec(), so the first script's text is not missed, and flushed line by line
    // so that a long installation shows where it is.
    QObject::connect(&installation, &job::Job::textChanged, &installation, [this](const QString& text) {
        m_out << text << "\n";
        m_out.flush();
    });
    installation.exec();
    // The progress belongs to this job, so the installer lets go of it before rethrowError() can
    // leave the function by an exception.
    installer.setProgress(nullptr);
    installation.rethrowError();
}

// Expects a command run() has accepted: whatever is not create, upgrade or demo is treated as
// version.
int SchemaCommand::execute(const QString& command, const QString& path)
{
    SchemaInstaller installer(m_scripts, AdminAccount::fromEnvironment());
    if (command == QLatin1String("create")) {
        runInstallerStep(installer, [&] { installer.create(path); });
        m_out << "Base de données créée : " << path << "\n";
        ensurePreLoginAccount(path);
        writeEngineRoot(path);
    } else if (command == QLatin1String("upgrade")) {
        QStringList run;
        runInstallerStep(installer, [&] { run = installer.upgrade(path); });
        m_out << (run.isEmpty() ? QStringLiteral("La base de données est à jour.")
                                : QStringLiteral("Scripts appliqués : %1").arg(run.join(QStringLiteral(", "))))
              << "\n";
    } else if (command == QLatin1String("demo")) {
        QStringList run;
        // Must precede loadDemo(), which passes this user to the attribute table generator after
        // each script.
        installer.setPreLoginUser(installationSettings(path).preLoginUser);
        runInstallerStep(installer, [&] { run = installer.loadDemo(path); });
        m_out << (run.isEmpty() ? QStringLiteral("Les données de démonstration sont déjà chargées.")
                                : QStringLiteral("Données de démonstration chargées."))
              << "\n";
        // Runs even when no script was left to load, so repeating the command sets the
        // demonstration passwords again.
        setDemoPasswords(path);
        ensurePreLoginAccount(path);
        writeEngineRoot(path);
    } else {
        const SchemaStatus status = installer.status(path);
        m_out << "Version de la base : " << (status.version.isEmpty() ? QStringLiteral("aucune") : status.version)
              << "\n"
              << "Scripts appliqués : " << listOrNone(status.applied) << "\n"
              << "Scripts à appliquer : " << listOrNone(status.missing) << "\n";
    }
    m_out.flush();
    return 0;
}

// The template is taken from the demo folder of the same script root as the SQL files.
InstallationSettings SchemaCommand::installationSettings(const QString& path) const
{
    return DemoInstallation::prepare(DemoInstallation::settingsPath(path),
                                     QDir(m_scripts.rootFolder()).filePath(QStringLiteral("demo/Tamro_Install.ini")),
                                     AdminAccount::fromEnvironment());
}

void SchemaCommand::ensurePreLoginAccount(const QString& path)
{
    // The embedded engine checks no password: a local file needs no account.
    if (db::Services::hostPart(path).isEmpty())
        return;
    const InstallationSettings settings = installationSettings(path);
    // Raised before connecting, so no account is created or altered with an empty password.
    if (settings.preLoginPassword.isEmpty())
        throw SchemaError(QStringLiteral("Le mot de passe du compte ") + settings.preLoginUser
                          + QStringLiteral(" manque dans les paramètres de l'installation"));
    db::Database database;
    database.setDatabaseName(path);
    database.setParams(AdminAccount::fromEnvironment().connectionParams());
    database.connect();
    db::Transaction transaction(&database);
    transaction.start();
    {
        // Account statements take no parameters: the name and the password
        // go through the one quoting of identifiers and literals.
        db::Statement account(&database, &transaction);
        // A quoted identifier keeps its case in Firebird while an unquoted one is folded to
        // capitals, so the name is put in capitals first: "tamro" becomes "TAMRO". CREATE OR ALTER
        // lets the command be repeated; an existing account receives the password of the settings.
        account.prepare(QStringLiteral("CREATE OR ALTER USER ") + db::quoteIdentifier(settings.preLoginUser.toUpper())
                        + QStringLiteral(" PASSWORD ") + db::quoteLiteral(settings.preLoginPassword));
        account.execute();
    }
    // Firebird carries out account statements at commit. The block above has already destroyed the
    // statement, which refers to the transaction and the database.
    transaction.commit();
    database.disconnect();
    m_out << "Compte de pré-connexion : " << settings.preLoginUser << " (mot de passe de "
          << DemoInstallation::settingsPath(path) << ")\n";
}

void SchemaCommand::writeEngineRoot(const QString& path)
{
    if (!db::Services::hostPart(path).isEmpty())
        return;
    // The folder is that of the settings file, not of the database; the two differ when
    // TAMRO_INSTALL_INI points elsewhere.
    const QString folder = QFileInfo(DemoInstallation::settingsPath(path)).absolutePath();
    db::EngineRoot::writeSharedRoot(folder);
    m_out << "Configuration du moteur embarqué : " << QDir(folder).filePath(db::EngineRoot::ConfigurationFile) << "\n";
}

void SchemaCommand::setDemoPasswords(const QString& path)
{
    const AdminAccount account = AdminAccount::fromEnvironment();
    const QString settingsPath = DemoInstallation::settingsPath(path);
    // Read before the connection is opened, because the passwords are enciphered with the pass
    // phrase these settings hold.
    const InstallationSettings settings = installationSettings(path);
    db::Database database;
    database.setDatabaseName(path);
    database.setParams(account.connectionParams());
    database.connect();
    DemoInstallation::setDemoPasswords(database, settings);
    database.disconnect();
    m_out << "Paramètres de l'installation : " << settingsPath << "\n"
          << "Mot de passe des utilisateurs de démonstration : " << DemoInstallation::DemoPassword << "\n";
}

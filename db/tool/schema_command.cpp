#include "db/tool/schema_command.h"

#include "db/tool/admin_account.h"
#include "db/tool/demo_installation.h"
#include "db/tool/schema_error.h"
#include "db/tool/schema_installer.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/job/local_job.h"

#include <QDir>

namespace {

QString listOrNone(const QStringList& names)
{
    return names.isEmpty() ? QStringLiteral("aucun") : names.join(QStringLiteral(", "));
}

} // namespace

SchemaCommand::SchemaCommand(SchemaScripts scripts, QTextStream& out, QTextStream& err)
    : m_scripts(std::move(scripts)),
      m_out(out),
      m_err(err)
{}

void SchemaCommand::usage()
{
    m_err << "Usage : tamro-db create CHEMIN|SERVEUR:CHEMIN   crée la base et applique le schéma\n"
             "        tamro-db upgrade CHEMIN                 applique les scripts manquants\n"
             "        tamro-db demo CHEMIN                    charge les données de démonstration\n"
             "        tamro-db version CHEMIN                 affiche la version du schéma\n"
             "Le compte administrateur est lu dans ISC_USER et ISC_PASSWORD.\n";
    m_err.flush();
}

int SchemaCommand::run(const QStringList& arguments)
{
    static const QStringList commands = {QStringLiteral("create"), QStringLiteral("upgrade"), QStringLiteral("demo"),
                                         QStringLiteral("version")};
    if (arguments.size() != 2 || !commands.contains(arguments.at(0)) || arguments.at(1).isEmpty()) {
        if (!arguments.isEmpty() && !commands.contains(arguments.at(0)))
            m_err << "Erreur : commande inconnue « " << arguments.at(0) << " »\n";
        usage();
        return 1;
    }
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
    job::LocalJob installation([&installer, &step](job::Progress& progress) {
        installer.setProgress(&progress);
        step();
    });
    QObject::connect(&installation, &job::Job::textChanged, &installation, [this](const QString& text) {
        m_out << text << "\n";
        m_out.flush();
    });
    installation.exec();
    installer.setProgress(nullptr);
    installation.rethrowError();
}

int SchemaCommand::execute(const QString& command, const QString& path)
{
    SchemaInstaller installer(m_scripts, AdminAccount::fromEnvironment());
    if (command == QLatin1String("create")) {
        runInstallerStep(installer, [&] { installer.create(path); });
        m_out << "Base de données créée : " << path << "\n";
    } else if (command == QLatin1String("upgrade")) {
        QStringList run;
        runInstallerStep(installer, [&] { run = installer.upgrade(path); });
        m_out << (run.isEmpty() ? QStringLiteral("La base de données est à jour.")
                                : QStringLiteral("Scripts appliqués : %1").arg(run.join(QStringLiteral(", "))))
              << "\n";
    } else if (command == QLatin1String("demo")) {
        QStringList run;
        runInstallerStep(installer, [&] { run = installer.loadDemo(path); });
        m_out << (run.isEmpty() ? QStringLiteral("Les données de démonstration sont déjà chargées.")
                                : QStringLiteral("Données de démonstration chargées."))
              << "\n";
        setDemoPasswords(path);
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

void SchemaCommand::setDemoPasswords(const QString& path)
{
    const AdminAccount account = AdminAccount::fromEnvironment();
    const QString settingsPath = DemoInstallation::settingsPath(path);
    const InstallationSettings settings = DemoInstallation::prepare(
        settingsPath, QDir(m_scripts.rootFolder()).filePath(QStringLiteral("demo/Tamro_Install.ini")), account);
    db::Database database;
    database.setDatabaseName(path);
    database.setParams(account.connectionParams());
    database.connect();
    DemoInstallation::setDemoPasswords(database, settings);
    database.disconnect();
    m_out << "Paramètres de l'installation : " << settingsPath << "\n"
          << "Mot de passe des utilisateurs de démonstration : " << DemoInstallation::DemoPassword << "\n";
}

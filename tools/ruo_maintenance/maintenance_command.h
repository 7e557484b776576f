#pragma once
// Where RUO Maintenance finds its database, and its command-line road:
// "ACTIF" or "INACTIF" switch the flag with no window and no message box;
// the answer is the exit code (0 done, 1 failure), the reason goes to
// standard error. Needs no display, so it runs on a bare server.

#include <QString>
#include <QStringList>

class TMaintenanceCommand {
public:
    static inline const QString NoDatabase = QStringLiteral("Base de données introuvable.");
    static inline const QString ConnectionFailed = QStringLiteral("Erreur de connexion à la base de données.");

    // programFolder holds Appli/System/Core/RUO_Server.ini.
    explicit TMaintenanceCommand(QString programFolder);

    QString ServerIniPath() const;
    QString DatabaseName() const; // key PathPerso; empty when missing
    QStringList ConnectionParams() const; // administrator, ISO 8859-1

    static bool IsCommand(const QString& word);
    int Run(const QString& word) const;

private:
    QString mProgramFolder;
};

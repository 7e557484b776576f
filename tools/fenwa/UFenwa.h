#pragma once
// Fenwa removes from the database server every account the main application
// made for its users ("TAM_" accounts): the role USERRUO is revoked in
// database 0, then the account is deleted. Exit code 0 done, 1 failure.

#include <QList>
#include <QString>
#include <QStringList>

class QTextStream;

struct TUtilisateur {
    int UserId = 0;
    QString UserName;
    QString FirstName;
    QString LastName;
};

class TFenwaRemover {
public:
    TFenwaRemover(QString database0Name, QString serverAddress, QStringList adminParams);

    // Raise db::DatabaseError on any failure.
    QList<TUtilisateur> ListServerUsers() const;
    void DropUser(const QString& userName) const;

    // Stops at the first failure; accounts after it stay in place. The
    // failure's cause, in French, goes to report when one is given.
    int Run(QTextStream* report = nullptr) const;

    static bool IsApplicationAccount(const QString& userName);

private:
    void RevokeRole(const QString& userName) const;

    QString mDatabase0Name;
    QString mServerAddress;
    QStringList mAdminParams;
};

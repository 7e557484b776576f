#pragma once
// What the form tests share: a QApplication, a test database with a small
// contact-like table and its generator, scripted services, and the stand-in
// main window installed as the forms' environment.

#include "core/framework/UFormServices.h"
#include "core/framework/UStandInMainWindow.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/ui/message_service.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <utility>

namespace formtest {

void ensureApplication();

// What is wrong with the pictures of the named buttons under root, after the
// menu images are applied to it: a button missing, not carrying its image
// index, or showing no picture or a drawn stand-in. Empty when all is well.
QStringList pictureFaults(QWidget& root, std::initializer_list<std::pair<const char*, int>> buttons);

// Parameters, rights and modules held in memory; the database is real.
class ScriptedServices : public TFormServices {
public:
    db::Database* database() override { return db; }
    QString GetParam(const QString& IDParam) override
    {
        // As the data module answers once its connection is gone.
        if (connectionLost)
            throw db::DatabaseError(QStringLiteral("Error reading data from the connection."), 335544726);
        return params.value(IDParam);
    }
    void SetParam(const QString& IDParam, const QString& ValueParam) override { params.insert(IDParam, ValueParam); }
    bool AllowAccess(const QString& mFunction, int mNiveau) override
    {
        return allowAll || rights.contains(mFunction + u'/' + QString::number(mNiveau));
    }
    bool ModuleActive(const QString& mIDModule) override { return modules.contains(mIDModule); }
    qint64 sessionNumber() override { return session; }
    bool GetOption(const QString& mFieldName) override { return options.contains(mFieldName); }
    void SetOption(const QString& mFieldName, bool mValue) override
    {
        mValue ? void(options.insert(mFieldName)) : void(options.remove(mFieldName));
    }

    db::Database* db = nullptr;
    QHash<QString, QString> params;
    QSet<QString> rights; // "SUIV_3/1"
    QSet<QString> modules;
    QSet<QString> options;
    bool allowAll = false;
    bool connectionLost = false;
    qint64 session = 4512;
};

// A fresh database with TEST_CONTACT (NUM_CT from INC_NUM_CT) and two users.
class FormTestDatabase {
public:
    FormTestDatabase();
    QString path;
    std::unique_ptr<db::Database> connection;
    std::unique_ptr<db::Database> connect() const;
    void exec(const QString& sql) const;
    void insertContact(int number, const QString& name, const QString& town, int active = 1, int activity = 0) const;
    int scalar(const QString& sql) const;
};

// Installs the services and the stand-in main window as the forms' environment
// and the message recorder; undone on destruction (windows closed first).
class FormEnvironment {
public:
    explicit FormEnvironment(db::Database* database);
    ~FormEnvironment();
    ScriptedServices services;
    std::unique_ptr<TStandInMainWindow> main;
    ui::MessageRecorder messages;
};

} // namespace formtest

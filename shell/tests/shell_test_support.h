#pragma once
// Shared set-up of the shell tests: a demo database of the test's own with
// the demonstration passwords, the data modules connected to it, a server ini
// file and a user settings store in a temporary folder, and the recorder in
// place of the message boxes.

#include "core/framework/Session.h"
#include "core/framework/UGlobalData.h"
#include "core/framework/UGlobalFunction.h"

#include "platform/os/ini_file.h"
#include "platform/os/qt_settings_store.h"
#include "platform/ui/message_service.h"

#include <QTemporaryDir>
#include <QVariantList>

#include <functional>
#include <memory>

class TFMainRUO;
class TFSplash;

namespace shelltest {

class ShellEnvironment {
public:
    ShellEnvironment();
    ~ShellEnvironment();

    // Runs one statement as the administrator on the database, committed.
    void execute(const QString& sql, const QVariantList& params = {});
    // The first column of the first row, as the administrator.
    QVariant value(const QString& sql, const QVariantList& params = {});
    int count(const QString& sql, const QVariantList& params = {}) { return value(sql, params).toInt(); }
    // Sets USER_RODUV_CONS / PASS_RODUV_CONS of a user.
    void setOutsideAccount(int numCons, const QString& login, const QString& password);

    QString databasePath;
    QTemporaryDir folder;
    std::unique_ptr<os::IniFile> serverIni;
    std::unique_ptr<os::QtSettingsStore> store;
    std::unique_ptr<TGlobalFunction> functions;
    std::unique_ptr<TGlobalData> data;
    ui::MessageRecorder recorder;

    static inline const QString DemoPassword = QStringLiteral("mosu");
};

// The main window on env's database, logging in by itself as Claire MARTIN
// through her outside account, with every fixed wait at 0; a login dialog
// left waiting is cancelled after 5 s so that it cannot hang the test.
void prepareMainWindow(ShellEnvironment& env, std::unique_ptr<TFSplash>& splash, std::unique_ptr<TFMainRUO>& window,
                       std::function<void(int)> terminator);

} // namespace shelltest

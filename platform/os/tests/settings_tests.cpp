/*
 * Checks that the settings store ignores the case of names and that its values outlive the object.
 * One test uses a file of its own; the other redirects the per-user settings folder, then restores
 * it. Both flush and drop the store before looking again through a new object.
 */
#include "platform/os/qt_settings_store.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(QtSettingsStore, CaseInsensitiveNamesAndPersistence)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("user.ini");
    {
        os::QtSettingsStore store(path);
        EXPECT_EQ(store.readString("DB", "0"), QStringLiteral("0"));
        store.writeString("DB", "3");
        store.writeString("db", "4"); // the same value, not a second one
        // The first spelling stays: writing db changed the value of DB without renaming it.
        EXPECT_EQ(store.names(), QStringList{"DB"});
        store.flush();
    }
    os::QtSettingsStore reopened(path);
    EXPECT_EQ(reopened.readString("Db"), QStringLiteral("4"));
    EXPECT_TRUE(reopened.contains("dB"));
    reopened.remove("db");
    EXPECT_FALSE(reopened.contains("DB"));
}

// The user's store is the one of the organisation and application the
// program names, in the native format's folder of the current user.
TEST(QtSettingsStore, UserStoreOfTheNamesItIsGiven)
{
    QTemporaryDir folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    // The path is static in QSettings, so without this guard later tests in the process would be
    // sent to a temporary folder that no longer exists.
    const auto userFolder = qScopeGuard([] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    });
    {
        os::QtSettingsStore store(QStringLiteral("Atelier Nord"), QStringLiteral("Planning"));
        store.writeString("DB", "2");
        store.flush();
    }
    EXPECT_TRUE(QFile::exists(QDir(folder.path()).filePath(QStringLiteral("Atelier Nord/Planning.conf"))));
    const QSettings sameNames(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Atelier Nord"),
                              QStringLiteral("Planning"));
    EXPECT_EQ(sameNames.value(QStringLiteral("DB")).toString(), QStringLiteral("2"));
    // Same organisation, other application: values must not leak from one to the other.
    const os::QtSettingsStore otherApplication(QStringLiteral("Atelier Nord"), QStringLiteral("Stock"));
    EXPECT_FALSE(otherApplication.contains("DB"));
}

} // namespace

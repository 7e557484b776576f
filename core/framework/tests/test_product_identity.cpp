// The product's names reach the platform: the running program's names, which
// the PDF creator and the settings store follow, and the plain messages' title.
#include "core/framework/ProductIdentity.h"
#include "platform/os/qt_settings_store.h"
#include "platform/ui/message_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ProductIdentity, NamesTheProgramAndItsPlainMessages)
{
    // QCoreApplication keeps both names for the whole process, so they are saved here and put back
    // at the end. The checks use EXPECT, which lets a failing test still reach those last lines.
    const QString organisation = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    ProductIdentity::applyToApplication();
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("Brelac"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Tamro"));
    EXPECT_EQ(ui::defaultTitle(ui::MessageKind::Plain), QStringLiteral("Tamro"));
    ui::setPlainCaption({});
    QCoreApplication::setOrganizationName(organisation);
    QCoreApplication::setApplicationName(application);
}

TEST(ProductIdentity, UserSettingsAreTheProductsStore)
{
    QTemporaryDir folder;
    // The path must be redirected before the store is made, since QSettings takes it at
    // construction and does not follow later changes. The guard below puts it back even if the
    // test leaves early.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    const auto userFolder = qScopeGuard([] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    });
    {
        const auto store = ProductIdentity::userSettingsStore();
        store->writeString(QStringLiteral("DB"), QStringLiteral("1"));
        // Written before the file is looked for.
        store->flush();
    }
    // On Unix the native format is a file named organisation/application.conf under the user
    // folder.
    EXPECT_TRUE(QFile::exists(QDir(folder.path()).filePath(QStringLiteral("Brelac/Tamro.conf"))));
}

} // namespace

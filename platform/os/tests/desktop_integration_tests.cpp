/*
 * Checks how the desktop integration asks for a link handler, writes a MIME package and installs
 * icons, without touching the user's own desktop files. The handler test puts a fake xdg-mime
 * first on PATH, so the answer is under its control; the other two work in a temporary data folder
 * and look at what was written there. The PATH change holds for the whole process, so fakes must
 * follow one another and not overlap out of order.
 */
#include "platform/os/desktop_integration.h"
#include "platform/os/os_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A PATH whose xdg-mime prints the given answer, for the life of the object.
class FakeXdgMime {
public:
    explicit FakeXdgMime(const QByteArray& answer) : mPreviousPath(qgetenv("PATH"))
    {
        const QString script = mBin.path() + QStringLiteral("/xdg-mime");
        QFile file(script);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The script answers for the ruo scheme alone; other queries print nothing and still exit
        // 0, so an unknown type looks like success with empty output. The answer stands between
        // single quotes and must not contain one.
        file.write("#!/bin/sh\n[ \"$1 $2 $3\" = \"query default x-scheme-handler/ruo\" ] && printf '%s' '" + answer
                   + "'\nexit 0\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Put in front, so the fake wins over an installed xdg-mime while other programs can still
        // be found.
        qputenv("PATH", mBin.path().toLocal8Bit() + ':' + mPreviousPath);
    }
    ~FakeXdgMime() { qputenv("PATH", mPreviousPath); }

private:
    QTemporaryDir mBin;
    QByteArray mPreviousPath;
};

TEST(DesktopIntegration, TheLinkHandlerComesFromXdgMime)
{
    {
        FakeXdgMime xdgMime("tamro-ruo.desktop\n");
        EXPECT_EQ(os::DesktopIntegration::defaultHandler(QStringLiteral("x-scheme-handler/ruo")),
                  QStringLiteral("tamro-ruo.desktop"));
        EXPECT_TRUE(os::DesktopIntegration::defaultHandler(QStringLiteral("x-scheme-handler/other")).isEmpty());
    }
    // The first fake is gone by now, so the PATH saved here is the original one.
    FakeXdgMime none("");
    EXPECT_TRUE(os::DesktopIntegration::defaultHandler(QStringLiteral("x-scheme-handler/ruo")).isEmpty());
}

TEST(DesktopIntegration, TheMimePackageKeepsTheTypesInOrder)
{
    QTemporaryDir data;
    os::DesktopIntegration::writeMimePackage(
        data.path(), QStringLiteral("test-types"),
        {{QStringLiteral("application/x-a"), QStringLiteral("*.a"), QStringLiteral("Modèle & état"),
          QStringLiteral("ia")},
         {QStringLiteral("application/x-b"), QStringLiteral("*.b"), QStringLiteral("B"), QString()}});
    QFile file(os::DesktopIntegration::mimePackagePath(data.path(), QStringLiteral("test-types")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(xml.contains(QStringLiteral("xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\"")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<comment>Modèle &amp; état</comment>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<icon name=\"ia\"/>")));
    EXPECT_LT(xml.indexOf(QStringLiteral("pattern=\"*.a\"")), xml.indexOf(QStringLiteral("pattern=\"*.b\"")));
    // The second type has an empty icon name: one icon element for two types shows that none is
    // written for it.
    EXPECT_EQ(xml.count(QStringLiteral("<icon ")), 1);
}

TEST(DesktopIntegration, IconsGoIntoTheUserTheme)
{
    QTemporaryDir data;
    const QString source = data.filePath(QStringLiteral("fr251.ico"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("icon");
    file.close();
    os::DesktopIntegration::installIcon(data.path(), source, QStringLiteral("fr251"));
    EXPECT_TRUE(QFile::exists(os::DesktopIntegration::iconFolder(data.path()) + QStringLiteral("/fr251.ico")));
    EXPECT_THROW(os::DesktopIntegration::installIcon(data.path(), data.filePath(QStringLiteral("missing.ico")),
                                                     QStringLiteral("missing")),
                 os::OsError);
}

} // namespace

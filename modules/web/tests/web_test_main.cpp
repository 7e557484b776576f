// GoogleTest main of the web windows' tests. The web engine wants the shared
// OpenGL contexts asked for before the application exists. Its Chromium
// sandbox refuses to run as root, which is how the tests run in CI's
// containers: there it is switched off (the pages the tests load are their
// own, served on the loopback interface or from local files).

#include <gtest/gtest.h>

#include "platform/ui/menu_images.h"

#include <QApplication>

#include <unistd.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    // The menu images from the icon theme, as in the programs.
    ui::MenuImages::instance().useFallbackTheme(ui::MenuImages::FallbackTheme);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// GoogleTest main for tests that need widgets: the application object is
// made before the first test and destroyed before Qt's own globals, which a
// function-level static QApplication would outlive. The menu images come
// from the icon theme as in the programs, so that a picture a test writes
// shows a missing icon as the user would see it.

#include <gtest/gtest.h>

#include "platform/ui/menu_images.h"

#include <QApplication>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    ui::MenuImages::instance().useFallbackTheme(ui::MenuImages::FallbackTheme);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

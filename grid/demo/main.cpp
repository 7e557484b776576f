/*
 * Creates the Qt application before any widget, then runs its event loop.
 */
#include "grid/demo/GridDemoWindow.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    GridDemoWindow window;
    window.show();
    return application.exec();
}

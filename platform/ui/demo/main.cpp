// planner-demo: the planner views on made-up data in memory.
#include "platform/ui/demo/PlannerDemoWindow.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    PlannerDemoWindow window;
    window.show();
    return application.exec();
}

/*
 * Looks up the MDI window in front and, if the widget inside it is a publisher, lets it fill the
 * report; otherwise the report stays untouched.
 */
#include "core/framework/UReportPicturePublisher.h"

#include "core/framework/UFormEnvironment.h"
#include "core/framework/UMainWindowInterface.h"

#include <QMdiArea>
#include <QMdiSubWindow>

void TReportPicturePublisher::publishActive(report::Report& report)
{
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    QMdiArea* area = main ? main->mdiArea() : nullptr;
    if (!area)
        return;
    // activeSubWindow is null while the application lacks the focus; currentSubWindow still
    // answers then.
    QMdiSubWindow* sub = area->activeSubWindow() ? area->activeSubWindow() : area->currentSubWindow();
    if (auto* publisher = sub ? dynamic_cast<TReportPicturePublisher*>(sub->widget()) : nullptr)
        publisher->publishReportPictures(report);
}

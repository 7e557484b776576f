#include "core/framework/UReportPreviewWindow.h"

#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UMainWindowInterface.h"
// preview_widget.h needs the complete Report for its inline accessor.
#include "platform/report/report.h"
#include "platform/report/preview_widget.h"
#include "platform/ui/message_service.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

TReportPreviewWindow::TReportPreviewWindow(QWidget* parent) : TFMainMDI(parent)
{
    auto* layout = new QVBoxLayout(panForm);
    layout->setContentsMargins(0, 0, 0, 0);
    frxPreview = own(new report::PreviewWidget(panForm));
    frxPreview->setObjectName(QStringLiteral("frxPreview"));
    frxPreview->setZoom(1.0);
    layout->addWidget(frxPreview);
    connect(frxPreview, &report::PreviewWidget::errorOccurred, this,
            [](const QString& message) { ui::messages().error(message); });
}

TReportPreviewWindow::~TReportPreviewWindow() = default;

void TReportPreviewWindow::showAsTab(const QString& mFormCaption, int mImgIndex)
{
    setWindowTitle(mFormCaption);
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    QMdiArea* area = main ? main->mdiArea() : nullptr;
    if (area && !subWindow()) {
        QMdiSubWindow* sub = area->addSubWindow(this);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowTitle(mFormCaption);
        sub->showMaximized();
        area->setActiveSubWindow(sub);
    } else {
        show();
    }
    TFormFactory::instance().CreateTabForm(this, mFormCaption, mImgIndex);
}

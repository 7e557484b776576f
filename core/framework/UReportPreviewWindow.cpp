/*
 * Builds the preview inside the window's content panel and puts the window on screen with its tab.
 * The constructor sends the preview's errors to the message service and hands it mailAccount as a
 * function, so that the mail parameters are read at the time of use. showAsTab can be called again
 * on the same window.
 */
#include "core/framework/UReportPreviewWindow.h"

#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UFormServices.h"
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
    if (TFormEnvironment::current().services)
        frxPreview->setMailAccountProvider(&TReportPreviewWindow::mailAccount);
}

// The mail server the alerts already use, read when a report is sent.
report::MailAccount TReportPreviewWindow::mailAccount()
{
    report::MailAccount account;
    TFormServices* services = TFormEnvironment::current().services;
    // Checked again here, because this runs long after the constructor's own check; without
    // services the account keeps its defaults.
    if (!services)
        return account;
    account.smtp.host = services->GetParam(QStringLiteral("ETH_SMTP_HOST")).trimmed();
    bool numeric = false;
    const int port = services->GetParam(QStringLiteral("ETH_SMTP_PORT")).trimmed().toInt(&numeric);
    // "587" gives 587, while an empty text, "abc", "0" or "70000" falls back to 25.
    account.smtp.port = numeric && port > 0 && port < 65536 ? port : 25;
    account.smtp.user = services->GetParam(QStringLiteral("ETH_SMTP_USER")).trimmed();
    // Taken as stored: outer spaces count here, unlike in the host, port and user.
    account.smtp.password = services->GetParam(QStringLiteral("ETH_SMTP_PASS"));
    account.smtp.requireTls = services->GetParam(QStringLiteral("ETH_SMTP_TLS")) == QLatin1String("OUI");
    // The account is the sender when it is an address; else the server's own domain.
    account.sender = account.smtp.user.contains(QLatin1Char('@'))
        ? account.smtp.user
        : QStringLiteral("tamro@%1").arg(account.smtp.host.isEmpty() ? QStringLiteral("localhost") : account.smtp.host);
    return account;
}

TReportPreviewWindow::~TReportPreviewWindow() = default;

void TReportPreviewWindow::showAsTab(const QString& mFormCaption, int mImgIndex)
{
    setWindowTitle(mFormCaption);
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    QMdiArea* area = main ? main->mdiArea() : nullptr;
    // A window that already sits in a sub-window is not framed a second time, just shown again.
    if (area && !subWindow()) {
        QMdiSubWindow* sub = area->addSubWindow(this);
        // Closing the sub-window deletes it and this window with it, so whoever keeps a pointer to
        // the preview needs one that notices, such as QPointer.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowTitle(mFormCaption);
        sub->showMaximized();
        area->setActiveSubWindow(sub);
    } else {
        show();
    }
    TFormFactory::instance().CreateTabForm(this, mFormCaption, mImgIndex);
}

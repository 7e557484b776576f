#pragma once
// The MDI window that shows a prepared report with its own tab: the engine's
// preview (zoom, navigation, find, print, export, save and load) in the
// window's content panel. Errors of the preview's actions are shown to the user.

#include "core/framework/UMainMDI.h"
#include "platform/report/mail_job.h"

namespace report {
class PreviewWidget;
class Report;
} // namespace report

class TReportPreviewWindow : public TFMainMDI {
    Q_OBJECT
public:
    explicit TReportPreviewWindow(QWidget* parent = nullptr);
    ~TReportPreviewWindow() override;

    // Shows the window in the main window's MDI area (or on its own without
    // one), captioned, with its tab.
    void showAsTab(const QString& mFormCaption, int mImgIndex);

    report::PreviewWidget* frxPreview;

    // The mail server of the parameters (ETH_SMTP_HOST, _PORT, _USER, _PASS,
    // and ETH_SMTP_TLS "OUI" for STARTTLS) and the sender the e-mail export uses.
    static report::MailAccount mailAccount();

    static constexpr int kTabImage = 36;
};

#pragma once
// A scripted run of the main application for end-to-end checks and the
// start-up benchmark, switched on by TAMRO_AUTOMATION_REPORT=<file>: every
// message box is written to the file and answered as a closed box would be;
// once started up, the journal of connections is opened, the caption and the
// open windows are written, and the main window is closed. Lines of the file:
// "message=", "started=<ms since the process began>", "caption=", "window=",
// "closed".

#include "platform/ui/message_service.h"

#include <QObject>
#include <QString>

class TFMainRUO;

class TAutomationRun : public QObject, public ui::MessageService {
    Q_OBJECT
public:
    static inline const char* const ReportVariable = "TAMRO_AUTOMATION_REPORT";

    // Null unless the variable names a report file.
    static TAutomationRun* attachIfRequested(TFMainRUO* mainWindow);

    ui::MessageAnswer show(ui::MessageKind kind, const QString& text, ui::MessageButtons buttons,
                           const QString& title = {}) override;
    std::optional<QString> input(const QString& title, const QString& prompt, const QString& initialValue = {},
                                 bool masked = false) override;

    ~TAutomationRun() override;

private:
    TAutomationRun(TFMainRUO* mainWindow, const QString& reportPath);
    void write(const QString& line);
    void runAfterStart();

    TFMainRUO* mMainWindow;
    QString mReportPath;
};

#pragma once
// The tool's application object: every exception that leaves an event
// handler reaches the user in the standard error box instead of ending the run.
// A lost connection goes to the lost-connection handler (the main window's),
// which tells it once and disconnects, rather than to one box per failed call.

#include <QApplication>

#include <exception>
#include <functional>

namespace wyn {

class WynApplication : public QApplication {
    Q_OBJECT
public:
    WynApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
    // The text the error box shows for an exception.
    static QString messageOf(const std::exception& error);
    // What notify does with an exception that left a handler.
    static void handleException(const std::exception& error);
    // Told the message of a lost connection; answers true when it dealt with
    // it. tell is false when the error's own message was shown already.
    using ConnectionLossHandler = std::function<bool(const QString& reason, bool tell)>;
    static void setConnectionLossHandler(ConnectionLossHandler handler);
    // For a window that met the lost connection in a call of its own (a
    // timer's poll): the handler, when there is one, tells it and disconnects.
    static bool reportConnectionLoss(const QString& reason);
};

} // namespace wyn

#pragma once
// The tool's application object: every exception that leaves an event
// handler reaches the user in the standard error box instead of ending the run.

#include <QApplication>

namespace wyn {

class WynApplication : public QApplication {
    Q_OBJECT
public:
    WynApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
    // The text the error box shows for an exception.
    static QString messageOf(const std::exception& error);
};

} // namespace wyn

#pragma once
// The application object of Tamro_Core: no exception leaves an event
// handler into Qt's event loop; each is handed to the exception handling.

#include <QApplication>

class TRuoApplication : public QApplication {
    Q_OBJECT
public:
    TRuoApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

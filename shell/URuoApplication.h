#pragma once
// The application object of Tamro_Core: no exception leaves an event
// handler into Qt's event loop; each is handed to the exception handling.
// It also puts the icon theme in place before the first window asks for a picture.

#include <QApplication>

class TRuoApplication : public QApplication {
    Q_OBJECT
public:
    TRuoApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

#pragma once
// The Launcher's splash window: shown while the main application is started,
// then the Launcher ends.

#include <QTimer>
#include <QWidget>

class CoreProcessControl;

class TFLaunch : public QWidget {
    Q_OBJECT
public:
    TFLaunch(CoreProcessControl& processes, QString applicationFolder, QStringList arguments,
             QWidget* parent = nullptr);

    QTimer* StartTimer() const { return mStartTimer; }

signals:
    void launched();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void StartTimerTimer();
    void buildWindow();

    CoreProcessControl& mProcesses;
    QString mApplicationFolder;
    QStringList mArguments;
    QTimer* mStartTimer;
    bool mStarted = false;
};

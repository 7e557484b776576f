#pragma once
// How the main window signals new alerts outside its own widgets: a sound,
// and the tray icon with its balloon. The desktop's own (QSoundEffect,
// QSystemTrayIcon) by default; tests give a recorder. Sounds play without
// waiting; a missing file or no sound device gives silence, and without a
// system tray the quick-access button alone signals.

#include <QIcon>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSystemTrayIcon;

class TAlertNotifier {
public:
    virtual ~TAlertNotifier() = default;

    virtual void playSound(const QString& path) = 0;
    virtual void setTrayVisible(bool visible) = 0;
    virtual bool trayVisible() const = 0;
    // Title, text, the warning icon, shown for msecs.
    virtual void showBalloon(const QString& title, const QString& text, int msecs) = 0;
};

class TDesktopAlertNotifier : public QObject, public TAlertNotifier {
    Q_OBJECT
public:
    // activate: brings the main window back (the icon's clicks and the balloon's).
    TDesktopAlertNotifier(const QIcon& icon, std::function<void()> activate, QObject* parent = nullptr);
    ~TDesktopAlertNotifier() override;

    void playSound(const QString& path) override;
    void setTrayVisible(bool visible) override;
    bool trayVisible() const override;
    void showBalloon(const QString& title, const QString& text, int msecs) override;

    QSystemTrayIcon* TrayIcon() const { return mTray; }

    static inline const QString TrayHint = QStringLiteral("Vous avez une alerte dans RUO !");

private:
    QSystemTrayIcon* mTray = nullptr;
    QObject* mSound = nullptr;
    std::function<void()> mActivate;
};

/*
 * Plays alert sounds and drives one tray icon, which is created hidden and stays so until
 * setTrayVisible(true). Balloons hang on that icon, so it must be visible before showBalloon() is
 * called. A click on the icon or on its balloon runs the activate callback, if one was given.
 */
#include "shell/UAlertNotifier.h"

#include <QFileInfo>
#include <QSystemTrayIcon>
#include <QUrl>

#ifdef TAMRO_HAVE_MULTIMEDIA
#include <QSoundEffect>
#endif

TDesktopAlertNotifier::TDesktopAlertNotifier(const QIcon& icon, std::function<void()> activate, QObject* parent)
    : QObject(parent),
      mActivate(std::move(activate))
{
    mTray = new QSystemTrayIcon(icon, this);
    mTray->setObjectName(QStringLiteral("TrayIcon"));
    mTray->setToolTip(TrayHint);
    connect(mTray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) && mActivate)
            mActivate();
    });
    connect(mTray, &QSystemTrayIcon::messageClicked, this, [this] {
        if (mActivate)
            mActivate();
    });
}

TDesktopAlertNotifier::~TDesktopAlertNotifier() = default;

void TDesktopAlertNotifier::playSound(const QString& path)
{
#ifdef TAMRO_HAVE_MULTIMEDIA
    // Tested before the old sound is deleted, so a missing file leaves the one still playing
    // alone.
    if (!QFileInfo::exists(path))
        return;
    // One effect at a time: a new alert's sound replaces the one still playing.
    delete mSound;
    auto* effect = new QSoundEffect(this);
    mSound = effect;
    effect->setSource(QUrl::fromLocalFile(path));
    effect->play();
#else
    (void)path;
#endif
}

void TDesktopAlertNotifier::setTrayVisible(bool visible)
{
    // Only showing needs a system tray; hiding goes through even when the tray has since gone.
    if (visible && !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    mTray->setVisible(visible);
}

bool TDesktopAlertNotifier::trayVisible() const
{
    return mTray->isVisible();
}

void TDesktopAlertNotifier::showBalloon(const QString& title, const QString& text, int msecs)
{
    if (!mTray->isVisible())
        return;
    mTray->showMessage(title, text, QSystemTrayIcon::Warning, msecs);
}

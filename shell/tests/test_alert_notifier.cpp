/*
 * Exercises the real desktop notifier against Qt's tray icon, by emitting the icon's signals by
 * hand and by asking for sounds that cannot be played. It needs neither a visible tray nor an
 * audio device to pass.
 */
#include "shell/UAlertNotifier.h"

#include <gtest/gtest.h>

#include <QSystemTrayIcon>
#include <QFile>
#include <QTemporaryDir>

TEST(AlertNotifier, TrayClicksAndBalloonClickBringTheWindowBack)
{
    // Declared before the notifier, whose callback holds a reference to it.
    int activations = 0;
    TDesktopAlertNotifier notifier(QIcon(), [&] { ++activations; });
    QSystemTrayIcon* tray = notifier.TrayIcon();
    EXPECT_EQ(tray->objectName(), "TrayIcon");
    EXPECT_EQ(tray->toolTip(), "Vous avez une alerte dans RUO !");
    emit tray->activated(QSystemTrayIcon::Trigger);
    emit tray->activated(QSystemTrayIcon::DoubleClick);
    emit tray->activated(QSystemTrayIcon::Context);
    emit tray->messageClicked();
    // Four signals were emitted for three activations, so one of them must leave the window alone.
    EXPECT_EQ(activations, 3);
}

TEST(AlertNotifier, WithoutATrayOrASoundNothingFails)
{
    TDesktopAlertNotifier notifier(QIcon(), {});
    notifier.setTrayVisible(true);
    // The expected value comes from the platform, so the test also holds on a machine without a
    // tray.
    EXPECT_EQ(notifier.trayVisible(), QSystemTrayIcon::isSystemTrayAvailable());
    notifier.showBalloon("Tamro", "Vous avez une nouvelle alerte dans Tamro", 20000);
    notifier.setTrayVisible(false);
    EXPECT_FALSE(notifier.trayVisible());
    QTemporaryDir folder;
    // A missing file, then a file that is no sound: silence either way.
    notifier.playSound(folder.filePath("system/Notifier.wav"));
    QFile junk(folder.filePath("Avertir.wav"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a wave");
    junk.close();
    notifier.playSound(junk.fileName());
    // The second call shows that a failed load does not spoil the next attempt.
    notifier.playSound(junk.fileName());
}

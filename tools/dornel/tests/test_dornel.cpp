/*
 * Checks the medium builder on real temporary folders, then the wizard on top of it. The builder
 * tests compare the target's files after a good build, a failed first build and a failed rebuild.
 * The wizard tests find the widgets by object name, replace the folder dialog with a lambda, call
 * btCreateClick directly and read the messages from a recorder. Small fake installers keep the
 * copies quick while still spanning several blocks.
 */
#include "tools/dornel/UMain.h"
#include "tools/dornel/medium_builder.h"

#include "platform/ui/message_service.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include "testing/test_files.h"

namespace {

using testfiles::readFile;
using testfiles::writeFile;

// Gives each test its own installer folder and an empty target, both deleted with the fixture.
class DornelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Three copy blocks of 1 MiB, so this file reports progress more than once; the second
        // installer is 16 bytes and fits in one.
        writeFile(installers.filePath(QStringLiteral("Firebird.exe")), QByteArray(3 << 20, 'F'));
        writeFile(installers.filePath(QStringLiteral("ClientSetup.exe")), "client installer");
    }

    TMediumBuilder builder() const
    {
        // A fixed name and address keep the expected Serveur.ini independent of the machine that
        // runs the tests.
        return TMediumBuilder(installers.path(), {QStringLiteral("SRVTAMRO"), QStringLiteral("10.1.2.3")});
    }

    QTemporaryDir installers;
    QTemporaryDir target;
};

TEST_F(DornelTest, WritesServerIniInstallersAndAutorun)
{
    QList<qint64> progress;
    // With 3145728 + 16 bytes in total, the percentages come out as 33, 66, 99 and, after the
    // small second file, 100.
    builder().CreateMedium(target.path(), true, [&](qint64 done, qint64 total) { progress << done * 100 / total; });
    const QString ini = QString::fromLatin1(readFile(target.filePath(QStringLiteral("Serveur.ini"))));
    EXPECT_TRUE(ini.contains(QStringLiteral("[SERVEUR]")));
    EXPECT_TRUE(ini.contains(QStringLiteral("NAME=SRVTAMRO")));
    EXPECT_TRUE(ini.contains(QStringLiteral("IP=10.1.2.3")));
    EXPECT_EQ(readFile(target.filePath(QStringLiteral("Firebird.exe"))).size(), 3 << 20);
    EXPECT_EQ(readFile(target.filePath(QStringLiteral("ClientSetup.exe"))), QByteArray("client installer"));
    EXPECT_EQ(readFile(target.filePath(QStringLiteral("autorun.inf"))),
              QByteArray("[AutoRun]\r\nopen=ClientSetup.exe\r\nicon=clientSetup.exe,0\r\n"
                         "label=Installation de Tamro Client\r\nshell\\menu1=Installer Tamro Client\r\n"
                         "shell\\menu1\\command=ClientSetup.exe\r\n"));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), 100);
}

TEST_F(DornelTest, FailedCopyLeavesNoMediumBehind)
{
    // The second installer is missing, yet the first must not appear in the target either: the
    // builder checks both sources before copying.
    QFile::remove(installers.filePath(QStringLiteral("ClientSetup.exe")));
    EXPECT_THROW(builder().CreateMedium(target.path(), true), TMediumError);
    EXPECT_TRUE(QDir(target.path()).entryList(QDir::Files).isEmpty());

    writeFile(installers.filePath(QStringLiteral("ClientSetup.exe")), "x");
    QFile::setPermissions(target.path(), QFile::ReadOwner | QFile::ExeOwner);
    // The probe tells whether the removed write permission has any effect; an account such as root
    // can write regardless, and the failure below would then not happen.
    const bool writable = QFile(target.filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly);
    if (!writable) {
        EXPECT_THROW(builder().CreateMedium(target.path(), false), TMediumError);
    }
    // Write permission comes back so the temporary folder can be deleted at the end.
    QFile::setPermissions(target.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A build that fails over an earlier medium, here stopped during the second
// installer's copy, leaves the earlier medium whole.
TEST_F(DornelTest, FailedRebuildKeepsTheEarlierMedium)
{
    builder().CreateMedium(target.path(), true);
    // The earlier medium has autorun.inf while the rebuild asks for none, so a partial swap would
    // show up in this list.
    const QStringList files = QDir(target.path()).entryList(QDir::Files | QDir::Hidden);
    const QByteArray earlierInstaller = readFile(target.filePath(QStringLiteral("Firebird.exe")));
    const QByteArray earlierIni = readFile(target.filePath(QStringLiteral("Serveur.ini")));

    writeFile(installers.filePath(QStringLiteral("Firebird.exe")), QByteArray(3 << 20, 'G'));
    const TMediumBuilder other(installers.path(), {QStringLiteral("AUTRE"), QStringLiteral("10.9.9.9")});
    // The first file ends at exactly 3145728 bytes, which is not above the limit. The second
    // brings the count to 3145744 and throws, when the new Firebird.exe is already complete in
    // staging.
    const auto stopInSecondFile = [](qint64 done, qint64) {
        if (done > (3 << 20))
            throw TMediumError(QStringLiteral("interrompu"));
    };
    EXPECT_THROW(other.CreateMedium(target.path(), false, stopInSecondFile), TMediumError);
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), files);
    EXPECT_EQ(readFile(target.filePath(QStringLiteral("Firebird.exe"))), earlierInstaller);
    EXPECT_EQ(readFile(target.filePath(QStringLiteral("Serveur.ini"))), earlierIni);
    // The staging folder sits inside the target under a dot name, hence Hidden; it must be gone
    // after the failure.
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});

    other.CreateMedium(target.path(), false);
    EXPECT_FALSE(QFile::exists(target.filePath(QStringLiteral("autorun.inf"))))
        << "a medium without autorun keeps none of the earlier one";
    EXPECT_TRUE(readFile(target.filePath(QStringLiteral("Serveur.ini"))).contains("IP=10.9.9.9"));
}

TEST_F(DornelTest, WizardChoicesAndMessages)
{
    ui::MessageRecorder recorder;
    QTemporaryDir desktop;
    TMain wizard(builder(), desktop.path());
    QString chosen;
    // Captured by reference: assigning chosen later changes what the next folder request answers,
    // and its empty start value acts as a cancelled dialog.
    wizard.setFolderChooser([&] { return chosen; });
    auto* support = wizard.findChild<QComboBox*>(QStringLiteral("cbSupport"));
    auto* autorun = wizard.findChild<QCheckBox*>(QStringLiteral("cbAutoRun"));
    auto* done = wizard.findChild<QLabel*>(QStringLiteral("lbTerminer"));
    ASSERT_TRUE(support && autorun && done);

    // No support has been selected yet, so the click must end in a warning.
    wizard.btCreateClick();
    EXPECT_EQ(recorder.lastText(), QStringLiteral("Veuillez choisir un support dans la liste"));

    // In the order of MediumKind: the USB key and the CD tick the autorun box, the network drive
    // and the hard disk clear it.
    const bool expectedAutorun[] = {true, true, false, false};
    for (int kind = 0; kind < 4; ++kind) {
        support->setCurrentIndex(kind);
        EXPECT_EQ(autorun->isChecked(), expectedAutorun[kind]) << kind;
    }

    support->setCurrentIndex(TMain::NetworkDrive);
    wizard.btCreateClick();
    EXPECT_EQ(recorder.lastText(), QStringLiteral("Veuillez choisir un emplacement !"));

    chosen = target.path();
    wizard.btCreateClick();
    EXPECT_EQ(recorder.lastText(), QStringLiteral("Le support a été créer avec succès"));
    // Selecting the network drive cleared the box, and the build followed it.
    EXPECT_FALSE(QFile::exists(target.filePath(QStringLiteral("autorun.inf"))));
    EXPECT_FALSE(done->isHidden());

    support->setCurrentIndex(TMain::Cd);
    // Clicked twice so that the second build meets the folder left by the first and has to replace
    // its medium.
    wizard.btCreateClick();
    wizard.btCreateClick();
    const QString cdFolder = desktop.filePath(QStringLiteral("Client Setup"));
    EXPECT_TRUE(QFile::exists(cdFolder + QStringLiteral("/Serveur.ini")));
    EXPECT_TRUE(QFile::exists(cdFolder + QStringLiteral("/autorun.inf")));
    // The success message comes last, so the CD notice is the one before it. The 36 characters
    // compared end with the space after the closing quote.
    EXPECT_EQ(recorder.shown.at(recorder.shown.size() - 2).text.left(36),
              QStringLiteral("Un repertoire appelé \"Client Setup\" "));

    // The CD is still selected, so the notice appears again before the build fails on the missing
    // installer.
    QFile::remove(installers.filePath(QStringLiteral("Firebird.exe")));
    const int before = recorder.shown.size();
    wizard.btCreateClick();
    EXPECT_EQ(recorder.shown.last().kind, ui::MessageKind::Error);
    EXPECT_TRUE(recorder.lastText().startsWith(QStringLiteral("La création du support a échoué")));
    EXPECT_EQ(recorder.shown.size(), before + 2) << "the CD notice and the error, no success message";
}

// The copy keeps the window painted: a click meanwhile must not start a
// second build into the medium being written, nor leave the wizard.
TEST_F(DornelTest, NothingCanBeClickedWhileTheMediumIsBuilt)
{
    ui::MessageRecorder recorder;
    QTemporaryDir desktop;
    TMain wizard(builder(), desktop.path());
    wizard.show();
    // Moves to the medium page, so that the button to be clicked is on the page shown.
    wizard.next();
    int choices = 0;
    wizard.setFolderChooser([&] {
        // Counts the builds that got as far as asking for a folder; a second one started by the
        // click would raise it to 2.
        ++choices;
        return target.path();
    });
    auto* support = wizard.findChild<QComboBox*>(QStringLiteral("cbSupport"));
    auto* create = wizard.findChild<QPushButton*>(QStringLiteral("btCreate"));
    ASSERT_TRUE(support && create);
    support->setCurrentIndex(TMain::UsbKey);

    bool clickedDuringCopy = false;
    // A zero timer waits for the next event processing. Since btCreateClick is called directly
    // afterwards, that has to happen inside the build, and both clicks land in the middle of the
    // copy.
    QTimer::singleShot(0, &wizard, [&] {
        clickedDuringCopy = true;
        QTest::mouseClick(create, Qt::LeftButton);
        QTest::mouseClick(wizard.button(QWizard::CancelButton), Qt::LeftButton);
    });
    wizard.btCreateClick();
    // Without this check the test would pass even if the timer had not fired and nothing had been
    // clicked.
    ASSERT_TRUE(clickedDuringCopy) << "the copy let no event through";
    EXPECT_EQ(choices, 1) << "a second build started during the first";
    EXPECT_TRUE(wizard.isVisible()) << "the wizard was left during the copy";
    EXPECT_EQ(recorder.lastText(), QStringLiteral("Le support a été créer avec succès"));
    // The buttons must work again once the build is over, or the user could neither make another
    // medium nor cancel.
    EXPECT_TRUE(create->isEnabled());
    EXPECT_TRUE(wizard.button(QWizard::CancelButton)->isEnabled());
}

} // namespace

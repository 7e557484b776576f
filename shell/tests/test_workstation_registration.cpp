// The workstation's registration on temporary XDG folders with a fake
// xdg-mime: nothing without OPT_ENREG_REG "OUI", nothing without a "ruo:"
// handler, the nine file types and eight icons with one, and the machine's
// settings written only where they may be.

#include "shell/UWorkstationRegistration.h"

#include "platform/os/desktop_integration.h"
#include "platform/os/qt_settings_store.h"
#include "platform/ui/message_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using Root = TWorkstationRegistration::Root;

// Gives each test a temporary root with its own resources, user data, machine settings and program
// folder, so that nothing of the real desktop is written or asked. A test sets the parameter and
// the handler first, then calls a registration and looks at the files left behind.
class WorkstationRegistration : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The icons must exist before they can be copied. Their names come from the class under
        // test, so the list stays in step with it.
        ASSERT_TRUE(QDir().mkpath(resources() + QStringLiteral("System")));
        for (const QString& icon : TWorkstationRegistration::iconFiles()) {
            QFile file(resources() + QStringLiteral("System/") + icon);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("icon");
        }
        // Saved for each test even if it installs no fake program, because TearDown puts it back
        // without asking.
        mPreviousPath = qgetenv("PATH");
    }
    void TearDown() override { qputenv("PATH", mPreviousPath); }

    QString resources() const { return root.path() + QStringLiteral("/res/"); }
    QString data() const { return root.path() + QStringLiteral("/data"); }
    QString systemFile() const { return root.path() + QStringLiteral("/etc/Tamro.conf"); }

    // Writes a small shell script named xdg-mime that prints the given answer whatever it is
    // asked, and puts its folder first in PATH. An empty answer means that no handler is known.
    void ruoHandler(const QByteArray& answer)
    {
        QDir().mkpath(root.path() + QStringLiteral("/bin"));
        QFile file(root.path() + QStringLiteral("/bin/xdg-mime"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nprintf '%s' '" + answer + "'\n");
        // Closing writes the buffered text out, so the script is complete before anything runs it.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Built from the saved PATH and not the current one, so a second call would not add the
        // folder twice.
        qputenv("PATH", root.path().toLocal8Bit() + "/bin:" + mPreviousPath);
    }

    TWorkstationRegistration registration(const QString& systemPath = {})
    {
        // The folder of the machine settings is made here, so the default file can be written. A
        // test that wants a failure passes a path of its own.
        QDir().mkpath(root.path() + QStringLiteral("/etc"));
        TWorkstationRegistration::Environment environment;
        // Reads enregReg at the time of the call, so a test can change the parameter after the
        // object was built.
        environment.getParam = [this](const QString& id) {
            return id == QLatin1String("OPT_ENREG_REG") ? enregReg : QString();
        };
        // The store belongs to the fixture, so what one registration writes can be read by the
        // next one and by the test itself.
        environment.userStore = &userStore;
        environment.systemSettingsPath = systemPath.isEmpty() ? systemFile() : systemPath;
        environment.resourcesFolder = resources();
        environment.databasePath = QStringLiteral("localhost:/data/tamro.fdb");
        environment.dataFolder = data();
        return TWorkstationRegistration(environment);
    }

    // A missing package gives an empty string, so an empty result can be read as "nothing was
    // registered".
    QString package() const
    {
        QFile file(os::DesktopIntegration::mimePackagePath(data(), TWorkstationRegistration::MimePackageName));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // A folder that does not exist lists no files, so the count is 0 before the first
    // registration.
    int iconsInTheme() const { return QDir(os::DesktopIntegration::iconFolder(data())).entryList(QDir::Files).size(); }

    QTemporaryDir root;
    os::QtSettingsStore userStore{root.path() + QStringLiteral("/user.conf")};
    QString enregReg = QStringLiteral("OUI");
    ui::MessageRecorder recorder;
    QByteArray mPreviousPath;
};

TEST_F(WorkstationRegistration, NothingIsWrittenUnlessTheOrganisationAsks)
{
    ruoHandler("tamro-ruo.desktop");
    // Besides "NON" and an empty value, "oui " with its lower case and trailing blank shows that a
    // near match does not count as consent.
    for (const QString& value : {QStringLiteral("NON"), QStringLiteral(""), QStringLiteral("oui ")}) {
        enregReg = value;
        TWorkstationRegistration workstation = registration();
        EXPECT_FALSE(workstation.EcritRegistre(Root::CurrentUser, QStringLiteral("\\SOFTWARE\\Brelac\\Tamro"),
                                               QStringLiteral("Essai"), QStringLiteral("x")));
        workstation.AssocICO();
        workstation.EnregLocalRUO();
    }
    // A handler is installed here, so the missing types and icons are owed to the parameter and
    // not to its absence.
    EXPECT_TRUE(userStore.names().isEmpty());
    EXPECT_TRUE(package().isEmpty());
    EXPECT_EQ(iconsInTheme(), 0);
    EXPECT_FALSE(QFile::exists(systemFile()));

    // Read anew at each call: the same object writes once the parameter says so.
    enregReg = QStringLiteral("NON");
    TWorkstationRegistration workstation = registration();
    enregReg = QStringLiteral("OUI");
    // With an empty text the number 7 is stored, and it is read back as the text "7". Written as
    // "Liste" and read as "liste", the value also shows that names are found in any case.
    EXPECT_TRUE(workstation.EcritRegistre(Root::CurrentUser, QStringLiteral("\\SOFTWARE\\Brelac\\Tamro\\Mail"),
                                          QStringLiteral("Liste"), {}, 7));
    EXPECT_EQ(workstation.LitRegistreString(Root::CurrentUser, QStringLiteral("\\SOFTWARE\\Brelac\\Tamro\\Mail"),
                                            QStringLiteral("liste")),
              QStringLiteral("7"));
    // A value that was never written reads as an empty string.
    EXPECT_TRUE(workstation
                    .LitRegistreString(Root::CurrentUser, QStringLiteral("\\SOFTWARE\\Brelac\\Tamro\\Mail"),
                                       QStringLiteral("Autre"))
                    .isEmpty());
}

TEST_F(WorkstationRegistration, WithoutARuoHandlerNoTypeIsRegistered)
{
    // The parameter is "OUI" by default here, so the empty answer is the one reason left for
    // registering nothing, and it must pass without a message.
    ruoHandler("");
    registration().AssocICO();
    EXPECT_TRUE(package().isEmpty());
    EXPECT_EQ(iconsInTheme(), 0);
    EXPECT_TRUE(recorder.shown.isEmpty());
}

TEST_F(WorkstationRegistration, WithOneTheNineTypesAndEightIconsAreRegistered)
{
    ruoHandler("tamro-ruo.desktop");
    registration().AssocICO();
    const QString xml = package();
    // Each pattern must stand after the one before it. Starting from -1 also catches a missing
    // pattern, since indexOf then gives -1, which is not greater than any earlier position.
    int previous = -1;
    for (const char* glob : {"*.frf", "*.frp", "*.gdb", "*.fdb", "*.fr3", "*.fp3", "*.fr4", "*.fp4", "*.bpl"}) {
        const int at = xml.indexOf(QStringLiteral("pattern=\"%1\"").arg(QLatin1String(glob)));
        EXPECT_GT(at, previous) << glob;
        previous = at;
    }
    for (const char* comment : {"Modèle d'état FR2", "Fichier d'état FR2", "FireBird Database", "FireBird Database 2",
                                "Modèle d'état FR3", "Fichier d'état FR3", "Modèle d'état FR4", "Fichier d'état FP4"})
        EXPECT_TRUE(xml.contains(QStringLiteral("<comment>%1</comment>").arg(QString::fromUtf8(comment)))) << comment;
    // Nine types share eight icon files, because the icon IB60 serves two of them, as the next
    // line counts.
    EXPECT_EQ(xml.count(QStringLiteral("<mime-type ")), 9);
    EXPECT_EQ(xml.count(QStringLiteral("<icon name=\"IB60\"/>")), 2);
    EXPECT_EQ(iconsInTheme(), 8);
    // No default application for them.
    EXPECT_FALSE(xml.contains(QStringLiteral("tamro-ruo")));
    EXPECT_FALSE(QFile::exists(data() + QStringLiteral("/applications/mimeapps.list")));
}

TEST_F(WorkstationRegistration, TheMachineSettingsRecordTheInstallation)
{
    registration().EnregLocalRUO();
    // A second store on the same file reads what was really written to disk, not what the
    // registration holds in memory.
    os::QtSettingsStore machine(systemFile());
    EXPECT_EQ(machine.readString(QStringLiteral("AppliPath")), resources());
    EXPECT_EQ(machine.readString(QStringLiteral("Version")), QStringLiteral("4.2"));
    EXPECT_EQ(machine.readString(QStringLiteral("DatabasePath")), QStringLiteral("localhost:/data/tamro.fdb"));
    // This value must not appear: the registration records the installation without setting a
    // limit of its own.
    EXPECT_FALSE(machine.contains(QStringLiteral("MaxAllowedZone")));
}

TEST_F(WorkstationRegistration, AnUnwritableMachineFileSaysNothing)
{
    // A file where the folder should be: not writable, whoever runs the test.
    QFile blocker(root.path() + QStringLiteral("/blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = root.path() + QStringLiteral("/blocked/Tamro.conf");
    // The failed write is silent here, unlike the failed deletion in the next test, which shows a
    // message.
    registration(path).EnregLocalRUO();
    EXPECT_TRUE(recorder.shown.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(WorkstationRegistration, DeletionRemovesAValueOrAKeyAndReportsAFailure)
{
    TWorkstationRegistration workstation = registration();
    const QString key = QStringLiteral("\\SOFTWARE\\Brelac\\Tamro\\Mail");
    workstation.EcritRegistre(Root::CurrentUser, key, QStringLiteral("A"), QStringLiteral("1"));
    workstation.EcritRegistre(Root::CurrentUser, key, QStringLiteral("B"), QStringLiteral("2"));
    // With false only the named value goes and its neighbour "B" stays; further down, true with an
    // empty name removes the whole key.
    workstation.DeleteRegistre(Root::CurrentUser, key, QStringLiteral("A"), false);
    EXPECT_TRUE(workstation.LitRegistreString(Root::CurrentUser, key, QStringLiteral("A")).isEmpty());
    EXPECT_EQ(workstation.LitRegistreString(Root::CurrentUser, key, QStringLiteral("B")), QStringLiteral("2"));
    workstation.DeleteRegistre(Root::CurrentUser, key, {}, true);
    EXPECT_TRUE(workstation.LitRegistreString(Root::CurrentUser, key, QStringLiteral("B")).isEmpty());
    EXPECT_TRUE(recorder.shown.isEmpty());

    QFile blocker(root.path() + QStringLiteral("/blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // LocalMachine leads to the machine's file, here below a plain file where no folder can be, so
    // the deletion cannot be written and the error text is shown.
    registration(root.path() + QStringLiteral("/blocked/Tamro.conf"))
        .DeleteRegistre(Root::LocalMachine, QStringLiteral("\\SOFTWARE\\Brelac\\Tamro"), QStringLiteral("Version"),
                        false);
    EXPECT_EQ(recorder.lastText(), TWorkstationRegistration::WriteErrorText);
}

TEST_F(WorkstationRegistration, TheSystemDirectoryIsTheUserDataFolder)
{
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data().toLocal8Bit());
    TWorkstationRegistration::Environment environment;
    // Only this function is filled in; the folder checked below comes from XDG_DATA_HOME and not
    // from the dataFolder of the environment.
    environment.getParam = [](const QString&) { return QString(); };
    EXPECT_EQ(TWorkstationRegistration(environment).WIN_SystemDirectory(), data());
    qputenv("XDG_DATA_HOME", previous);
}

} // namespace

// The update check and the installer download: who looks, what is fetched and
// from where, the action's Tag machine, and that nothing downloaded is run but
// through the desktop's handler after the user agreed.

#include "shell/UMainRUO.h"
#include "shell/UMainRibbon.h"
#include "shell/UUpdateCheck.h"

#include "platform/net/http_client.h"
#include "platform/net/net_error.h"
#include "platform/ui/message_service.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <stdexcept>

namespace {

// The base address without a closing slash; the update check adds "/Tamro/Update/" and the file
// name itself. No test asks this host, because the download hook answers from memory.
const QString Site = QStringLiteral("https://updates.example.org/base");

// Plays the site, the rights, the parameters and the desktop for an update check and records what
// is asked of it. The hooks capture this object, so it has to outlive each check made from them
// and stay where it is.
struct FakeSite {
    QMap<QString, QByteArray> files; // path under the site's Tamro/Update/
    QStringList requests;
    QList<QUrl> opened;
    int closes = 0;
    bool admin = true;
    // The value of OPT_MAJ_AUTO. Empty stands for a parameter that is not set, which leaves the
    // check on; "non" switches it off.
    QString majAuto;
    bool throwOnDownload = false;

    TUpdateCheck::Hooks hooks()
    {
        TUpdateCheck::Hooks hooks;
        // Grants exactly one right, "ADMIN" at level 1. A check that asked for another function or
        // level would be refused even with admin set.
        hooks.allowAccess = [this](const QString& function, int level) {
            return admin && function == QLatin1String("ADMIN") && level == 1;
        };
        hooks.getParam = [this](const QString& id) {
            return id == QLatin1String("OPT_MAJ_AUTO") ? majAuto : QString();
        };
        hooks.download = [this](const QString& url, const QString& fileName) {
            // The request is noted before anything can fail, so refused and throwing downloads
            // count too, and an empty list proves that nothing was asked.
            requests << url;
            if (throwOnDownload)
                throw std::runtime_error("injected");
            const QString prefix = Site + QStringLiteral("/Tamro/Update/");
            // What follows the prefix is the key in files: ".../Tamro/Update/tamro-4.3.run" looks
            // up "tamro-4.3.run". An address elsewhere or an unknown file fails as a missing page
            // would.
            if (!url.startsWith(prefix) || !files.contains(url.mid(prefix.size())))
                return false;
            QFile file(fileName);
            // Opening a file does not create its folder, so the download succeeds only if the
            // update check has made the Update folder beforehand.
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.write(files.value(url.mid(prefix.size())));
            return true;
        };
        hooks.openWithDesktop = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        hooks.closeMainWindow = [this] { ++closes; };
        return hooks;
    }
};

class UpdateCheck : public ::testing::Test {
protected:
    // Ends with a slash because file names are appended to it directly.
    QString resources() const { return folder.path() + QStringLiteral("/"); }
    // Each call gives a new object that knows nothing of earlier checks. Tests that go on to the
    // action keep one in a variable, since the version file read by CheckForUpdate belongs to that
    // object.
    TUpdateCheck check(const QString& site = Site) { return TUpdateCheck(site, resources(), fake.hooks()); }
    void publish(const QByteArray& versionFile) { fake.files.insert(QStringLiteral("lastversion.txt"), versionFile); }

    QTemporaryDir folder;
    FakeSite fake;
    ui::MessageRecorder recorder;
};

TEST_F(UpdateCheck, OnlyAnAdministratorWithTheCheckOnLooks)
{
    publish("[Tamro]\nlastversion=421\n");
    // A newer version is published throughout, so a false result can come only from the missing
    // right or the parameter. In both cases the site must not even be asked.
    fake.admin = false;
    EXPECT_FALSE(check().CheckForUpdate());
    EXPECT_TRUE(fake.requests.isEmpty());

    fake.admin = true;
    fake.majAuto = QStringLiteral("non");
    EXPECT_FALSE(check().CheckForUpdate());
    EXPECT_TRUE(fake.requests.isEmpty());

    fake.majAuto.clear();
    TUpdateCheck looking = check();
    EXPECT_TRUE(looking.CheckForUpdate());
    EXPECT_EQ(fake.requests, QStringList{Site + QStringLiteral("/Tamro/Update/lastversion.txt")});
    EXPECT_TRUE(QFile::exists(resources() + QStringLiteral("Update/lastversion.txt")));
    ASSERT_TRUE(looking.IniFileNewVersion);
}

TEST_F(UpdateCheck, TheButtonShowsOnlyForANewerVersion)
{
    // Version 420 is not newer and 421 is the first that is. Without the key lastversion, or with
    // it in another section, there is no newer version, however high the number.
    const struct {
        QByteArray file;
        bool shown;
    } cases[] = {
        {"[Tamro]\nlastversion=420\n", false},
        {"[Tamro]\nlastversion=421\n", true},
        {"[Tamro]\nfileversion=setup.sh\n", false},
        {"[Autre]\nlastversion=999\n", false},
    };
    for (const auto& c : cases) {
        publish(c.file);
        EXPECT_EQ(check().CheckForUpdate(), c.shown) << c.file.constData();
    }
    // With the version file gone the hook returns false. The check then gives false as well and
    // shows no message box.
    fake.files.clear();
    EXPECT_FALSE(check().CheckForUpdate()); // a failed download says nothing
    EXPECT_TRUE(recorder.shown.isEmpty());
}

TEST_F(UpdateCheck, ASiteThatIsNotHttpsIsNeverAsked)
{
    // The published file would make the check succeed, so the refusal comes from the address. The
    // empty request list shows that it is refused before the download hook is called, and not by
    // the hook.
    publish("[Tamro]\nlastversion=421\n");
    for (const QString& site :
         {QStringLiteral("http://updates.example.org"), QStringLiteral("ftp://updates.example.org"),
          QStringLiteral("updates.example.org"), QString()})
        EXPECT_FALSE(check(site).CheckForUpdate()) << site.toStdString();
    EXPECT_TRUE(fake.requests.isEmpty());
}

TEST_F(UpdateCheck, TheTagGoesFromNothingToDownloadedToInstalled)
{
    publish("[Tamro]\nlastversion=421\nfileversion=tamro-4.3.run\n");
    fake.files.insert(QStringLiteral("tamro-4.3.run"), "installer");
    TUpdateCheck update = check();
    ASSERT_TRUE(update.CheckForUpdate());
    QAction action(QStringLiteral("Mise à jour disponible !"));
    // The Tag lives in the action's data: 0 while nothing is downloaded, 2 once the installer is
    // there, 1 after a failed download. It decides what the next click does.
    action.setData(0);

    recorder.answers = {ui::MessageAnswer::Yes};
    update.acGetNewVersionExecute(&action);
    EXPECT_EQ(recorder.lastText(), TUpdateCheck::DownloadQuestion);
    EXPECT_EQ(fake.requests.last(), Site + QStringLiteral("/Tamro/Update/tamro-4.3.run"));
    EXPECT_TRUE(QFile::exists(resources() + QStringLiteral("Update/tamro-4.3.run")));
    // The first click has only fetched the file. The new caption tells the user that the next one
    // installs.
    EXPECT_EQ(action.data().toInt(), 2);
    EXPECT_EQ(action.text(), TUpdateCheck::InstallCaption);

    // A refusal leaves the Tag at 2 and the file in place, so the next click asks the same
    // question again without a new download.
    recorder.answers = {ui::MessageAnswer::No};
    update.acGetNewVersionExecute(&action);
    EXPECT_EQ(recorder.lastText(), TUpdateCheck::InstallQuestion);
    EXPECT_TRUE(fake.opened.isEmpty());
    EXPECT_EQ(fake.closes, 0);
    EXPECT_EQ(action.data().toInt(), 2);

    // After the yes the local file goes to the desktop as a file address and the main window is
    // asked to close, once each.
    recorder.answers = {ui::MessageAnswer::Yes};
    update.acGetNewVersionExecute(&action);
    ASSERT_EQ(fake.opened.size(), 1);
    EXPECT_EQ(fake.opened.first(), QUrl::fromLocalFile(resources() + QStringLiteral("Update/tamro-4.3.run")));
    EXPECT_EQ(fake.closes, 1);
}

TEST_F(UpdateCheck, AFailedDownloadKeepsOneAndIgnoresFurtherClicks)
{
    // The version file names an installer that is not on the fake site, so the hook returns false
    // when it is asked for it.
    publish("[Tamro]\nlastversion=421\nfileversion=tamro-4.3.run\n");
    TUpdateCheck update = check();
    ASSERT_TRUE(update.CheckForUpdate());
    QAction action;
    action.setData(0);
    // Two answers wait although one is enough: if the second click did ask, it would get its yes,
    // and the counts compared below would change.
    recorder.answers = {ui::MessageAnswer::Yes, ui::MessageAnswer::Yes};
    update.acGetNewVersionExecute(&action);
    EXPECT_EQ(action.data().toInt(), 1);
    EXPECT_EQ(action.text(), TUpdateCheck::FailedCaption);
    const int requests = fake.requests.size();
    const int boxes = recorder.shown.size();
    update.acGetNewVersionExecute(&action);
    EXPECT_EQ(fake.requests.size(), requests);
    EXPECT_EQ(recorder.shown.size(), boxes);
    EXPECT_EQ(action.text(), TUpdateCheck::FailedCaption);
}

TEST_F(UpdateCheck, AnExceptionGoesBackToNothingDownloaded)
{
    publish("[Tamro]\nlastversion=421\nfileversion=tamro-4.3.run\n");
    TUpdateCheck update = check();
    ASSERT_TRUE(update.CheckForUpdate());
    // Set after CheckForUpdate, because the version file comes through the same hook and the
    // exception is meant for the installer alone.
    fake.throwOnDownload = true;
    QAction action;
    action.setData(0);
    recorder.answers = {ui::MessageAnswer::Yes};
    update.acGetNewVersionExecute(&action);
    // Unlike a download that returns false and leaves 1, an exception puts the Tag back to 0, the
    // state from which a click asks for the download.
    EXPECT_EQ(action.data().toInt(), 0);
    EXPECT_EQ(action.text(), TUpdateCheck::ErrorCaption);
}

TEST_F(UpdateCheck, OnlyABareInstallerNameIsDownloaded)
{
    // No name at all, parent folders with either slash, a subfolder, an absolute path and ".."
    // alone: none of them is a plain file name, so none may become part of an address or a local
    // path.
    for (const QByteArray& name : {QByteArray(""), QByteArray("../x.sh"), QByteArray("sub/x.sh"),
                                   QByteArray("..\\x.sh"), QByteArray("/tmp/x.sh"), QByteArray("..")}) {
        publish("[Tamro]\nlastversion=421\nfileversion=" + name + "\n");
        TUpdateCheck update = check();
        ASSERT_TRUE(update.CheckForUpdate());
        // CheckForUpdate has just fetched lastversion.txt; without clearing, that request would
        // hide whether the installer was asked for.
        fake.requests.clear();
        QAction action(QStringLiteral("Mise à jour disponible !"));
        action.setData(0);
        recorder.answers = {ui::MessageAnswer::Yes};
        update.acGetNewVersionExecute(&action);
        EXPECT_TRUE(fake.requests.isEmpty()) << name.constData();
        // A refused name is not a failed download: the Tag stays at 0 and the caption is left as
        // it was.
        EXPECT_EQ(action.data().toInt(), 0) << name.constData();
        EXPECT_EQ(action.text(), QStringLiteral("Mise à jour disponible !"));
    }
}

TEST(UpdateCheckInMainWindow, TheCheckShowsTheButtonAndTheActionRunsIt)
{
    ui::MessageRecorder recorder;
    QTemporaryDir folder;
    FakeSite fake;
    fake.files.insert(QStringLiteral("lastversion.txt"), "[Tamro]\nlastversion=421\nfileversion=tamro.run\n");
    fake.files.insert(QStringLiteral("tamro.run"), "installer");
    TFMainRUO window;
    window.setUpdateCheck(std::make_unique<TUpdateCheck>(Site, folder.path() + QStringLiteral("/"), fake.hooks()));
    QToolButton* button = window.ribbonParts().button(QStringLiteral("btNewVersion"));
    ASSERT_TRUE(button);
    window.CheckForUpdate();
    // The window is never shown here, so isVisible() would be false in any case; isHidden() tells
    // whether the button itself is switched off.
    EXPECT_FALSE(button->isHidden());
    recorder.answers = {ui::MessageAnswer::Yes};
    // Goes through the window's own action, which shows that it is connected to the installed
    // check and starts in the state that downloads.
    window.actionByName(QStringLiteral("acGetNewVersion"))->trigger();
    EXPECT_EQ(window.actionByName(QStringLiteral("acGetNewVersion"))->text(), TUpdateCheck::InstallCaption);
}

} // namespace

namespace {

// An https server on loopback whose certificate nobody trusts: the update
// check's download must refuse it rather than read the version file.
TEST(UpdateCheckOverHttps, AnUntrustedCertificateIsRefused)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (python.isEmpty() || openssl.isEmpty())
        GTEST_SKIP() << "python3 or openssl missing";
    QTemporaryDir folder;
    const QString key = folder.filePath(QStringLiteral("key.pem"));
    const QString certificate = folder.filePath(QStringLiteral("cert.pem"));
    QProcess makeCertificate;
    // Makes a self-signed certificate for the loopback address, valid for one day, with a key that
    // needs no password so that the server can start unattended.
    makeCertificate.start(openssl,
                          {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                           QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                           QStringLiteral("-out"), certificate, QStringLiteral("-days"), QStringLiteral("1"),
                           QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")});
    ASSERT_TRUE(makeCertificate.waitForFinished(60000));
    ASSERT_EQ(makeCertificate.exitCode(), 0);
    // The folders repeat the path that the update check appends to the site, so the request would
    // find its file if the connection were accepted.
    const QString site = folder.filePath(QStringLiteral("site/Tamro/Update"));
    ASSERT_TRUE(QDir().mkpath(site));
    QFile version(site + QStringLiteral("/lastversion.txt"));
    ASSERT_TRUE(version.open(QIODevice::WriteOnly));
    version.write("[Tamro]\nlastversion=421\n");
    version.close();

    QProcess server;
    // The Python handler serves its working directory, which makes this folder the root of the
    // site.
    server.setWorkingDirectory(folder.filePath(QStringLiteral("site")));
    server.start(python,
                 {QStringLiteral("-c"),
                  QStringLiteral("import http.server, ssl, sys\n"
                                 "s = http.server.HTTPServer(('127.0.0.1', 0), "
                                 "http.server.SimpleHTTPRequestHandler)\n"
                                 "c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
                                 "c.load_cert_chain(sys.argv[1], sys.argv[2])\n"
                                 "s.socket = c.wrap_socket(s.socket, server_side=True)\n"
                                 "print(s.server_address[1], flush=True)\n"
                                 "s.serve_forever()\n"),
                  certificate, key});
    // Port 0 lets the system choose a free port. The script prints it after binding and flushes at
    // once, so the first line means that the server can be reached and where.
    ASSERT_TRUE(server.waitForReadyRead(30000));
    const int port = server.readLine().trimmed().toInt();
    ASSERT_GT(port, 0);

    FakeSite fake;
    TUpdateCheck::Hooks hooks = fake.hooks();
    QStringList failures;
    // Puts the real client in place of the fake one. Its NetError becomes the false that the hook
    // has to return, and the message is kept to tell the reason.
    hooks.download = [&](const QString& url, const QString& fileName) {
        try {
            net::HttpClient().downloadToFile(url, fileName);
            return true;
        } catch (const net::NetError& error) {
            failures << error.message();
            return false;
        }
    };
    TUpdateCheck update(QStringLiteral("https://127.0.0.1:%1").arg(port), folder.path() + QStringLiteral("/res/"),
                        std::move(hooks));
    EXPECT_FALSE(update.CheckForUpdate());
    // Exactly one failure: the check neither tries again nor goes another way after the refusal.
    ASSERT_EQ(failures.size(), 1);
    // The text must speak of the certificate, since a server that could not be reached would also
    // make the download fail.
    EXPECT_TRUE(failures.first().contains(QStringLiteral("certificate"), Qt::CaseInsensitive))
        << failures.first().toStdString();
    EXPECT_FALSE(update.IniFileNewVersion);
    // The server loops for ever, so it is killed; waiting for its end keeps it from outliving the
    // test and its folder.
    server.kill();
    server.waitForFinished();
}

} // namespace

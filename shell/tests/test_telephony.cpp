// The telephony lines and the single instance: which arguments are lines, the
// script FS_TEL_ENTRANT run with a line, the phone-number search on a real
// database, the hand-over between two real processes and the refusal of a
// peer of another user.

#include "shell/UAppInstance.h"
#include "shell/UFormFactoryRuoServices.h"
#include "shell/UMainRUO.h"
#include "shell/UTelephony.h"

#include "core/framework/UMainData.h"
#include "shell/tests/shell_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <future>
#include <thread>
#include <unistd.h>

namespace {

// The prefix has to stand at the very start: "ruo" and "ruo0612" lack the colon, " ruo:0612" and
// "-ruo:0612" have a character before it. "rUo:" counts as a line although no number follows.
TEST(TelephonyLines, OnlyTheFourCharactersRuoColonInAnyCaseMakeALine)
{
    const QList<std::pair<QString, bool>> cases = {
        {"ruo:0612345678", true}, {"Ruo:0612345678", true}, {"RUO:appel:0612", true},
        {"rUo:", true},           {"ruo0612", false},       {"ruo", false},
        {" ruo:0612", false},     {"-ruo:0612", false},     {"", false},
    };
    for (const auto& [argument, line] : cases)
        EXPECT_EQ(TTelephony::isTelephonyLine(argument), line) << argument.toStdString();
    // The filter keeps the order and the spelling of what it lets through: of five arguments
    // "ruo:1" and "RUO:3" remain as typed, and "ruo2" goes for want of a colon.
    EXPECT_EQ(TTelephony::telephonyLines({"Tamro_Core", "/opt/tamro/", "ruo:1", "ruo2", "RUO:3"}),
              QStringList({"ruo:1", "RUO:3"}));
}

// A server name of the test's own, so that parallel runs never meet.
QString uniqueServerName()
{
    return TAppInstance::serverName(0) + u'-' + QUuid::createUuid().toString(QUuid::Id128);
}

// The hand-over from another thread while this one serves the socket.
bool handOverFromAnotherThread(const QString& name, const QStringList& arguments)
{
    // The lambda captures by reference, which holds because the function does not return before
    // the future has its result.
    std::future<bool> result = std::async(std::launch::async, [&] { return TAppInstance::handOver(name, arguments); });
    // Waiting in slices of 5 ms leaves room for events between two looks. A plain get() would
    // block the thread whose event loop has to answer the peer.
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    // A last round delivers what was queued while the other thread was ending, so that callers can
    // check the received lines at once.
    QCoreApplication::processEvents();
    return result.get();
}

TEST(AppInstance, APeerOfAnotherUserIsRefusedAndOneOfThisUserAnswered)
{
    // The rule by itself: an unknown credential is refused, and the two known ones differ in
    // nothing but the uid, so the uid alone decides between them.
    EXPECT_FALSE(TAppInstance::acceptsPeer(std::nullopt));
    EXPECT_TRUE(TAppInstance::acceptsPeer(TAppInstance::PeerCredential{1, uint(::getuid()), 0}));
    EXPECT_FALSE(TAppInstance::acceptsPeer(TAppInstance::PeerCredential{1, uint(::getuid()) + 1, 0}));

    TAppInstance instance(uniqueServerName());
    QList<QStringList> received;
    QObject::connect(&instance, &TAppInstance::CmdLineReceived, [&](const QStringList& line) { received << line; });
    instance.setActive(true);
    ASSERT_TRUE(instance.active());
    // The replacement reads the real credential of the socket and shifts the uid, 1000 becoming
    // 1001 for example, so the rest of the exchange runs over a real connection. An empty
    // credential is passed on as it is.
    instance.setCredentialReader([](qintptr socket) {
        std::optional<TAppInstance::PeerCredential> credential = TAppInstance::readPeerCredential(socket);
        if (credential)
            credential->uid += 1; // as if another user had connected
        return credential;
    });
    // The refusal has to show at both ends: the caller gets false, and the instance emits no line.
    EXPECT_FALSE(handOverFromAnotherThread(instance.name(), {"prog", "ruo:0612"}));
    EXPECT_TRUE(received.isEmpty());

    // The same instance answers once the real reader is back, which proves that the uid caused the
    // refusal and not the socket or the name.
    instance.setCredentialReader(&TAppInstance::readPeerCredential);
    EXPECT_TRUE(handOverFromAnotherThread(instance.name(), {"prog", "ruo:0612"}));
    EXPECT_EQ(received, QList<QStringList>({{"prog", "ruo:0612"}}));

    // An inactive instance leaves the caller with false, and the count stays at the one line
    // received before.
    instance.setActive(false);
    EXPECT_FALSE(handOverFromAnotherThread(instance.name(), {"prog", "ruo:0613"}));
    EXPECT_EQ(received.size(), 1);
}

// A second start as the main program makes it: hands over or goes on.
TEST(AppInstanceChild, SecondStart)
{
    // The variable carries the server name and also tells the two uses of this test apart: without
    // it, as in an ordinary run of all tests, the test skips itself; runSecondStart sets it for
    // the child.
    const QString name = qEnvironmentVariable("TAMRO_APP_INSTANCE_CHILD");
    if (name.isEmpty())
        GTEST_SKIP() << "run by the telephony tests in a process of their own";
    // The exit code is the answer to the parent. Leaving through std::exit keeps the test
    // framework from returning a code of its own, and 3 differs from the 1 it gives for a failed
    // test.
    if (!TAppInstance::handOver(name, {"Tamro_Core", "/opt/tamro/", "Ruo:0612345678"}))
        std::exit(3); // would start as usual
    std::exit(0);
}

// Waits for a child that needs this very process to answer it, and returns its exit code.
int waitWhileServing(QProcess& child)
{
    QElapsedTimer waited;
    waited.start();
    // Each turn waits at most 10 ms and then serves the socket. One long wait would leave the
    // child's connection unanswered, since the instance depends on this thread's events.
    while (!child.waitForFinished(10) && waited.elapsed() < 60000)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // A crash gives -1, which cannot be mistaken for the codes 0 and 3 of the second start.
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

// Starts this test program once more, with a filter that leaves only the SecondStart test, so that
// the hand-over crosses a real process boundary. The instance called name must live in the calling
// thread, as the wait serves it from there.
int runSecondStart(const QString& name)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TAMRO_APP_INSTANCE_CHILD"), name);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=AppInstanceChild.*")});
    return waitWhileServing(child);
}

class TelephonyTest : public ::testing::Test {
protected:
    TelephonyTest()
    {
        mainData = std::make_unique<TMainData>(env.functions.get());
        // The search runs over the test's own contacts only: what names the demonstration's goes first.
        for (const char* table :
             {"GEN_SUIVI_INDIV", "LIA_INDIV_SOC", "LIA_INDIV_GROUP", "GEN_CONS_INDIV_FAV", "GEN_INDIV"})
            env.execute(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        // As the main window installs it: scripts reach the search as RUO.OpenIncommingCall.
        TFormFactoryRuoServices::instance().setIncomingCallHandler(
            [this](const QString& number) { return telephony.OpenIncommingCall(number); });
    }
    // The form factory is shared by the whole process and its handler captures this fixture. Left
    // in place, it would point to a destroyed object in the next test.
    ~TelephonyTest() override { TFormFactoryRuoServices::instance().setIncomingCallHandler({}); }
    // Stores one contact whose names derive from its number, so that the expected card can be
    // written down: person(4, 0, ..., 1) gives "4/1 NOM4 Prénom4". A nullptr telephone is stored
    // as NULL, not as an empty string.
    void person(int number, int sequence, const char* office, const char* mobile, int kind = 0)
    {
        env.execute("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, NUM_TEL_INDIV, NUM_PORT_INDIV, EST_SOC_INDIV, "
                    "NOM_INDIV, PNOM_INDIV) values (?, ?, ?, ?, ?, ?, ?)",
                    {number, sequence, office ? QVariant(QString::fromUtf8(office)) : QVariant(),
                     mobile ? QVariant(QString::fromUtf8(mobile)) : QVariant(), kind,
                     QStringLiteral("NOM%1").arg(number), QStringLiteral("Prénom%1").arg(number)});
    }
    // Changes the text of a row that must already be there: an update that matches no row would
    // leave the tests without their script.
    void setScript(const QString& text)
    {
        env.execute("update REF_SCRIPT set SCRIPT_SCR = ? where NOM_SCR = 'FS_TEL_ENTRANT'", {text});
    }

    // The order of these members matters. The environment is built first and destroyed last,
    // because mainData takes its functions and the lambdas of telephony read env and cards.
    shelltest::ShellEnvironment env;
    std::unique_ptr<TMainData> mainData;
    QStringList cards;
    // The first function is asked for the database when it is needed and hands out the
    // environment's current one. The second takes the place of opening a card and notes it as
    // "number/kind caption".
    TTelephony telephony{[this] { return env.functions->DBBrelac; },
                         [this](int number, int kind, const QString& caption) {
                             cards << QStringLiteral("%1/%2 %3").arg(number).arg(kind).arg(caption);
                         }};
};

TEST_F(TelephonyTest, TheNumberMatchesAsStoredWithoutDotsOrWithoutBlanks)
{
    person(1, 0, "06.12.34.56.78", nullptr);
    person(2, 0, "06 12 34 56 78", nullptr);
    person(3, 0, "06-12-34-56-78", nullptr);
    person(4, 0, nullptr, "0612345678", 1);
    person(5, 0, "06. 12.34 56.78", nullptr); // both separators: only as written
    person(6, 0, "0102030405", "06 12 34 56 78");
    // Four contacts match: 1 without its dots, 2 without its blanks, 4 by its mobile as stored,
    // and 6 by its mobile although its office number is another. Hyphens are not removed, so 3
    // stays out. For 5, removing the dots leaves "06 1234 5678" and removing the blanks
    // "06.12.3456.78", neither of them the number.
    EXPECT_TRUE(telephony.OpenIncommingCall("0612345678"));
    EXPECT_EQ(cards.size(), 4);
    // The order in which the search finds the contacts is not under test, so the cards are sorted
    // before the comparison.
    cards.sort();
    EXPECT_EQ(cards, QStringList({"1/0 NOM1 Prénom1", "2/0 NOM2 Prénom2", "4/1 NOM4 Prénom4", "6/0 NOM6 Prénom6"}));
    cards.clear();
    EXPECT_TRUE(telephony.OpenIncommingCall("06. 12.34 56.78"));
    EXPECT_EQ(cards, QStringList({"5/0 NOM5 Prénom5"}));
    cards.clear();
    EXPECT_FALSE(telephony.OpenIncommingCall("0699999999"));
    EXPECT_TRUE(cards.isEmpty());
}

TEST_F(TelephonyTest, HistoryCopiesSharingTheNumberGiveOnlyTheLiveCard)
{
    // Three rows share the number 7 and all match the telephone, the last one without its blanks.
    // Only the row with SEQ_INDIV 0 may open a card.
    person(7, 0, "0298000000", nullptr);
    person(7, 1, "0298000000", nullptr);
    person(7, 2, "02 98 00 00 00", nullptr);
    EXPECT_TRUE(telephony.OpenIncommingCall("0298000000"));
    EXPECT_EQ(cards, QStringList({"7/0 NOM7 Prénom7"}));
}

TEST_F(TelephonyTest, TheLineReachesTheScriptAndItsSearch)
{
    person(8, 0, "02.98.11.22.33", nullptr);
    person(9, 0, nullptr, "02 98 11 22 33", 1);
    // The script sees the line whole in TelIpParamLine and the part after the colon as element 1
    // of TelIpParams. The second message appears only if the search returned true to the script,
    // so it proves the way back as well.
    setScript("begin ShowMessage(RUO.TelIpParamLine); "
              "if RUO.OpenIncommingCall(RUO.TelIpParams[1]) then ShowMessage('trouvé'); end.");
    // The second argument has no colon and is dropped; if it ran the script too, there would be
    // more than the two messages expected below.
    telephony.AppInstanceCmdLineReceived({"Tamro_Core", "ruo0298112233", "Ruo:0298112233"});
    QStringList shown;
    for (const auto& message : env.recorder.shown)
        shown << message.text;
    EXPECT_EQ(shown, QStringList({"Ruo:0298112233", "trouvé"}));
    // Contact 8 is found by its office number with dots and contact 9 by its mobile with blanks,
    // in the same search.
    EXPECT_EQ(cards.size(), 2);
}

TEST_F(TelephonyTest, TheScriptIsFoundByItsExactNameOnly)
{
    // Only the case of the name changes, so a search that ignored case would still find the script
    // and no error would be shown.
    env.execute("update REF_SCRIPT set NOM_SCR = 'fs_tel_entrant' where NOM_SCR = 'FS_TEL_ENTRANT'");
    telephony.RuoProtocol("ruo:0298112233");
    ASSERT_EQ(env.recorder.shown.size(), 1);
    EXPECT_EQ(env.recorder.shown.first().kind, ui::MessageKind::Error);
    EXPECT_EQ(env.recorder.lastText(), TTelephony::ScriptNotFoundText);
}

TEST_F(TelephonyTest, AScriptThatDoesNotCompileShowsTheEnginesText)
{
    // The closing parenthesis is missing on purpose. The wording belongs to the script engine, so
    // the test asks only for one plain message with some text.
    setScript("begin ShowMessage('x' end.");
    telephony.RuoProtocol("ruo:1");
    ASSERT_EQ(env.recorder.shown.size(), 1);
    EXPECT_EQ(env.recorder.shown.first().kind, ui::MessageKind::Plain);
    EXPECT_FALSE(env.recorder.lastText().isEmpty());
}

TEST_F(TelephonyTest, ASecondStartHandsItsLineToTheActiveInstanceAndEnds)
{
    setScript("begin ShowMessage(RUO.TelIpParamLine); end.");
    TAppInstance instance(uniqueServerName());
    QObject::connect(&instance, &TAppInstance::CmdLineReceived,
                     [this](const QStringList& line) { telephony.AppInstanceCmdLineReceived(line); });
    instance.setActive(true);
    // The child is answered from inside this call. Its first two arguments are no lines, so the
    // script runs for "Ruo:0612345678" alone.
    EXPECT_EQ(runSecondStart(instance.name()), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(env.recorder.lastText(), QStringLiteral("Ruo:0612345678"));

    // Telephony off: the second start goes on as usual and nothing is handed over.
    env.recorder.shown.clear();
    instance.setActive(false);
    EXPECT_EQ(runSecondStart(instance.name()), 3);
    EXPECT_TRUE(env.recorder.shown.isEmpty());
}

TEST_F(TelephonyTest, TheProgramStartedAgainHandsItsLineOverAndEndsWithZero)
{
    const QString binary = qEnvironmentVariable("TAMRO_BINARY_DIR");
    if (binary.isEmpty())
        GTEST_SKIP() << "run through ctest (TAMRO_BINARY_DIR)";
    setScript("begin ShowMessage(RUO.TelIpParamLine); end.");
    // A runtime folder and settings of the test's own: the program finds this instance and no other.
    QTemporaryDir runtime;
    QTemporaryDir config;
    // The name must be the one the program works out from XDG_RUNTIME_DIR, for uid 1000
    // "tamro-1000-0" in that folder. With any other name the program would not meet this instance.
    TAppInstance instance(QDir(runtime.path()).filePath(QStringLiteral("tamro-%1-0").arg(uint(::getuid()))));
    QObject::connect(&instance, &TAppInstance::CmdLineReceived,
                     [this](const QStringList& line) { telephony.AppInstanceCmdLineReceived(line); });
    instance.setActive(true);
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    second.setProcessEnvironment(environment);
    second.start(binary + QStringLiteral("/shell/Tamro_Core"), {QStringLiteral("Ruo:0612345678")});
    EXPECT_EQ(waitWhileServing(second), 0) << second.readAllStandardError().toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(env.recorder.lastText(), QStringLiteral("Ruo:0612345678"));
}

TEST_F(TelephonyTest, TheStartUpSwitchesTheInstanceByTheParameterAndRunsItsOwnLines)
{
    setScript("begin ShowMessage(RUO.TelIpParamLine); end.");
    // Firebird's "update or insert" changes the row if the parameter exists and adds it if not, so
    // the helper can be called again with another value.
    auto telephonyOn = [this](const char* value) {
        env.execute("update or insert into APP_PARAM (ID_PARAM, VALUE_PARAM) values ('TEL_IP_ACTIF', ?) "
                    "matching (ID_PARAM)",
                    {QString::fromLatin1(value)});
    };
    // A runtime folder of the test's own: no program started meanwhile finds this instance.
    QTemporaryDir runtime;
    // The environment belongs to the whole process, so the old value is kept and put back at the
    // end for the tests that follow.
    const QByteArray previousRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    TFMainRUO window;
    // The window gets a terminator that does nothing, so that it cannot end the test process
    // through it.
    window.setTerminator([](int) {});
    window.setArguments({"Tamro_Core", "/opt/tamro/", "ruo:1", "ruo2", "RUO:3"});
    // With "NON" the instance object is created but stays inactive, and the window's own lines are
    // not run either.
    telephonyOn("NON");
    window.StartTelephony();
    ASSERT_TRUE(window.AppInstance);
    EXPECT_FALSE(window.AppInstance->active());
    EXPECT_TRUE(env.recorder.shown.isEmpty());

    // The parameter is read again at each StartTelephony, so the second call on the same window
    // switches the instance on and runs "ruo:1" and "RUO:3" in their order.
    telephonyOn("OUI");
    window.StartTelephony();
    EXPECT_TRUE(window.AppInstance->active());
    QStringList shown;
    for (const auto& message : env.recorder.shown)
        shown << message.text;
    EXPECT_EQ(shown, QStringList({"ruo:1", "RUO:3"}));
    EXPECT_TRUE(window.AppInstance->name().startsWith(runtime.path()));
    window.AppInstance->setActive(false);
    if (previousRuntime.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", previousRuntime);
}

} // namespace

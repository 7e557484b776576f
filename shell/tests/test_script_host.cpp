// The script host: what every script of the application finds (the object
// RUO and the farm record class), how the object's methods reach the windows,
// and the engine state between two runs.

#include "shell/UScriptHost.h"

#include "core/framework/UClassNotFound.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UClassRuo.h"
#include "core/framework/UFsScript.h"
#include "core/framework/URuoServices.h"
#include "shell/UMainBlock.h"

#include "platform/script/engine.h"
#include "platform/script/unit.h"
#include "platform/ui/message_service.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <functional>
#include <QStringList>
#include <QTimer>

namespace {

// Records what the script object asks for; the windows are never opened.
class RecordingRuoServices : public TRuoServices {
public:
    // Each recorder method appends one line of text to calls in the order the script makes them,
    // so a test compares a whole run with one QStringList. Both the values and their sequence are
    // checked.
    TFMainMDI* CreateLstData(const QString& mClassName, const QString& mName, const QString& mCaption, int mImgIndex,
                             bool mApplyStyle, bool DoRefreshData, bool AllowMultipleForm) override
    {
        // The flags go through QString::arg as integers, so true is written 1 and false 0: the
        // defaults of a four-argument call read "15 1 1 0".
        calls << QStringLiteral("CreateLstData %1 %2 %3 %4 %5 %6 %7")
                     .arg(mClassName, mName, mCaption)
                     .arg(mImgIndex)
                     .arg(mApplyStyle)
                     .arg(DoRefreshData)
                     .arg(AllowMultipleForm);
        // No window exists here, so the answer is a null pointer; the host has to turn it into
        // something a script variable can hold.
        return nullptr;
    }
    TFMainMDI* CreateDetData(const QString& mClassName, int mNum, const QString& mKeyField, TFMainLstData* mParentForm,
                             const QString& mName, const QString& mCaption, int mImgIndex, bool DoSetData,
                             bool mApplyStyle, int mKeyValue2, const QString& mKeyField2) override
    {
        // The parent is reduced to "some" or "none" because an address would differ from run to
        // run. The last two values have their own template, whose numbering starts again at %1,
        // and the quotes make an empty key field visible as ''.
        calls << QStringLiteral("CreateDetData %1 %2 %3 parent=%4 %5 %6 %7 %8 %9")
                     .arg(mClassName)
                     .arg(mNum)
                     .arg(mKeyField)
                     .arg(mParentForm ? "some" : "none")
                     .arg(mName, mCaption)
                     .arg(mImgIndex)
                     .arg(DoSetData)
                     .arg(mApplyStyle)
                + QStringLiteral(" %1 '%2'").arg(mKeyValue2).arg(mKeyField2);
        return nullptr;
    }
    int CreateModal(const QString& mClassName) override
    {
        // The class is checked before anything is recorded, so a refused class leaves no trace in
        // calls. The test of the stopped script relies on this order.
        if (!knownClasses.contains(mClassName))
            throw EClassNotFound(mClassName);
        calls << QStringLiteral("CreateModal ") + mClassName;
        // The hook runs after the call is recorded and before the answer is given, as for a modal
        // window that is still open. Whatever it triggers is therefore listed after the
        // CreateModal line.
        if (onModal)
            onModal();
        return 1;
    }
    bool OpenIncommingCall(const QString& mNumTel) override
    {
        calls << QStringLiteral("OpenIncommingCall ") + mNumTel;
        // The number must match an entry of knownNumbers exactly; the script gets False for any
        // other, though the call is recorded in both cases.
        return knownNumbers.contains(mNumTel);
    }
    bool OpenNavigator(const QString& mUrl) override
    {
        calls << QStringLiteral("OpenNavigator ") + mUrl;
        return true;
    }

    std::function<void()> onModal; // what the modal window does while it is open
    QStringList calls;
    QStringList knownClasses = {QStringLiteral("TFAM007B")};
    QStringList knownNumbers = {QStringLiteral("0102030405")};
};

// The host and the engine are shared by the whole process, while each test gets a new fixture and
// so an empty recorder. Tests can count calls from zero but must not assume a fresh engine before
// Load_FS_Class.
class ScriptHostTest : public ::testing::Test {
protected:
    void SetUp() override { TScriptHost::instance().setServices(&services); }
    // The recorder is destroyed with the fixture but the host lives on, so its pointer is cleared
    // here rather than left dangling for the next test.
    void TearDown() override { TScriptHost::instance().setServices(nullptr); }

    // Prepares the shared engine as the application does and runs the script,
    // which must compile.
    void run(const QString& source)
    {
        // The preparation must come before the compile, since the source names RUO and the
        // compiler refuses unknown identifiers.
        TScriptHost::instance().Load_FS_Class();
        script::Engine& engine = SharedScriptEngine();
        engine.setText(source);
        // A failed ASSERT leaves only this helper: the script is not executed, but the calling
        // test carries on with its own expectations.
        ASSERT_TRUE(engine.compile()) << engine.errorPosition().toStdString() << " "
                                      << engine.errorMessage().toStdString();
        engine.execute();
    }
    // Reads a global variable of the script last run. It has to be called before the engine is
    // prepared again, because a new preparation drops the variables.
    script::Value variable(const char* name) { return SharedScriptEngine().variable(QString::fromUtf8(name)); }

    RecordingRuoServices services;
};

TEST_F(ScriptHostTest, CreateLstDataWithFourArgumentsTakesTheDefaultsAndGivesZero)
{
    run(QStringLiteral("var r: Variant;\n"
                       "begin\n"
                       "  r := RUO.CreateLstData('TFAM009A', 'FAM009A', 'AM009-A:Individus', 15);\n"
                       "end."));
    // Style applied, data refreshed, never a second window of the class.
    EXPECT_EQ(services.calls, QStringList({"CreateLstData TFAM009A FAM009A AM009-A:Individus 15 1 1 0"}));
    // The null window pointer of the recorder reaches the script as the integer 0.
    EXPECT_EQ(variable("r").toInteger(), 0);
}

TEST_F(ScriptHostTest, CreateDetDataIgnoresTheParentFormAndFillsTheDefaults)
{
    // The first call stops at the image index, so the last four values must be filled in. The
    // second gives all of them and passes RUO, a real object, as the parent.
    run(QStringLiteral("begin\n"
                       "  RUO.CreateDetData('TFAM009C', 12, 'NUM_INDIV', nil, 'AM009C12', 'Dupont Jean', 3);\n"
                       "  RUO.CreateDetData('TFAM009C', 13, 'NUM_INDIV', RUO, 'AM009C13', 'Durand', 7, False, False, "
                       "2, 'SEQ_INDIV');\n"
                       "end."));
    // Even with RUO as the parent the services receive a null one, hence "parent=none" twice. The
    // defaults of the first call show as 1 1 0 '', the explicit values of the second as 0 0 2
    // 'SEQ_INDIV'.
    EXPECT_EQ(services.calls,
              QStringList({"CreateDetData TFAM009C 12 NUM_INDIV parent=none AM009C12 Dupont Jean 3 1 1 0 ''",
                           "CreateDetData TFAM009C 13 NUM_INDIV parent=none AM009C13 Durand 7 0 0 2 'SEQ_INDIV'"}));
}

TEST_F(ScriptHostTest, OpenersOfCallsAndPagesReturnTheirAnswer)
{
    run(QStringLiteral("var known, unknown, page: Boolean;\n"
                       "begin\n"
                       "  known := RUO.OpenIncommingCall('0102030405');\n"
                       "  unknown := RUO.OpenIncommingCall('0999999999');\n"
                       "  page := RUO.OpenNavigator('https://www.exemple.fr/');\n"
                       "  RUO.CreateModal('TFAM007B');\n"
                       "end."));
    EXPECT_EQ(services.calls,
              QStringList({"OpenIncommingCall 0102030405", "OpenIncommingCall 0999999999",
                           "OpenNavigator https://www.exemple.fr/", "CreateModal TFAM007B"}));
    // The two answers differ only through knownNumbers, which shows that the script receives the
    // real result and not a constant.
    EXPECT_TRUE(variable("known").toBoolean());
    EXPECT_FALSE(variable("unknown").toBoolean());
}

TEST_F(ScriptHostTest, ASecondRunSeesFreshVariablesButTheSameScriptObject)
{
    run(QStringLiteral("var n: Integer;\n"
                       "begin n := n + 1; RUO.TelIpParamLine := 'ruo:appel:0102030405' end."));
    TRuo* first = TScriptHost::instance().Ruo();
    // An Integer variable starts at 0, so n + 1 gives 1. The second script repeats the sum: a
    // value carried over from this run would give 2 there.
    EXPECT_EQ(variable("n").toInteger(), 1);
    // The line set by the first script is read back in pieces cut at the colons: "ruo", "appel"
    // and "0102030405". That makes a Count of 3, and index 2 is the number because the list starts
    // at 0.
    run(QStringLiteral("var n: Integer; pieces: Integer; number: string;\n"
                       "begin\n"
                       "  n := n + 1;\n"
                       "  pieces := RUO.TelIpParams.Count;\n"
                       "  number := RUO.TelIpParams[2];\n"
                       "end."));
    // The same pointer after a second preparation means the object is kept, not rebuilt; this is
    // what lets the line survive between runs.
    EXPECT_EQ(TScriptHost::instance().Ruo(), first);
    EXPECT_EQ(variable("n").toInteger(), 1);
    EXPECT_EQ(variable("pieces").toInteger(), 3);
    EXPECT_EQ(variable("number").toString(), QStringLiteral("0102030405"));
    EXPECT_EQ(first->TelIpParamLine(), QStringLiteral("ruo:appel:0102030405"));
}

TEST_F(ScriptHostTest, TheTelephonyScriptFindsTheLineTheMainWindowWrote)
{
    TScriptHost::instance().Load_FS_Class();
    // The line is written from C++ before run() prepares the engine once more, so it must outlive
    // that second Load_FS_Class for the script to find it.
    TScriptHost::instance().Ruo()->SetTelIpParamLine(QStringLiteral("ruo:appel:0102030405"));
    run(QString::fromUtf8("program FS_TEL_ENTRANT;\n"
                          "var num: string;\n"
                          "begin\n"
                          "  if RUO.TelIpParams.Count > 2 then\n"
                          "  begin\n"
                          "    num := Trim(RUO.TelIpParams[2]);\n"
                          "    if not RUO.OpenIncommingCall(num) then\n"
                          "      ShowMessage('Numéro inconnu : ' + num);\n"
                          "  end;\n"
                          "end."));
    // Three pieces pass the "Count > 2" test, and the number is a known one, so the ShowMessage
    // branch is not taken.
    EXPECT_EQ(services.calls, QStringList({"OpenIncommingCall 0102030405"}));
}

TEST_F(ScriptHostTest, ScriptMessagesGoToTheApplicationsBoxes)
{
    // The recorder must be in place before the script runs, so that the message is captured
    // instead of opening a box.
    ui::MessageRecorder recorder;
    run(QString::fromUtf8("begin ShowMessage('Numéro inconnu : 0999999999') end."));
    EXPECT_EQ(recorder.lastText(), QString::fromUtf8("Numéro inconnu : 0999999999"));
}

TEST_F(ScriptHostTest, AMethodTheHostDoesNotKnowReturnsZero)
{
    TScriptHost::instance().Load_FS_Class();
    TRuo& ruo = *TScriptHost::instance().Ruo();
    script::CallArguments arguments = {script::Value(QStringLiteral("TFAM009A"))};
    // The method is called directly on the host, past the compiler, which would have refused the
    // name. This covers the host's own fallback for a name it has no case for.
    const script::Value result =
        TScriptHost::instance().CallFsMethod(ruo, *ruo.classInfo(), QStringLiteral("OUVRIRTOUT"), arguments);
    // The kind is checked besides the number, so that an empty value that merely converts to 0
    // would not pass.
    EXPECT_EQ(result.kind(), script::ValueKind::Integer);
    EXPECT_EQ(result.toInteger(), 0);
    EXPECT_TRUE(services.calls.isEmpty());
}

TEST_F(ScriptHostTest, AMethodNobodyDeclaredIsACompileErrorAndNothingRuns)
{
    TScriptHost::instance().Load_FS_Class();
    script::Engine& engine = SharedScriptEngine();
    engine.setText(QStringLiteral("begin\n  RUO.CreateModal('TFAM007B');\n  RUO.OuvrirTout('x');\nend."));
    EXPECT_FALSE(engine.compile());
    EXPECT_EQ(engine.errorMessage(), QStringLiteral("Identificateur inconnu : OuvrirTout"));
    EXPECT_EQ(engine.errorPosition(), QStringLiteral("3:7"));
    EXPECT_FALSE(engine.execute());
    EXPECT_TRUE(services.calls.isEmpty());
}

TEST_F(ScriptHostTest, AnErrorOfTheOpenedClassStopsTheScript)
{
    TScriptHost::instance().Load_FS_Class();
    script::Engine& engine = SharedScriptEngine();
    engine.setText(QStringLiteral("begin\n  RUO.CreateModal('TFINCONNU');\n  RUO.CreateModal('TFAM007B');\nend."));
    try {
        // There is no separate compile here: execute() compiles the text itself when that has not
        // been done yet.
        engine.execute();
        FAIL() << "the script went on";
    } catch (const script::RuntimeError& error) {
        // The C++ exception thrown by the services comes out as a script error that keeps its
        // message and adds the line of the failing call.
        EXPECT_EQ(error.message(), EClassNotFound(QStringLiteral("TFINCONNU")).message());
        EXPECT_EQ(error.line(), 2);
    }
    EXPECT_TRUE(services.calls.isEmpty());
}

TEST_F(ScriptHostTest, TheFarmRecordClassIsDeclaredForTheAdministrationsCompile)
{
    TScriptHost::instance().Load_FS_Class();
    const script::ClassInfo* farm = script::Unit::global().findClass(QStringLiteral("TExploitation"));
    ASSERT_NE(farm, nullptr);
    EXPECT_EQ(farm->ancestor()->name(), QStringLiteral("TPersistent"));
    ASSERT_NE(farm->findProperty(QStringLiteral("potex_exp")), nullptr);
    const script::ClassInfo* ruo = script::Unit::global().findClass(QStringLiteral("TRuo"));
    ASSERT_NE(ruo, nullptr);
    // The five methods are the ones RecordingRuoServices overrides; a method added to the script
    // class changes this count.
    EXPECT_EQ(ruo->methods().size(), 5u);
    // Without a setter the list of pieces is read-only for scripts, which change it by assigning
    // TelIpParamLine.
    EXPECT_EQ(ruo->findProperty(QStringLiteral("TelIpParams"))->setter, nullptr);
}

TEST_F(ScriptHostTest, AWindowOpenedByAScriptCanRunAnotherScriptOnTheSharedEngine)
{
    // The script editor opened by name from a script, whose Run button prepares the same engine.
    services.onModal = [this] {
        services.onModal = nullptr;
        // This runs while the outer script is still in the middle of its CreateModal call, and it
        // gives the shared engine another text and other variables.
        EXPECT_TRUE(TScriptHost::instance().RunScript(
            QStringLiteral("var inner: Integer; begin inner := 5; RUO.OpenNavigator('https://interieur.fr/') end.")));
    };
    // The first loop brings total to 6 and the second to 12. The address ends in 12 only if the
    // outer script's variables and its place in the code survive the inner run.
    run(QStringLiteral("var i, total: Integer;\n"
                       "begin\n"
                       "  for i := 1 to 3 do total := total + i;\n"
                       "  RUO.CreateModal('TFAM007B');\n"
                       "  for i := 1 to 3 do total := total + i;\n"
                       "  RUO.OpenNavigator('https://exterieur.fr/' + IntToStr(total));\n"
                       "end."));
    EXPECT_EQ(services.calls,
              QStringList({"CreateModal TFAM007B", "OpenNavigator https://interieur.fr/",
                           "OpenNavigator https://exterieur.fr/12"}));
}

TEST_F(ScriptHostTest, RunScriptRunsWhatCompilesAndShowsWhyOtherwise)
{
    ui::MessageRecorder recorder;
    EXPECT_TRUE(
        TScriptHost::instance().RunScript(QStringLiteral("begin RUO.OpenNavigator('https://www.exemple.fr/') end.")));
    EXPECT_FALSE(TScriptHost::instance().RunScript(
        QStringLiteral("begin\n  RUO.OpenNavigator('https://autre.fr/');\n  Inconnue(1);\nend.")));
    EXPECT_EQ(services.calls, QStringList({"OpenNavigator https://www.exemple.fr/"}));
    // Exactly one box is expected: the successful run shows nothing and the failed one shows the
    // compile error once.
    ASSERT_EQ(recorder.shown.size(), 1);
    EXPECT_EQ(recorder.shown[0].kind, ui::MessageKind::Plain);
    EXPECT_EQ(recorder.shown[0].text, QStringLiteral("Identificateur inconnu : Inconnue"));
}

// The stored scripts were written for the main application's point: the
// start-up's formats reach every script the host prepares, whatever the
// shared engine was given before.
TEST_F(ScriptHostTest, ScriptsWriteAndReadNumbersWithTheStartUpsPoint)
{
    // These defaults belong to the whole process, so they are saved and put back to keep the other
    // tests independent of this one.
    const script::FormatSettings saved = script::FormatSettings::processDefaults();
    TMainBlock::setProcessFormats();
    // A comma is set on the engine on purpose; if the preparation did not replace it,
    // FloatToStr(3.5) would give "3,5".
    SharedScriptEngine().formatSettings().decimalSeparator = QLatin1Char(',');
    run(QStringLiteral("var s, f, n: string; x: Double;\n"
                       "begin\n"
                       "  s := FloatToStr(3.5);\n"
                       "  f := FormatFloat('0.00', 2.5);\n"
                       "  n := FloatToStrF(1234.5, ffFixed, 15, 1);\n"
                       "  x := StrToFloat('0.25');\n"
                       "end."));
    script::FormatSettings::setProcessDefaults(saved);
    EXPECT_EQ(variable("s").toString(), QStringLiteral("3.5"));
    EXPECT_EQ(variable("f").toString(), QStringLiteral("2.50"));
    EXPECT_EQ(variable("n").toString(), QStringLiteral("1234.5"));
    EXPECT_DOUBLE_EQ(variable("x").toDouble(), 0.25);
    EXPECT_EQ(script::FormatSettings::processDefaults().dateSeparator, QLatin1Char('/')) << "dates stay French";
}

// A dialog that closes itself as soon as it is shown, counting its showings.
class TFTestScriptDialog : public QDialog {
public:
    explicit TFTestScriptDialog(QWidget* parent = nullptr) : QDialog(parent) {}
    // The dialog is created by the registry, out of the test's reach, so its showings are counted
    // in a static member that the test resets first.
    static inline int shown = 0;

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        ++shown;
        // The zero delay leaves the closing to the event loop, after the show event has ended.
        // Without it the modal call would wait for a user.
        QTimer::singleShot(0, this, &QDialog::accept);
    }
};

TEST(ScriptHostFormFactory, CreateModalOpensTheRegisteredDialogAndUnknownClassesStopTheScript)
{
    // With no recorder set, the calls take the host's own path through the class registry and open
    // real widgets.
    TScriptHost::instance().setServices(nullptr);
    TClassRegistry::instance().RegisterWidgetClass<TFTestScriptDialog>(QStringLiteral("TFTestScriptDialog"));
    TFTestScriptDialog::shown = 0;
    // The name is given in lower case although it was registered in mixed case, so the lookup must
    // ignore case.
    EXPECT_TRUE(TScriptHost::instance().RunScript(QStringLiteral("begin RUO.CreateModal('tftestscriptdialog') end.")));
    EXPECT_EQ(TFTestScriptDialog::shown, 1);
    // A run-time error passes through RunScript as an exception, unlike a compile error, which it
    // shows before returning false.
    EXPECT_THROW(TScriptHost::instance().RunScript(QStringLiteral("begin RUO.CreateModal('TFPasEnregistre') end.")),
                 script::RuntimeError);
    // Without the main window's handler the incoming-call search finds nobody.
    EXPECT_TRUE(TScriptHost::instance().RunScript(
        QStringLiteral("begin if RUO.OpenIncommingCall('0102030405') then RUO.CreateModal('TFPasEnregistre') end.")));
}

} // namespace

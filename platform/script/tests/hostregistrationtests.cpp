/*
 * Declares host classes, functions, constants and variables to a unit and checks that scripts can
 * compile against them and use them. The fixture registers two classes; methods of the first all
 * go to one dispatcher that records each call, while properties go to their own callbacks. A test
 * usually hands the source and the host object to the engine, executes it, then compares the
 * recorded calls, the host state and the printed output. Declarations have to be in the unit
 * before the source is compiled. The last part replaces the message service and checks that nested
 * calls keep their arguments apart.
 */
#include "scripttestsupport.h"

#include "platform/script/messageservice.h"
#include "platform/script/object.h"
#include "platform/script/stringlistobject.h"

#include <stdexcept>

namespace script::testing {
namespace {

// A host object in the way the application declares its script object: one
// dispatcher for every method, properties with get and set callbacks.
class RecordingHostObject : public Object {
public:
    using Object::Object;
    QString lineProperty;
    // Made through create() so that it carries the system unit's TStringList type, which a script
    // can test with the is operator.
    std::shared_ptr<StringListObject> pieces = StringListObject::create();
    QStringList calls;
    // Filled together with calls, so the same index in both describes one call.
    std::vector<CallArguments> arguments;
};

class HostRegistrationTest : public ScriptTest {
protected:
    HostRegistrationTest()
    {
        ClassInfo& host = m_unit.addClass(QStringLiteral("TRuo"), QStringLiteral("TPersistent"));
        // One callback serves every method and tells them apart by name. It returns True for
        // OpenNavigator, throws for Fail, and gives the integer 0 to the rest, even where the
        // declaration promises a boolean or a form.
        const MethodCallback dispatch = [](Object& instance, const ClassInfo& classType, const QString& method,
                                           CallArguments& callArguments, const CallContext&) -> Value {
            // The cast is to a reference, so an instance of another class raises std::bad_cast
            // instead of giving null.
            auto& recorder = dynamic_cast<RecordingHostObject&>(instance);
            recorder.calls.append(classType.name() + QLatin1Char('.') + method);
            // Stores a copy, because the engine reuses its argument lists for later calls.
            recorder.arguments.push_back(callArguments);
            // The name arrives in upper case however the declaration or the script spells it, so
            // the comparisons here must be in upper case too.
            if (method == QLatin1String("OPENNAVIGATOR"))
                return Value(true);
            // An ordinary C++ exception, to show that host code needs no script-specific type for
            // its message to reach the script.
            if (method == QLatin1String("FAIL"))
                throw std::runtime_error("Classe non enregistrée");
            return Value(0);
        };
        // The order matters: the enumeration test expects six methods and reads CreateLstData at
        // index 3 and CreateModal at index 4.
        for (const char* declaration :
             {"function OpenIncommingCall(mNumTel : string):boolean;", "function OpenNavigator(mUrl : string):boolean;",
              "function CreateDetData(mClassName: string; mNum: integer;mKeyField: string; mParentForm: TFMainLstData; "
              "mName, mCaption: string;mImgIndex: integer; DoSetData :boolean=true; mApplyStyle: boolean=true; "
              "mKeyValue2: integer=0;mKeyField2: string=''): TFMainMDI;",
              "function CreateLstData(mClassName, mName, mCaption: string;mImgIndex: integer; mApplyStyle, "
              "DoRefreshData: Boolean=True): TFMainMDI;",
              "procedure CreateModal(mClassName: string);", "procedure Fail;"})
            host.addMethod(QString::fromUtf8(declaration), dispatch);
        host.addProperty(
            QStringLiteral("TelIpParamLine"), QStringLiteral("string"),
            [](Object& instance, const Value*) {
                return Value(dynamic_cast<RecordingHostObject&>(instance).lineProperty);
            },
            [](Object& instance, const Value*, const Value& value) {
                dynamic_cast<RecordingHostObject&>(instance).lineProperty = value.toString();
            });
        // Given a getter but no setter, so scripts can read the list and change its contents but
        // not replace it. The pointer is converted to the base Object type before it is wrapped in
        // a Value.
        host.addProperty(QStringLiteral("TelIpParams"), QStringLiteral("TStrings"), [](Object& instance, const Value*) {
            return Value(std::shared_ptr<Object>(dynamic_cast<RecordingHostObject&>(instance).pieces));
        });
        // Without a setter the property is read-only, and assigning to it fails at compile time.
        host.addProperty(QStringLiteral("Version"), QStringLiteral("string"),
                         [](Object&, const Value*) { return Value(QStringLiteral("1.1")); });
        hostObject_ = std::make_shared<RecordingHostObject>(&host);

        ClassInfo& farm = m_unit.addClass(QStringLiteral("TExploitation"), QStringLiteral("TPersistent"));
        // The callbacks ignore the instance and work on the fixture's utaf_ through this. A plain
        // Object is therefore enough for this class, but the callbacks must not run after the
        // fixture is gone.
        farm.addProperty(
            QStringLiteral("UTAF_EXP"), QStringLiteral("Double"),
            [this](Object&, const Value*) { return Value(utaf_); },
            [this](Object&, const Value*, const Value& value) { utaf_ = value.toDouble(); });
        farmObject_ = std::make_shared<Object>(&farm);
    }

    // Clearing also drops the objects added earlier, so the host object is added again before each
    // source. It remains the same instance and keeps its state from run to run. The printed output
    // is not reset here: two runs in one test append to the same list.
    void prepare(const QString& source)
    {
        m_engine.clear();
        m_engine.addObject(QStringLiteral("RUO"), hostObject_);
        m_engine.setText(source);
    }

    std::shared_ptr<RecordingHostObject> hostObject_;
    std::shared_ptr<Object> farmObject_;
    double utaf_ = 1.5;
};

TEST_F(HostRegistrationTest, MethodsReachTheDispatcherUpperCasedWithDefaultsFilledIn)
{
    prepare(QStringLiteral("begin RUO.CreateLstData('TFAM009A', 'FAM009A', 'AM009-A:Individus', 15); "
                           "Print(RUO.OpenNavigator('http://exemple.fr')); RUO.CreateModal('TFAM007B') end."));
    ASSERT_TRUE(m_engine.execute());
    // Only the method name is upper-cased; the class name keeps its declared spelling.
    ASSERT_EQ(hostObject_->calls, QStringList({"TRuo.CREATELSTDATA", "TRuo.OPENNAVIGATOR", "TRuo.CREATEMODAL"}));
    const CallArguments& list = hostObject_->arguments.at(0);
    // The script passes four arguments, and the two booleans are filled in from the declaration. A
    // default written after a group of names applies to each name in the group, so both arrive as
    // True.
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[0].toString(), QStringLiteral("TFAM009A"));
    EXPECT_EQ(list[2].toString(), QStringLiteral("AM009-A:Individus"));
    EXPECT_EQ(list[3].kind(), ValueKind::Integer);
    EXPECT_EQ(list[3].toInteger(), 15);
    EXPECT_EQ(list[4].kind(), ValueKind::Boolean);
    EXPECT_TRUE(list[4].toBoolean());
    EXPECT_TRUE(list[5].toBoolean());
    EXPECT_EQ(m_output, QStringList({"True"}));
}

TEST_F(HostRegistrationTest, OpaqueDeclarationTypesAcceptObjectsAndNil)
{
    // Seven of the eleven arguments are given, so indexes 7 to 10 must hold the defaults. The form
    // types in this declaration are not declared by the fixture; they are kept as opaque types,
    // and nil is accepted for one.
    prepare(QStringLiteral(
        "var f: Variant; begin f := RUO.CreateDetData('TFAM009C', 12, 'NUM_INDIV', nil, 'n', 'c', 3); Print(f) end."));
    ASSERT_TRUE(m_engine.execute()) << m_engine.errorMessage().toStdString();
    const CallArguments& detail = hostObject_->arguments.at(0);
    ASSERT_EQ(detail.size(), 11u);
    EXPECT_TRUE(detail[3].isNil());
    EXPECT_TRUE(detail[7].toBoolean());
    EXPECT_TRUE(detail[8].toBoolean());
    EXPECT_EQ(detail[9].toInteger(), 0);
    EXPECT_EQ(detail[10].toString(), QString());
    // The dispatcher answered with the integer 0, which passes through the opaque result type and
    // the Variant unchanged.
    EXPECT_EQ(m_output, QStringList({"0"}));
}

TEST_F(HostRegistrationTest, UnknownMembersAndNamesAreCompileErrors)
{
    prepare(QStringLiteral("begin\n  RUO.OuvrirTout('x')\nend."));
    EXPECT_FALSE(m_engine.compile());
    EXPECT_EQ(m_engine.errorMessage(), QStringLiteral("Identificateur inconnu : OuvrirTout"));
    // Line and column count from 1, and the column points at the unknown member, not at the
    // object: two spaces, then RUO and the dot, put OuvrirTout at column 7.
    EXPECT_EQ(m_engine.errorPosition(), QStringLiteral("2:7"));
    // Without the object the name itself is unknown.
    m_engine.clear();
    m_engine.setText(QStringLiteral("begin RUO.CreateModal('x') end."));
    EXPECT_FALSE(m_engine.compile());
    EXPECT_EQ(m_engine.errorMessage(), QStringLiteral("Identificateur inconnu : RUO"));
    // A read-only property cannot be assigned.
    prepare(QStringLiteral("begin RUO.Version := '2' end."));
    EXPECT_FALSE(m_engine.compile());
    EXPECT_EQ(m_engine.errorMessage(), QStringLiteral("La propriété Version est en lecture seule"));
}

TEST_F(HostRegistrationTest, SecondRunHasFreshVariablesButTheSameObject)
{
    // The script's own n starts from 0 in both runs and prints 1 twice. The property lives in the
    // host object, so the second run reads what the first one wrote.
    prepare(QStringLiteral("var n: Integer; begin n := n + 1; Print(n); Print(RUO.TelIpParamLine); RUO.TelIpParamLine "
                           ":= 'ruo:0102' end."));
    ASSERT_TRUE(m_engine.execute());
    prepare(QStringLiteral("var n: Integer; begin n := n + 1; Print(n); Print(RUO.TelIpParamLine) end."));
    ASSERT_TRUE(m_engine.execute());
    EXPECT_EQ(m_output, QStringList({"1", "", "1", "ruo:0102"}));
}

TEST_F(HostRegistrationTest, ObjectsAddedPerRunExposeTheirPublishedProperties)
{
    // Does by hand what prepare does, since this run needs the other object and must not have RUO.
    m_engine.clear();
    m_engine.addObject(QStringLiteral("Exploitation"), farmObject_);
    m_engine.setText(
        QStringLiteral("begin Exploitation.UTAF_EXP := Exploitation.UTAF_EXP * 2; Print(Exploitation.UTAF_EXP) end."));
    ASSERT_TRUE(m_engine.execute());
    EXPECT_EQ(m_output, QStringList({"3"}));
    // Reading the fixture's field proves that the assignment went through the setter: 1.5 * 2 = 3.
    EXPECT_DOUBLE_EQ(utaf_, 3.0);
}

TEST_F(HostRegistrationTest, HostErrorsStopTheScriptOrAreCaughtByIt)
{
    // Uncaught, the host's exception leaves execute as a RuntimeError that keeps the message and
    // adds the line of the call.
    prepare(QStringLiteral("begin\n  RUO.Fail\nend."));
    ASSERT_TRUE(m_engine.compile());
    try {
        m_engine.execute();
        // Reached only if execute returns normally, which would mean the error was lost.
        FAIL() << "no error";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Classe non enregistrée"));
        EXPECT_EQ(error.line(), 2);
    }
    // Caught inside the script, the same error becomes an Exception object with the original
    // message, and execute succeeds.
    prepare(QStringLiteral("begin try RUO.Fail except on E: Exception do Print('attrapée : ' + E.Message) end end."));
    ASSERT_TRUE(m_engine.execute());
    EXPECT_EQ(m_output, QStringList({"attrapée : Classe non enregistrée"}));
}

TEST_F(HostRegistrationTest, FunctionsConstantsAndVariablesOfTheUnit)
{
    m_unit.addConstant(QStringLiteral("TVA_NORMALE"), Value(20.0), QStringLiteral("Double"));
    m_unit.addVariable(QStringLiteral("Compteur"), QStringLiteral("Integer"), Value(5));
    // The default is used only when the argument is left out: Ajoute(1) gives 1 + 100 = 101,
    // Ajoute(1, 2) gives 3.
    m_unit.addFunction(QStringLiteral("function Ajoute(A: Integer; B: Integer = 100): Integer;"),
                       [](CallArguments& arguments, const CallContext&) {
                           return Value(arguments.at(0).toInteger() + arguments.at(1).toInteger());
                       });
    m_unit.addFunction(QStringLiteral("procedure Remplit(var S: string);"),
                       [](CallArguments& arguments, const CallContext&) {
                           // Writing to the argument slot is how a var parameter returns its
                           // value; after the call the script's variable holds it. The returned
                           // Value is empty because a procedure has no result.
                           arguments[0] = Value(QStringLiteral("rempli"));
                           return Value();
                       });
    m_engine.setText(QStringLiteral("var s: string; begin Print(Ajoute(1)); Print(Ajoute(1, 2)); Print(TVA_NORMALE); "
                                    "Compteur := Compteur + 1; Remplit(s); Print(s) end."));
    ASSERT_TRUE(m_engine.execute());
    EXPECT_EQ(m_output, QStringList({"101", "3", "20", "rempli"}));
    // The variable belongs to the unit, so the script's increment from 5 to 6 is visible to the
    // host afterwards. The lookup ignores case.
    EXPECT_EQ(m_unit.findVariable(QStringLiteral("COMPTEUR"))->value.toInteger(), 6);
}

TEST_F(HostRegistrationTest, AStoredTelephonyScriptRunsAgainstTheHostObject)
{
    // The third line keeps its spaces, so the script's Trim has something to remove. Three lines
    // are also the least that pass its Count > 2 test.
    hostObject_->pieces->setText(QStringLiteral("ruo\nappel\n 0102030405 "));
    prepare(QString::fromUtf8("program FS_TEL_ENTRANT;\n"
                              "var num: string; l: TStrings;\n"
                              "begin\n"
                              "  l := RUO.TelIpParams;\n"
                              "  if Assigned(l) and (RUO.TelIpParams.Count > 2) then\n"
                              "  begin\n"
                              "    num := Trim(RUO.TelIpParams[2]);\n"
                              "    if (l is TStringList) and not RUO.OpenIncommingCall(num) then\n"
                              "      Print('Numéro inconnu : ' + num + ' (' + l.ClassName + ')');\n"
                              "  end;\n"
                              "end."));
    ASSERT_TRUE(m_engine.execute()) << m_engine.errorMessage().toStdString();
    // The dispatcher's 0 counts as False for a boolean function, so the script takes the branch
    // for an unknown number. Property reads do not pass through the dispatcher, which leaves a
    // single recorded call.
    EXPECT_EQ(hostObject_->calls, QStringList({"TRuo.OPENINCOMMINGCALL"}));
    EXPECT_EQ(hostObject_->arguments.at(0).at(0).toString(), QStringLiteral("0102030405"));
    EXPECT_EQ(m_output, QStringList({"Numéro inconnu : 0102030405 (TStringList)"}));
}

TEST_F(HostRegistrationTest, TheUnitEnumeratesItsDeclarationsForTheEditor)
{
    const ClassInfo* host = m_unit.findClass(QStringLiteral("truo"));
    ASSERT_TRUE(host);
    EXPECT_EQ(host->ancestor()->name(), QStringLiteral("TPersistent"));
    ASSERT_EQ(host->methods().size(), 6u);
    // The declaration is kept word for word, so the editor can show it as the host wrote it.
    EXPECT_EQ(host->methods()[4].signature.declaration, QStringLiteral("procedure CreateModal(mClassName: string);"));
    EXPECT_EQ(host->methods()[3].signature.parameters.size(), 6u);
    // A type name the unit does not know is kept as an opaque type under its own name.
    EXPECT_EQ(host->methods()[3].signature.resultType->kind, TypeKind::Opaque);
    EXPECT_EQ(host->methods()[3].signature.resultType->name, QStringLiteral("TFMainMDI"));
    EXPECT_EQ(host->properties().front().name, QStringLiteral("TelIpParamLine"));
    // The property type and the lookup give the same ClassInfo address, so TStrings was resolved
    // to the one shared class and not copied.
    EXPECT_EQ(host->findProperty(QStringLiteral("TELIPPARAMS"))->type->classInfo,
              m_unit.findClass(QStringLiteral("TStrings")));
    bool hasFormat = false;
    for (const FunctionInfo& function : Unit::system().functions())
        hasFormat = hasFormat || function.signature.name == QLatin1String("FormatFloat");
    EXPECT_TRUE(hasFormat);
    EXPECT_TRUE(Unit::system().findClass(QStringLiteral("TStringList")));
    EXPECT_TRUE(Unit::global().findFunction(QStringLiteral("ShowMessage")));
}

// Takes the place of real dialogs: records what would be shown and answers at once, so a script
// that asks a question can run unattended.
class RecordingMessages : public MessageService {
public:
    void showMessage(const QString& text) override { shown.append(text); }
    int messageDialog(const QString& text, DialogType type, quint32 buttons, int) override
    {
        shown.append(text);
        lastType = type;
        lastButtons = buttons;
        return 6; // mrYes
    }
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override
    {
        // The value comes in as the proposed text and goes out as the answer, so it must be
        // recorded before it is overwritten.
        shown.append(caption + QLatin1Char('/') + prompt + QLatin1Char('/') + value);
        value = QStringLiteral("saisi");
        return true;
    }
    QStringList shown;
    // Starts at a type the test does not expect, so the check fails if messageDialog is never
    // called.
    DialogType lastType = DialogType::Custom;
    quint32 lastButtons = 0;
};

TEST_F(HostRegistrationTest, MessageFunctionsGoThroughTheMessageService)
{
    RecordingMessages messages;
    // The engine receives the address of a local object, which must stay alive until execute has
    // finished.
    m_engine.setMessageService(&messages);
    m_engine.setText(QStringLiteral(
        "begin ShowMessage('Bonjour'); if MessageDlg('Continuer ?', mtConfirmation, [mbYes, mbNo], 0) = mrYes then "
        "Print(InputBox('Titre', 'Nom', 'défaut')) end."));
    ASSERT_TRUE(m_engine.execute());
    EXPECT_EQ(messages.shown, QStringList({"Bonjour", "Continuer ?", "Titre/Nom/défaut"}));
    EXPECT_EQ(messages.lastType, DialogType::Confirmation);
    // The set of buttons arrives as a bit mask, with mbYes and mbNo as the two lowest bits.
    EXPECT_EQ(messages.lastButtons, 0b11u);
    EXPECT_EQ(m_output, QStringList({"saisi"}));
}

// Host calls reuse their argument lists from one call to the next: calls nested
// in another's arguments, var arguments and calls left by an exception must
// each still see their own arguments.
TEST_F(HostRegistrationTest, NestedVarAndFailedHostCallsKeepTheirOwnArguments)
{
    m_unit.addFunction(QStringLiteral("function Joint(A, B: string): string;"),
                       [](CallArguments& arguments, const CallContext&) {
                           return Value(arguments.at(0).toString() + QLatin1Char('/') + arguments.at(1).toString());
                       });
    // N is both read and written through slot 0, so a value left over from another call would
    // change the running total.
    m_unit.addFunction(QStringLiteral("procedure Redouble(var N: Integer; Pas: Integer);"),
                       [](CallArguments& arguments, const CallContext&) {
                           arguments[0] = Value(arguments.at(0).toInteger() * 2 + arguments.at(1).toInteger());
                           return Value();
                       });
    // The lambda only throws and has no return statement, so its result type must be spelled out;
    // it would otherwise be deduced as void.
    m_unit.addFunction(QStringLiteral("function Refuse(Texte: string): string;"),
                       [](CallArguments& arguments, const CallContext&) -> Value {
                           throw std::runtime_error(arguments.at(0).toString().toStdString());
                       });
    // The inner calls run while the outer call's arguments are still being collected: Joint('b',
    // 'c') finishes before the 'a' beside it is used. In the loop Refuse throws when 'x' is
    // already waiting for the outer Joint, and the Redouble that follows must not find that
    // abandoned list.
    prepare(QStringLiteral(
        "var i, n: Integer;\n"
        "begin\n"
        "  Print(Joint(Joint('a', Joint('b', 'c')), Joint('d', 'e')));\n"
        "  n := 1;\n"
        "  for i := 1 to 3 do\n"
        "  begin\n"
        "    try Print(Joint('x', Refuse(Joint('r', IntToStr(i))))) except on E: Exception do Print(E.Message) end;\n"
        "    Redouble(n, i);\n"
        "  end;\n"
        "  Print(n);\n"
        "  Print(RUO.OpenNavigator(Joint(RUO.TelIpParamLine, Joint('u', 'v'))));\n"
        "end."));
    // Set on the host object after prepare, yet still seen by the script, because the getter reads
    // the field when the script runs.
    hostObject_->lineProperty = QStringLiteral("ligne");
    ASSERT_TRUE(m_engine.compile()) << m_engine.errorMessage().toStdString();
    ASSERT_TRUE(m_engine.execute());
    // n: 1*2+1 = 3, 3*2+2 = 8, 8*2+3 = 19
    EXPECT_EQ(m_output, QStringList({"a/b/c/d/e", "r/1", "r/2", "r/3", "19", "True"}));
    // Only OpenNavigator goes through the recording dispatcher; the unit functions have callbacks
    // of their own.
    ASSERT_EQ(hostObject_->arguments.size(), 1u);
    EXPECT_EQ(hostObject_->arguments[0].at(0).toString(), QStringLiteral("ligne/u/v"));
}

} // namespace
} // namespace script::testing

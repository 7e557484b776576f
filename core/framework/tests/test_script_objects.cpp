// The script object's telephony line, the farm record scripts receive, the
// plug-in base classes and the scripts' message boxes.

#include "core/framework/RuoPlugin.h"
#include "core/framework/RuoPluginEx.h"
#include "core/framework/UClassIndiv.h"
#include "core/framework/UClassRuo.h"
#include "core/framework/UFsScript.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/UMainData.h"
#include "core/framework/UScriptMessageService.h"

#include "platform/db/field.h"
#include "platform/db/memtable.h"
#include "platform/script/engine.h"
#include "platform/script/stringlistobject.h"
#include "platform/script/unit.h"
#include "platform/ui/message_service.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

// Empty pieces at the start or in the middle are kept, but a final colon opens no further piece.
// So "a:b::c" gives four pieces, "a:" gives one and "::" gives two empty ones.
TEST(ScriptObjects, TelIpParamLineIsSplitAtEveryColon)
{
    struct Case {
        const char* line;
        QStringList pieces;
    };
    const Case cases[] = {
        {"a:b::c", {"a", "b", "", "c"}},
        {"a:", {"a"}},
        {"", {}},
        {":a", {"", "a"}},
        {"::", {"", ""}},
        {"ruo:appel:01 02 03 04 05", {"ruo", "appel", "01 02 03 04 05"}},
        {"sans séparateur", {"sans séparateur"}},
    };
    TRuo ruo;
    ruo.SetTelIpParamLine(QStringLiteral("x:y:z")); // a previous line leaves nothing behind
    for (const Case& testCase : cases) {
        const QString line = QString::fromUtf8(testCase.line);
        ruo.SetTelIpParamLine(line);
        // The line itself is returned unchanged, including a final colon that leaves no trace in
        // the pieces.
        EXPECT_EQ(ruo.TelIpParamLine(), line);
        EXPECT_EQ(ruo.TelIpParams()->lines(), testCase.pieces) << testCase.line;
    }
}

TEST(ScriptObjects, OpenersWithoutServicesRaiseInsteadOfOpeningNothingSilently)
{
    TRuo ruo;
    // This object has been given no services for opening windows. The call has to fail visibly, or
    // a script would carry on as if its window had been shown.
    EXPECT_THROW(ruo.CreateModal(QStringLiteral("TFAM007B")), std::runtime_error);
}

// Builds an in-memory table with the columns a farm record expects, so loading can be tested
// without a database. The figure columns are taken from the record's own property list.
class FarmRecordTest : public ::testing::Test {
protected:
    FarmRecordTest()
    {
        table.addField(QStringLiteral("NUM_EXP"), db::FieldType::Integer);
        table.addField(QStringLiteral("NOM_EXP"), db::FieldType::String, 60);
        for (const auto& property : TExploitation::floatProperties())
            table.addField(QString::fromLatin1(property.name), db::FieldType::Float);
        table.open();
    }
    void appendFarm(int number, const QString& name, double base)
    {
        table.append();
        table.fieldByName(QStringLiteral("NUM_EXP"))->setValue(number);
        table.fieldByName(QStringLiteral("NOM_EXP"))->setValue(name);
        // The value grows before it is stored, so the figure at position n gets base + n * 1.25.
        // With base 10 the first figure is 11.25. The different values reveal two figures that
        // were swapped.
        double value = base;
        for (const auto& property : TExploitation::floatProperties())
            table.fieldByName(QString::fromLatin1(property.name))->setValue(value += 1.25);
        table.post();
    }
    db::MemTable table;
};

TEST_F(FarmRecordTest, LoadFromDatasetReadsTheCurrentRow)
{
    appendFarm(7, QStringLiteral("GAEC des Prés"), 0);
    appendFarm(8, QString::fromUtf8("EARL Côte"), 100);
    // Loading reads whichever row is current and does not move the cursor, so the test positions
    // the table itself.
    table.first();
    auto farm = TExploitation::create(script::Unit::global());
    farm->LoadFromDataset(table);
    EXPECT_EQ(farm->NUM_EXP, 7);
    EXPECT_EQ(farm->NOM_EXP, QStringLiteral("GAEC des Prés"));
    EXPECT_DOUBLE_EQ(farm->UTAF_EXP, 1.25);
    // This is the fifteenth figure, hence 18.75. The sixth is checked on the second row below,
    // where it is 100 + 7.5 = 107.5.
    EXPECT_DOUBLE_EQ(farm->POTEX_EXP, 15 * 1.25);
    table.next();
    farm->LoadFromDataset(table);
    EXPECT_EQ(farm->NOM_EXP, QString::fromUtf8("EARL Côte"));
    EXPECT_DOUBLE_EQ(farm->REF_LAIT_EXP, 100 + 6 * 1.25);
}

// A missing column is an error. Reading it as zero would let a calculation continue with wrong
// figures.
TEST(FarmRecord, ARowWithoutOneOfTheFiguresRaises)
{
    db::MemTable partial;
    partial.addField(QStringLiteral("NUM_EXP"), db::FieldType::Integer);
    partial.addField(QStringLiteral("NOM_EXP"), db::FieldType::String, 60);
    partial.open();
    partial.append();
    partial.fieldByName(QStringLiteral("NUM_EXP"))->setValue(1);
    partial.post();
    // The record is created directly here, without a script unit, as loading needs none.
    TExploitation farm;
    EXPECT_ANY_THROW(farm.LoadFromDataset(partial));
}

TEST_F(FarmRecordTest, ScriptsReadAndWriteThePublishedFigures)
{
    appendFarm(3, QStringLiteral("Ferme"), 10);
    auto farm = TExploitation::create(script::Unit::global());
    farm->LoadFromDataset(table);
    script::Engine engine;
    // The engine works on this very object and not on a copy, so the script's assignments can be
    // read back from it below.
    engine.addObject(QStringLiteral("Exploitation"), farm);
    engine.setText(QStringLiteral("begin\n"
                                  "  Exploitation.PBC_EXP := Exploitation.UTAF_EXP * 2 + Exploitation.NUM_EXP;\n"
                                  "  Exploitation.NOM_EXP := Exploitation.NOM_EXP + ' (calculée)';\n"
                                  "end."));
    ASSERT_TRUE(engine.execute()) << engine.errorMessage().toStdString();
    // With base 10, the first figure is 11.25 and the farm number is 3, so the script computes
    // 25.5.
    EXPECT_DOUBLE_EQ(farm->PBC_EXP, 11.25 * 2 + 3);
    EXPECT_EQ(farm->NOM_EXP, QStringLiteral("Ferme (calculée)"));
}

TEST(ScriptObjects, CompileErrorTextGivesThePositionInBrackets)
{
    // The script administration compiles with a farm record and nothing else.
    script::Engine engine;
    engine.addObject(QStringLiteral("Exploitation"), TExploitation::create(script::Unit::global()));
    engine.setText(QStringLiteral("begin\n  Exploitation.UTAF_EXP := 1;\n  Exploitation.SURFACE := 2;\nend."));
    ASSERT_FALSE(engine.compile());
    // Line and column both count from 1. In the third line two blanks, the 12 letters of
    // "Exploitation" and the dot fill columns 1 to 15, so the unknown name starts at 16.
    EXPECT_EQ(CompileErrorText(engine),
              QStringLiteral("Erreur de compilation :\r\n\r\nLigne [3:16] : Identificateur inconnu : SURFACE"));
}

// The shared engine is looked up at each call. A caller that keeps the reference may hold the
// wrong engine once a data module has been created or destroyed.
TEST(ScriptObjects, SharedEngineIsTheDataModulesWhileThereIsOne)
{
    script::Engine& standalone = SharedScriptEngine();
    EXPECT_EQ(&SharedScriptEngine(), &standalone);
    {
        TGlobalFunction functions;
        TMainData module(&functions);
        EXPECT_EQ(&SharedScriptEngine(), module.fsScript.get());
    }
    // The module is gone, and the standalone engine from before is returned again instead of a new
    // one.
    EXPECT_EQ(&SharedScriptEngine(), &standalone);
}

TEST(PluginBase, APluginThatOverridesNothingHasTheBaseValues)
{
    TRuoPlugin plugin;
    EXPECT_EQ(plugin.Version(), QStringLiteral("1.1"));
    EXPECT_EQ(plugin.Description(), QStringLiteral("Modèle de base de plugin"));
    EXPECT_EQ(plugin.PluginStyle(), stClassic);
    EXPECT_EQ(plugin.ModuleType(), pmUser);
    EXPECT_TRUE(plugin.pl_GetActionList().isEmpty());
    EXPECT_TRUE(plugin.pl_GetActionListLocation().isEmpty());
    plugin.pl_InitializePlugin();
    // No handler assigned: the requests do nothing.
    QWidget frame;
    plugin.ShowMDIForm(&frame, QStringLiteral("Cadre"));
    plugin.CloseMDIForm(&frame);
    plugin.SendMessageToRuo(QStringLiteral("SCRIPT"), QStringLiteral("begin end."));
}

// Records the values it is told, to show that a plug-in can react when the application sets them.
// Each override calls the base class first, so the value is stored by the time the plug-in reacts;
// without that call the getter would not return it.
class ReactingPlugin : public TRuoPluginEx {
public:
    void SetNumConseiller(int value) override
    {
        TRuoPluginEx::SetNumConseiller(value);
        told.append(QStringLiteral("user %1").arg(value));
    }
    void SetAppliPath(const QString& value) override
    {
        TRuoPluginEx::SetAppliPath(value);
        told.append(QStringLiteral("path ") + value);
    }
    QStringList told;
};

TEST(PluginBase, HandlersReceiveThePluginAndTheirArgumentsAndWritersCanBeOverridden)
{
    ReactingPlugin plugin;
    QStringList heard;
    // Handlers also receive the plug-in that made the request, so one handler can serve several.
    // The comparison of addresses is formatted as 1 when the sender is right.
    plugin.SetOnShowMDIForm([&](TRuoPlugin* sender, QWidget* frame, const QString& caption) {
        heard.append(QStringLiteral("show %1 %2 %3").arg(sender == &plugin).arg(frame->objectName(), caption));
    });
    plugin.SetOnCloseMDIForm([&](TRuoPlugin* sender, QWidget* frame) {
        heard.append(QStringLiteral("close %1 %2").arg(sender == &plugin).arg(frame->objectName()));
    });
    plugin.SetOnMessageToRUO([&](TRuoPlugin* sender, const QString& ident, const QString& value) {
        heard.append(QStringLiteral("message %1 %2 %3").arg(sender == &plugin).arg(ident, value));
    });
    QWidget frame;
    frame.setObjectName(QStringLiteral("frmStock"));
    plugin.ShowMDIForm(&frame, QStringLiteral("Stock"));
    plugin.CloseMDIForm(&frame);
    plugin.SendMessageToRuo(QStringLiteral("SCRIPT"), QStringLiteral("begin end."));
    EXPECT_EQ(heard, QStringList({"show 1 frmStock Stock", "close 1 frmStock", "message 1 SCRIPT begin end."}));

    // The calls go through the base class, which is all an application knows of a plug-in. Were
    // the setters not virtual, the overrides would be bypassed and the list would stay empty.
    TRuoPlugin& asBase = plugin;
    asBase.SetNumConseiller(12);
    asBase.SetAppliPath(QStringLiteral("/opt/tamro/Ressources-0/"));
    EXPECT_EQ(plugin.NumConseiller(), 12);
    EXPECT_EQ(plugin.told, QStringList({"user 12", "path /opt/tamro/Ressources-0/"}));
}

TEST(ScriptMessages, ScriptBoxesAreTheApplicationsBoxes)
{
    ui::MessageRecorder recorder;
    TScriptMessageService service;
    script::Engine engine;
    engine.setMessageService(&service);
    // The answers are used up in the order the boxes appear: Ok for the plain message, Yes for the
    // first question, Cancel for the second.
    recorder.answers = {ui::MessageAnswer::Ok, ui::MessageAnswer::Yes, ui::MessageAnswer::Cancel};
    // Input boxes have a queue of their own. The missing second answer stands for a cancelled box.
    recorder.inputAnswers = {QStringLiteral("0102030405"), std::nullopt};
    engine.setText(QStringLiteral("var r1, r2: Integer; s1, s2: string;\n"
                                  "begin\n"
                                  "  ShowMessage('Bonjour');\n"
                                  "  r1 := MessageDlg('Poursuivre ?', mtConfirmation, [mbYes, mbNo], 0);\n"
                                  "  r2 := MessageDlg('Enregistrer ?', mtWarning, [mbYes, mbNo, mbCancel], 0);\n"
                                  "  s1 := InputBox('Appel', 'Numéro :', '');\n"
                                  "  s2 := InputBox('Appel', 'Numéro :', 'par défaut');\n"
                                  "end."));
    ASSERT_TRUE(engine.execute()) << engine.errorMessage().toStdString();
    // Five boxes are opened but three are counted here, since input boxes are not recorded among
    // the messages. The check is fatal because the lines below index the list.
    ASSERT_EQ(recorder.shown.size(), 3);
    EXPECT_EQ(recorder.shown[0].kind, ui::MessageKind::Plain);
    EXPECT_EQ(recorder.shown[0].text, QStringLiteral("Bonjour"));
    EXPECT_EQ(recorder.shown[1].kind, ui::MessageKind::Confirmation);
    EXPECT_EQ(recorder.shown[1].buttons, ui::MessageButtons::YesNo);
    EXPECT_EQ(recorder.shown[2].kind, ui::MessageKind::Warning);
    EXPECT_EQ(recorder.shown[2].buttons, ui::MessageButtons::YesNoCancel);
    EXPECT_EQ(engine.variable(QStringLiteral("r1")).toInteger(), 6); // mrYes
    EXPECT_EQ(engine.variable(QStringLiteral("r2")).toInteger(), 2); // mrCancel
    EXPECT_EQ(engine.variable(QStringLiteral("s1")).toString(), QStringLiteral("0102030405"));
    // A cancelled input box returns the default text it was given, so a script cannot tell this
    // from the user confirming that default.
    EXPECT_EQ(engine.variable(QStringLiteral("s2")).toString(), QStringLiteral("par défaut"));
}

} // namespace

// The script editor compiles on the engine as the host prepares it for every
// script of the application: a fresh state with the object RUO.

#include "shell/UScriptHost.h"

#include "core/framework/URuoScriptEditor.h"
#include "core/framework/UFsScript.h"

#include "platform/script/engine.h"

#include <gtest/gtest.h>

TEST(ScriptEditorPreparation, TheHostsPreparationGivesTheEditorsEngineTheScriptObject)
{
    TScriptHost::instance();
    script::Engine& engine = SharedScriptEngine();
    engine.clear();
    engine.setText(QStringLiteral("begin RUO.TelIpParamLine := 'a:b' end."));
    ASSERT_FALSE(engine.compile()); // nothing named RUO before the preparation

    TFRuoScriptEditor::PrepareSharedEngine();
    engine.setText(QStringLiteral("begin RUO.TelIpParamLine := 'a:b' end."));
    EXPECT_TRUE(engine.compile()) << engine.errorMessage().toStdString();
}

// The rest of the language the stored scripts are written in: nested
// routines reaching their enclosing routine's variables, labels and goto.

#include "scripttestsupport.h"

namespace script::testing {
namespace {

struct LanguageCase {
    const char* name;
    const char* source;
    const char* expected;
};

struct MisuseCase {
    const char* source;
    const char* message;
    int line;
    int column;
};

class LanguageTest : public ScriptTest {
protected:
    void runCases(std::initializer_list<LanguageCase> cases)
    {
        for (const LanguageCase& testCase : cases)
            EXPECT_EQ(run(QString::fromUtf8(testCase.source)), QString::fromUtf8(testCase.expected)) << testCase.name;
    }
    void expectMisuse(std::initializer_list<MisuseCase> cases)
    {
        for (const MisuseCase& testCase : cases) {
            m_engine.setText(QString::fromUtf8(testCase.source));
            ASSERT_FALSE(m_engine.compile()) << testCase.source;
            EXPECT_EQ(m_engine.errorMessage(), QString::fromUtf8(testCase.message)) << testCase.source;
            EXPECT_EQ(m_engine.errorPosition(), QStringLiteral("%1:%2").arg(testCase.line).arg(testCase.column))
                << testCase.source;
        }
    }
};

TEST_F(LanguageTest, NestedRoutinesReadAndWriteTheirEnclosingRoutinesVariables)
{
    runCases({
        {"a nested routine changes its enclosing routine's counter",
         "procedure Compter;\n"
         "var compteur: Integer;\n"
         "  procedure Ajouter(n: Integer);\n"
         "  begin\n"
         "    compteur := compteur + n;\n"
         "  end;\n"
         "begin\n"
         "  compteur := 1; Ajouter(2); Ajouter(3); Print(compteur);\n"
         "end;\n"
         "begin Compter; Compter end.",
         "6|6"},
        {"parameters, var parameters and the result of the enclosing function",
         "function Somme(base: Integer; var total: Integer): Integer;\n"
         "  procedure Porter(n: Integer);\n"
         "  begin\n"
         "    total := total + n + base; Result := total;\n"
         "  end;\n"
         "begin\n"
         "  Porter(1); Porter(10);\n"
         "end;\n"
         "var t: Integer;\n"
         "begin t := 100; Print(Somme(5, t)); Print(t) end.",
         "121|121"},
        {"two levels, siblings and recursion keep the frame of the right call",
         "procedure Externe(profondeur: Integer);\n"
         "var trace: string;\n"
         "  procedure Noter(s: string);\n"
         "  begin trace := trace + s; end;\n"
         "  procedure Milieu(n: Integer);\n"
         "  var local: Integer;\n"
         "    procedure Interne;\n"
         "    begin local := local + 1; Noter(IntToStr(n) + ':' + IntToStr(local) + ' '); end;\n"
         "  begin\n"
         "    Interne; Interne;\n"
         "    if n > 1 then Milieu(n - 1);\n"
         "  end;\n"
         "begin\n"
         "  Milieu(profondeur);\n"
         "  if profondeur = 2 then Externe(1);\n"
         "  Print(trace);\n"
         "end;\n"
         "begin Externe(2) end.",
         "1:1 1:2 |2:1 2:2 1:1 1:2 "},
        {"a nested name hides the enclosing one",
         "procedure P;\n"
         "var x: Integer;\n"
         "  procedure Q;\n"
         "  var x: Integer;\n"
         "  begin x := 5; end;\n"
         "begin x := 1; Q; Print(x) end;\n"
         "begin P end.",
         "1"},
    });
}

} // namespace
} // namespace script::testing

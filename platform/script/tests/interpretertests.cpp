/*
 * Feeds short Pascal-style scripts to the script engine and compares what they print, or how they
 * fail, with literal expectations written for French number, date and message formats. Most tests
 * are tables: each row's source goes to run(), which yields the printed values joined by '|', or
 * to runFailing(), which yields the run-time error. Compile errors are read from m_engine itself
 * after setText() and compile(). The closing tests leave the tables to cover the step and
 * recursion limits, a script started from inside a host call, and host code calling script
 * functions between runs.
 */
#include "scripttestsupport.h"

namespace script::testing {
namespace {

// A script that must succeed, with its output. Both texts are UTF-8 and go through
// QString::fromUtf8, so accents compare as characters. A '|' in expected normally separates two
// Print calls, but a script may print one itself: the row formatting '[%5d|%-4s]' shows five
// pieces for four Prints.
struct ProgramCase {
    const char* name;
    const char* source;
    const char* expected;
};

class InterpreterTest : public ScriptTest {};

// Numbers are typed with a point in the source and printed with a comma: 7 / 2 gives 3,5. Integer
// division truncates towards zero, so -7 div 2 is -3 and not -4.
TEST_F(InterpreterTest, ProgramsPrintTheirResults)
{
    // Some rows depend on a detail of their script. Unassigned variables start empty or zero: s[2]
    // adds nothing to 'ac', and n prints 1 on both calls of P. Fact(20) still fits an Int64, while
    // 21! would overflow. Inside "with l do", Count is the list's 2, and outside it is the
    // variable's 5. In the short-circuit row l is nil, so evaluating l.Count would raise an error
    // instead of printing.
    const ProgramCase cases[] = {
        {"empty main block", "begin end.", ""},
        {"program header and uses", "program Demo; uses Classes, SysUtils; begin Print(1) end.", "1"},
        {"integer arithmetic", "begin Print(7 div 2); Print(7 mod 3); Print(-7 div 2); Print(2 + 3 * 4) end.",
         "3|1|-3|14"},
        {"real division", "begin Print(7 / 2); Print(1 / 4) end.", "3,5|0,25"},
        {"logic and bits",
         "begin Print(True and not False); Print(5 and 3); Print(5 or 2); Print(5 xor 1); Print(1 shl 4); Print(256 "
         "shr 2) end.",
         "True|1|7|4|16|64"},
        {"comparisons", "begin Print(1 < 2); Print('abc' = 'abc'); Print('a' <> 'b'); Print(2.5 >= 2) end.",
         "True|True|True|True"},
        {"if else chain",
         "var i: Integer; begin for i := 1 to 3 do if i = 1 then Print('un') else if i = 2 then Print('deux') else "
         "Print('trois') end.",
         "un|deux|trois"},
        {"for downto", "var i: Integer; begin for i := 3 downto 1 do Print(i) end.", "3|2|1"},
        {"for with empty range", "var i: Integer; begin for i := 1 to 0 do Print(i); Print('fin') end.", "fin"},
        {"while with break and continue",
         "var i: Integer; begin i := 0; while True do begin i := i + 1; if i = 2 then continue; if i > 4 then break; "
         "Print(i) end end.",
         "1|3|4"},
        {"repeat until", "var i: Integer; begin i := 0; repeat i := i + 2 until i >= 5; Print(i) end.", "6"},
        {"case with ranges and else",
         "var i: Integer; begin for i := 0 to 4 do case i of 0: Print('zéro'); 1, 2: Print('petit'); 3..9: "
         "Print('grand') end; "
         "case 42 of 1: Print('x') else Print('autre') end end.",
         "zéro|petit|petit|grand|grand|autre"},
        {"case over strings", "var s: string; begin s := 'B'; case s of 'A': Print(1); 'B': Print(2) end end.", "2"},
        {"case over chars", "var c: Char; begin c := 'k'; case c of 'a'..'j': Print(1); 'k'..'z': Print(2) end end.",
         "2"},
        {"constants and typed variables",
         "const N = 10; Nom = 'Tamro'; var x: Double = 1.5; begin Print(N * 2); Print(Nom); Print(x) end.",
         "20|Tamro|1,5"},
        {"enumerations",
         "type TCouleur = (cRouge, cVert, cBleu); var c: TCouleur; begin c := cBleu; Print(Ord(c)); Print(c = cBleu) "
         "end.",
         "2|True"},
        {"procedures with value, var and const parameters",
         "procedure Double(var X: Integer; const Facteur: Integer); begin X := X * Facteur end; "
         "var a: Integer; begin a := 21; Double(a, 2); Print(a) end.",
         "42"},
        {"var parameter on an array element",
         "procedure SetTo(var X: Integer; V: Integer); begin X := V end; var t: array of Integer; "
         "begin SetLength(t, 3); SetTo(t[1], 7); Print(t[1]) end.",
         "7"},
        {"default parameter values",
         "function Salut(Nom: string; Poli: Boolean = True): string; begin if Poli then Result := 'Bonjour ' + Nom "
         "else Result := 'Salut ' + Nom end; "
         "begin Print(Salut('Anne')); Print(Salut('Paul', False)) end.",
         "Bonjour Anne|Salut Paul"},
        {"function result by name and Exit",
         "function Signe(X: Integer): Integer; begin if X < 0 then begin Signe := -1; Exit end; Result := 1 end; "
         "begin Print(Signe(-5)); Print(Signe(3)) end.",
         "-1|1"},
        {"exit with a value", "function F: Integer; begin Exit(9); Result := 1 end; begin Print(F) end.", "9"},
        {"recursion",
         "function Fact(N: Integer): Int64; begin if N <= 1 then Result := 1 else Result := N * Fact(N - 1) end; "
         "begin Print(Fact(20)) end.",
         "2432902008176640000"},
        {"forward declaration",
         "function Pair(N: Integer): Boolean; forward; function Impair(N: Integer): Boolean; begin if N = 0 then "
         "Result := False else Result := Pair(N - 1) end; "
         "function Pair(N: Integer): Boolean; begin if N = 0 then Result := True else Result := Impair(N - 1) end; "
         "begin Print(Pair(10)) end.",
         "True"},
        {"nested routines",
         "function Somme(N: Integer): Integer; const Pas = 1; function Carre(X: Integer): Integer; begin Result := X * "
         "X * Pas end; "
         "var i: Integer; begin Result := 0; for i := 1 to N do Result := Result + Carre(i) end; begin Print(Somme(3)) "
         "end.",
         "14"},
        {"locals are fresh on each call",
         "procedure P; var n: Integer; begin n := n + 1; Print(n) end; begin P; P end.", "1|1"},
        {"exit in the main block", "begin Print(1); Exit; Print(2) end.", "1"},
        {"dynamic and static arrays",
         "var d: array of Integer; s: array[1..3] of string; i: Integer; begin SetLength(d, 3); for i := 0 to High(d) "
         "do d[i] := i * i; "
         "s[1] := 'a'; s[3] := 'c'; Print(d[2]); Print(Length(d)); Print(Low(s)); Print(High(s)); Print(s[1] + s[2] + "
         "s[3]) end.",
         "4|3|1|3|ac"},
        {"two-dimensional arrays",
         "var m: array of array of Integer; begin SetLength(m, 2, 3); m[1][2] := 5; m[0, 1] := 4; Print(m[1][2] + "
         "m[0][1]); Print(Length(m[1])) end.",
         "9|3"},
        {"SetLength keeps existing elements",
         "var d: array of Integer; begin SetLength(d, 2); d[1] := 8; SetLength(d, 4); Print(d[1]); Print(d[3]) end.",
         "8|0"},
        {"in over sets of small ordinals",
         "var c: Char; i: Integer; begin c := 'e'; i := 7; Print(c in ['a'..'f']); Print(i in [1, 3, 5..6]); Print(i "
         "in [7]) end.",
         "True|False|True"},
        {"string indexing and assignment", "var s: string; begin s := 'Maïs'; Print(s[3]); s[1] := 'm'; Print(s) end.",
         "ï|maïs"},
        {"char loop", "var c: Char; s: string; begin for c := 'a' to 'e' do s := s + c; Print(s) end.", "abcde"},
        {"comments of the three forms", "begin { accolades } Print(1); (* étoiles *) // ligne\n Print(2) end.", "1|2"},
        {"case-insensitive identifiers", "VAR Total: integer; BEGIN total := 3; PRINT(TOTAL) END.", "3"},
        {"character codes in strings", "begin Print(Length('a'#13#10'b')); Print('l''été') end.", "4|l'été"},
        {"hexadecimal numbers", "begin Print($FF); Print($10 + 1) end.", "255|17"},
        {"variants", "var v: Variant; begin v := 3; v := v + 1; Print(v); v := 'texte'; Print(v + '!') end.",
         "4|texte!"},
        {"dates are numbers of days",
         "var d: TDateTime; begin d := EncodeDate(2024, 2, 28); d := d + 1; Print(DateToStr(d)) end.", "29/02/2024"},
        {"objects, nil and class tests",
         "var l: TStringList; o: TObject; begin Print(l = nil); l := TStringList.Create; o := l; Print(o <> nil); "
         "Print(o is TStringList); "
         "Print((o as TStringList).Count); Print(o.ClassName); Print(Assigned(o)) end.",
         "True|True|True|0|TStringList|True"},
        {"with on an object",
         "var l: TStringList; Count: Integer; begin l := TStringList.Create; Count := 5; with l do begin Add('a'); "
         "Add('b'); "
         "Print(Count); Strings[0] := 'z' end; Print(l[0]); Print(Count) end.",
         "2|z|5"},
        {"type casts",
         "var o: TObject; begin o := TStringList.Create; TStringList(o).Add('x'); Print(TStringList(o).Count); "
         "Print(Integer('A')); "
         "Print(Char(66)); Print(Integer(True)); Print(string(12) + '!'); Print(Double(3) / 2) end.",
         "1|65|B|1|12!|1,5"},
        {"a local hides a global",
         "var x: Integer; procedure P; var x: Integer; begin x := 5; Print(x) end; begin x := 1; P; Print(x) end.",
         "5|1"},
        {"short-circuit evaluation",
         "var l: TStringList; begin if (l <> nil) and (l.Count > 0) then Print('non') else Print('court-circuit') end.",
         "court-circuit"},
        {"nested begin and empty statements", "begin ; begin ; Print(1); ; end; ; end.", "1"},
    };
    // Rows share the fixture's engine and declare names such as i and s again, so each run has to
    // replace the previous program and its output. EXPECT_EQ lets the later rows run after a
    // mismatch, and the name tells which row failed.
    for (const ProgramCase& testCase : cases)
        EXPECT_EQ(run(QString::fromUtf8(testCase.source)), QString::fromUtf8(testCase.expected)) << testCase.name;
}

TEST_F(InterpreterTest, ExceptionsAndFinally)
{
    // The order of the output is the point here. An inner finally prints before the outer handler
    // does, giving "finally|boum". With break at i = 2, the first pass prints 1 and f, the second
    // only f, hence "1|f|f". Handlers are matched by class: EConvertError is passed over for a
    // division by zero, while a handler for Exception takes an EConvertError and E.ClassName still
    // gives the raised class. A bare raise keeps the message for the next handler.
    const ProgramCase cases[] = {
        {"except catches and finally runs",
         "begin try try raise Exception.Create('boum') finally Print('finally') end except on E: Exception do "
         "Print(E.Message) end end.",
         "finally|boum"},
        {"handlers chosen by class",
         "var x: Integer; begin x := 0; try Print(1 div x) except on E: EConvertError do Print('conv'); on E: "
         "EDivByZero do Print(E.ClassName) end end.",
         "EDivByZero"},
        {"ancestor class handler",
         "begin try StrToInt('abc') except on E: Exception do Print(E.ClassName + ': ' + E.Message) end end.",
         "EConvertError: 'abc' n'est pas une valeur entière correcte"},
        {"plain except block",
         "begin try raise Exception.Create('x') except Print('attrapée') end; Print('suite') end.", "attrapée|suite"},
        {"handler else",
         "begin try raise EAbort.Create('a') except on E: EConvertError do Print(1) else Print('autre') end end.",
         "autre"},
        {"re-raise",
         "begin try try raise Exception.Create('m') except Print('local'); raise end except on E: Exception do "
         "Print('haut ' + E.Message) end end.",
         "local|haut m"},
        {"finally runs on exit",
         "procedure P; begin try Exit finally Print('nettoyé') end end; begin P; Print('après') end.", "nettoyé|après"},
        {"finally runs on break",
         "var i: Integer; begin for i := 1 to 3 do try if i = 2 then break; Print(i) finally Print('f') end end.",
         "1|f|f"},
        {"exception from a called function",
         "procedure P; begin raise Exception.CreateFmt('code %d', [42]) end; begin try P except on E: Exception do "
         "Print(E.Message) end end.",
         "code 42"},
        {"integer overflow is catchable",
         "var i: Integer; begin i := MaxInt; try i := i + 1 except on E: EIntOverflow do Print(E.Message) end end.",
         "Débordement d'entier"},
    };
    for (const ProgramCase& testCase : cases)
        EXPECT_EQ(run(QString::fromUtf8(testCase.source)), QString::fromUtf8(testCase.expected)) << testCase.name;
}

TEST_F(InterpreterTest, RunTimeErrorsStopTheScriptWithClassAndPosition)
{
    struct ErrorCase {
        const char* source;
        const char* className;
        const char* message;
        // Line and column both count from 1, so a statement indented by two spaces starts at
        // column 3.
        int line;
        int column;
    };
    // Integer and floating division by zero have different classes, EDivByZero and EZeroDivide.
    // Overflow is checked against the variable's type: MaxInt + 1 for Integer, and twice
    // 9223372036854775807 for Int64. An index equal to the length is already out of range, as d[2]
    // is after SetLength(d, 2), and an array without elements has its own message.
    const ErrorCase cases[] = {
        {"var i: Integer;\nbegin\n  i := MaxInt;\n  i := i + 1;\nend.", "EIntOverflow", "Débordement d'entier", 4, 3},
        {"var i, z: Integer;\nbegin\n  z := 0;\n  i := 10 div z;\nend.", "EDivByZero", "Division par zéro", 4, 3},
        {"var z: Integer;\nbegin\n  Print(5 mod z)\nend.", "EDivByZero", "Division par zéro", 3, 3},
        {"var x: Double;\nbegin\n  x := 1 / x\nend.", "EZeroDivide", "Division flottante par zéro", 3, 3},
        {"var a: Int64;\nbegin\n  a := 9223372036854775807;\n  a := a * 2\nend.", "EIntOverflow",
         "Débordement d'entier", 4, 3},
        {"begin\n  raise Exception.Create('arrêt')\nend.", "Exception", "arrêt", 2, 3},
        {"var d: array of Integer;\nbegin\n  SetLength(d, 2);\n  d[2] := 1\nend.", "ERangeError",
         "Erreur de limites (indice 2)", 4, 3},
        {"var d: array of Integer;\nbegin\n  d[0] := 1\nend.", "ERangeError", "Erreur de limites (tableau vide)", 3, 3},
        {"var d: array of Integer;\nbegin\n  Print(d[0])\nend.", "ERangeError", "Erreur de limites (tableau vide)", 3,
         3},
        {"var l: TStringList;\nbegin\n  l.Add('x')\nend.", "EAccessViolation",
         "Violation d'accès : l'objet n'est pas créé (nil)", 3, 3},
        {"procedure P;\nbegin\n  StrToInt('1,5')\nend;\nbegin\n  P\nend.", "EConvertError",
         "'1,5' n'est pas une valeur entière correcte", 3, 3},
    };
    for (const ErrorCase& testCase : cases) {
        const std::optional<RuntimeError> error = runFailing(QString::fromUtf8(testCase.source));
        // The optional is dereferenced below, so a script that unexpectedly succeeds has to end
        // the test here. The rows after it are then not checked.
        ASSERT_TRUE(error) << testCase.source;
        EXPECT_EQ(error->className(), QString::fromUtf8(testCase.className)) << testCase.source;
        EXPECT_EQ(error->message(), QString::fromUtf8(testCase.message)) << testCase.source;
        EXPECT_EQ(error->line(), testCase.line) << testCase.source;
        EXPECT_EQ(error->column(), testCase.column) << testCase.source;
    }
}

TEST_F(InterpreterTest, CompileErrorsGiveLineColumnAndMessage)
{
    // Unlike run-time errors, these are expected at the offending token rather than at the start
    // of the statement: in "  Print(Total)" the unknown name is at column 9.
    struct CompileCase {
        const char* source;
        const char* message;
        int line;
        int column;
    };
    // Where the error lies depends on its kind. A missing ';' or 'then' is noticed at the token
    // found in its place, so the first is reported on the following line, at 3:3. A surplus
    // argument is reported at that argument (2:12), but missing ones at the routine's name (2:3).
    // An unclosed string or comment points back to its opening mark, whereas a text that stops too
    // early points just past its last character: "  Print(1);" ends at column 11, so 12 is
    // expected.
    const CompileCase cases[] = {
        {"begin\n  Inconnu := 1\nend.", "Identificateur inconnu : Inconnu", 2, 3},
        {"begin\n  Print(Total)\nend.", "Identificateur inconnu : Total", 2, 9},
        {"var s: TInconnu;\nbegin end.", "Identificateur inconnu : TInconnu", 1, 8},
        {"begin\n  Print(1)\n  Print(2)\nend.", "';' attendu", 3, 3},
        {"begin\n  if 1 < 2 Print(1)\nend.", "'then' attendu", 2, 12},
        {"var l: TStringList;\nbegin\n  l := TStringList.Create;\n  l.Ajouter('x')\nend.",
         "Identificateur inconnu : Ajouter", 4, 5},
        {"begin\n  Print('non terminée)\nend.", "Chaîne non terminée", 2, 9},
        {"var i: Integer;\nvar i: string;\nbegin end.", "Identificateur redéclaré : i", 2, 5},
        {"begin\n  Copy('abc')\nend.", "Paramètres insuffisants : Copy", 2, 3},
        {"begin\n  Print(1, 2)\nend.", "Trop de paramètres : Print", 2, 12},
        {"procedure P(var X: Integer); begin end;\nbegin\n  P(3)\nend.", "Variable attendue", 3, 5},
        {"var v: Variant;\nbegin\n  with v do ;\nend.", "with : objet d'une classe connue attendu", 3, 8},
        {"var i: Integer;\nbegin\n  case i of\n    i: Print(1)\n  end\nend.", "Expression constante attendue", 4, 5},
        {"begin\n  Print(1);", "Fin de texte inattendue", 2, 12},
        {"{ jamais fermé\nbegin end.", "Commentaire non terminé", 1, 1},
    };
    for (const CompileCase& testCase : cases) {
        m_engine.setText(QString::fromUtf8(testCase.source));
        // compileError() is dereferenced below, so a row that compiles ends the test here instead
        // of going on without an error to read.
        ASSERT_FALSE(m_engine.compile()) << testCase.source;
        EXPECT_EQ(m_engine.errorMessage(), QString::fromUtf8(testCase.message)) << testCase.source;
        EXPECT_EQ(m_engine.compileError()->line(), testCase.line) << testCase.source;
        EXPECT_EQ(m_engine.compileError()->column(), testCase.column) << testCase.source;
        EXPECT_EQ(m_engine.errorPosition(), QStringLiteral("%1:%2").arg(testCase.line).arg(testCase.column));
    }
}

TEST_F(InterpreterTest, AScriptThatDoesNotCompileRunsNothing)
{
    // Print('avant') is valid and stands before the unknown name, so an interpreter that compiled
    // as it went would already have printed it.
    m_engine.setText(QStringLiteral("begin Print('avant'); Inconnu; end."));
    // There is no call to compile() first: execute() compiles the new text itself and returns
    // false when that fails.
    EXPECT_FALSE(m_engine.execute());
    EXPECT_TRUE(m_output.isEmpty());
    EXPECT_EQ(m_engine.errorMessage(), QStringLiteral("Identificateur inconnu : Inconnu"));
}

TEST_F(InterpreterTest, StringBuiltinsKeepAccents)
{
    const ProgramCase cases[] = {
        {"length of accented text", "begin Print(Length('Éléphant à l''été')) end.", "16"},
        {"copy, pos, delete, insert",
         "var s: string; begin s := 'Crème brûlée'; Print(Copy(s, 7, 6)); Print(Pos('brû', s)); "
         "Delete(s, 1, 6); Print(s); Insert('La ', s, 1); Print(s) end.",
         "brûlée|7|brûlée|La brûlée"},
        {"copy beyond the end", "begin Print(Copy('abc', 2, 100)); Print(Copy('abc', 5, 1) = '') end.", "bc|True"},
        {"trim family",
         "begin Print('[' + Trim('  été  ') + ']'); Print('[' + TrimLeft('  a ') + ']'); Print('[' + TrimRight(' a  ') "
         "+ ']') end.",
         "[été]|[a ]|[ a]"},
        {"UpperCase changes ASCII only, AnsiUpperCase all",
         "begin Print(UpperCase('àbcé')); Print(AnsiUpperCase('àbcé')); Print(LowerCase('ÉTÉ a')) end.",
         "àBCé|ÀBCÉ|ÉtÉ a"},
        {"conversions",
         "begin Print(IntToStr(-42) + '!'); Print(StrToInt(' 12') + 1); Print(StrToIntDef('x', 7)); "
         "Print(StrToFloat('2,5') * 2) end.",
         "-42!|13|7|5"},
        {"StringReplace flags",
         "begin Print(StringReplace('a-b-c', '-', '+', [])); Print(StringReplace('a-b-c', '-', '+', [rfReplaceAll])); "
         "Print(StringReplace('Été été', 'été', 'x', [rfReplaceAll, rfIgnoreCase])) end.",
         "a+b-c|a+b+c|x x"},
        {"QuotedStr doubles quotes", "begin Print(QuotedStr('l''an')) end.", "'l''an'"},
        {"Format directives",
         "begin Print(Format('%s a %d ans, %.2f %%', ['Zoé', 7, 3.14159])); Print(Format('[%5d|%-4s]', [42, 'ab'])); "
         "Print(Format('%n', [1234567.891])); Print(Format('%x', [255])) end.",
         "Zoé a 7 ans, 3,14 %|[   42|ab  ]|1\u00A0234\u00A0567,89|FF"},
        {"Chr and Ord", "begin Print(Ord('é')); Print(Chr(65)) end.", "233|A"},
        {"Round is the old platform's banker's rounding",
         "begin Print(Round(2.5)); Print(Round(3.5)); Print(Round(-2.6)); Print(Trunc(-2.6)) end.", "2|4|-3|-2"},
        {"Abs keeps integers", "begin Print(Abs(-3)); Print(Abs(-2.5)) end.", "3|2,5"},
        {"Inc and Dec", "var i: Integer; begin i := 1; Inc(i); Inc(i, 10); Dec(i, 2); Print(i) end.", "10"},
        {"append in a loop", "var s: string; i: Integer; begin for i := 1 to 5 do s := s + IntToStr(i); Print(s) end.",
         "12345"},
        {"self append doubles", "var s: string; begin s := 'ab'; s := s + s; Print(s) end.", "abab"},
    };
    // Each row is compared independently, so one wrong builtin does not hide the results of the
    // others.
    for (const ProgramCase& testCase : cases)
        EXPECT_EQ(run(QString::fromUtf8(testCase.source)), QString::fromUtf8(testCase.expected)) << testCase.name;
}

TEST_F(InterpreterTest, StringListBehavesAsOnTheOldPlatform)
{
    // Text ends every item with CR LF, the last one included, but reading it also accepts a lone
    // LF and a last line without an ending, so 'x'#13#10'y'#10'z' gives three items. Comparisons
    // ignore case: 'HIVER' finds 'Hiver', and a sorted list places Mangue between abricot and
    // poire, where plain character codes would put the capital first. Writing Values for an
    // unknown name adds a "name=value" item.
    const ProgramCase cases[] = {
        {"add, count, default property",
         "var l: TStringList; begin l := TStringList.Create; try l.Add('un'); l.Add('deux'); Print(l.Count); "
         "Print(l[1]); Print(l.Strings[0]) finally l.Free end end.",
         "2|deux|un"},
        {"IndexOf ignores case",
         "var l: TStringList; begin l := TStringList.Create; l.Add('Été'); l.Add('Hiver'); Print(l.IndexOf('HIVER')); "
         "Print(l.IndexOf('x')) end.",
         "1|-1"},
        {"Text joins with CR LF",
         "var l: TStringList; begin l := TStringList.Create; l.Add('a'); l.Add('b'); Print(l.Text = "
         "'a'#13#10'b'#13#10) end.",
         "True"},
        {"Text splits lines",
         "var l: TStringList; begin l := TStringList.Create; l.Text := 'x'#13#10'y'#10'z'; Print(l.Count); Print(l[2]) "
         "end.",
         "3|z"},
        {"Delete and Clear",
         "var l: TStringList; begin l := TStringList.Create; l.Add('a'); l.Add('b'); l.Delete(0); Print(l[0]); "
         "l.Clear; Print(l.Count) end.",
         "b|0"},
        {"Sorted inserts in order",
         "var l: TStringList; begin l := TStringList.Create; l.Sorted := True; l.Add('poire'); l.Add('abricot'); "
         "l.Add('Mangue'); "
         "Print(l.CommaText) end.",
         "abricot,Mangue,poire"},
        {"assigning an element",
         "var l: TStringList; begin l := TStringList.Create; l.Add('a'); l[0] := 'b'; Print(l[0]) end.", "b"},
        {"Values by name",
         "var l: TStringList; begin l := TStringList.Create; l.Values['cle'] := 'valeur'; Print(l.Text = "
         "'cle=valeur'#13#10); Print(l.Values['CLE']) end.",
         "True|valeur"},
    };
    for (const ProgramCase& testCase : cases)
        EXPECT_EQ(run(QString::fromUtf8(testCase.source)), QString::fromUtf8(testCase.expected)) << testCase.name;
    // A bad list index has its own error class, not the ERangeError raised for arrays, and the
    // message carries the index asked for. This check stands outside the table because its rows
    // expect success.
    const std::optional<RuntimeError> error =
        runFailing(QStringLiteral("var l: TStringList; begin l := TStringList.Create; Print(l[3]) end."));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->className(), QStringLiteral("EStringListError"));
    EXPECT_EQ(error->message(), QStringLiteral("Indice de liste hors limites (3)"));
}

TEST_F(InterpreterTest, RunawayScriptsStopAtTheLimits)
{
    // The limit has to be set before the run and stays in force for the later scripts of this
    // test.
    m_engine.setStepLimit(10000);
    // The loop body is an empty statement, so the passes of the loop must count as steps by
    // themselves.
    std::optional<RuntimeError> error = runFailing(QStringLiteral("begin while True do ; end."));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->className(), QStringLiteral("EAbort"));
    // A script cannot catch the step limit to carry on.
    error = runFailing(QStringLiteral("begin while True do try while True do ; except Print('x') end end."));
    ASSERT_TRUE(error);
    // An empty output proves that the except block was not entered. Had it been, the outer loop
    // would have printed x and started the inner one again.
    EXPECT_TRUE(m_output.isEmpty());

    // P calls itself without end, so the nesting depth has to stop it. The test looks for the
    // limit's value in the message and leaves the rest of the wording free.
    m_engine.setRecursionLimit(50);
    error = runFailing(QStringLiteral("procedure P; begin P end; begin P end."));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->message().contains(QStringLiteral("50")));
}

// The engine must be re-entrant: a host function may replace the program while that very program
// is waiting for the function to return.
TEST_F(InterpreterTest, AScriptRunFromInsideAHostCallLeavesTheOuterRunIntact)
{
    // As when a script opens a modal window whose buttons run other scripts on the shared engine.
    m_unit.addFunction(QStringLiteral("procedure OuvreEditeur;"), [this](CallArguments&, const CallContext&) {
        // This clears the engine while the outer script is in the middle of its second statement.
        // The outer run therefore cannot depend on the program or variables the engine currently
        // holds.
        m_engine.clear();
        m_engine.setText(QStringLiteral("var x: Integer; begin x := 99; Print('interne') end."));
        // The inner script prints to the same output as the outer one, which is why 'interne'
        // comes first in the expected text.
        m_engine.execute();
        return Value();
    });
    // a is set before the nested run and b after it, so printing both shows that the outer
    // variables survived and that execution resumed at the right statement.
    EXPECT_EQ(run(QStringLiteral(
                  "var a, b: string; begin a := 'avant'; OuvreEditeur; b := 'après'; Print(a + ' ' + b) end.")),
              QStringLiteral("interne|avant après"));
}

TEST_F(InterpreterTest, HostCallsScriptFunctionsAndReadsVariables)
{
    m_engine.setText(QStringLiteral("var Total: Integer; function Ajoute(A: Integer; B: Integer = 10): Integer; "
                                    "begin Total := Total + A + B; Result := Total end; begin Total := 1 end."));
    // The run has to come first, because the main block gives Total the value 1 that the call
    // below builds on.
    ASSERT_TRUE(m_engine.execute());
    // The function is found whatever the case of its name, and B is left to its default: 1 + 5 +
    // 10 = 16.
    EXPECT_EQ(m_engine.callFunction(QStringLiteral("ajoute"), {Value(5)}).toInteger(), 16);
    // The call worked on the program's own global variable, so the host reads the new total there
    // and not the 1 left by the main block.
    EXPECT_EQ(m_engine.variable(QStringLiteral("TOTAL")).toInteger(), 16);
    // A second run starts with fresh variables.
    ASSERT_TRUE(m_engine.execute());
    // The 16 stored by the host's call does not carry over into the new run.
    EXPECT_EQ(m_engine.variable(QStringLiteral("Total")).toInteger(), 1);
}

} // namespace
} // namespace script::testing

// The rest of the language the stored scripts are written in: nested
// routines reaching their enclosing routine's variables, labels and goto.

#include "scripttestsupport.h"

#include "platform/script/object.h"

namespace script::testing {
namespace {

// A script that must run, with its printed values joined by '|'. The sources contain real line
// breaks, so they read like stored scripts.
struct LanguageCase {
    const char* name;
    const char* source;
    const char* expected;
};

// A script that must be refused at compile time, with the exact message and a position counted
// from 1.
struct MisuseCase {
    const char* source;
    const char* message;
    int line;
    int column;
};

// Adds two table runners to the common fixture. They are protected because TEST_F derives a class
// from the fixture for each test, and the test bodies call them from there.
class LanguageTest : public ScriptTest {
protected:
    // Runs the rows one after the other on the same engine. A mismatch is reported with the row's
    // name and does not stop the rows after it.
    void runCases(std::initializer_list<LanguageCase> cases)
    {
        for (const LanguageCase& testCase : cases)
            EXPECT_EQ(run(QString::fromUtf8(testCase.source)), QString::fromUtf8(testCase.expected)) << testCase.name;
    }
    // Only compiles the scripts and never executes them, so a row can describe code that would
    // also fail when run.
    void expectMisuse(std::initializer_list<MisuseCase> cases)
    {
        for (const MisuseCase& testCase : cases) {
            m_engine.setText(QString::fromUtf8(testCase.source));
            // ASSERT returns from this helper alone: if a script compiles by mistake, the
            // remaining rows of the table are skipped but the calling test goes on to its next
            // statement.
            ASSERT_FALSE(m_engine.compile()) << testCase.source;
            EXPECT_EQ(m_engine.errorMessage(), QString::fromUtf8(testCase.message)) << testCase.source;
            EXPECT_EQ(m_engine.errorPosition(), QStringLiteral("%1:%2").arg(testCase.line).arg(testCase.column))
                << testCase.source;
        }
    }
};

// A nested routine works on the variables of the call that encloses it, not on copies, and each
// call of the enclosing routine has its own set.
TEST_F(LanguageTest, NestedRoutinesReadAndWriteTheirEnclosingRoutinesVariables)
{
    // In the second row base is 5 and total starts at 100: Porter(1) makes it 106 and Porter(10)
    // makes it 121, which the nested procedure also stores as the function's Result. In the third,
    // each call of Milieu has its own local, so the count restarts for n = 1, while Noter adds to
    // the trace of the surrounding Externe. Externe(1) runs before Externe(2) prints, so the inner
    // trace comes out first.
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

TEST_F(LanguageTest, RecordsAreCopiedByValue)
{
    // The copy is deep: changing b.adresse.ville leaves a's town alone. In the second row p starts
    // as (7, 8). Deplacer prints 107 from its own copy, Pousser raises the real y to 9, and
    // Doubler receives the field p.x itself and makes it 14. The comma in "14,9" is the script's
    // separator, not a decimal mark. In the third, t[i] := l stores a separate record on each
    // pass, so the three elements differ although they come from one variable, and clearing t[2].n
    // changes nothing else.
    runCases({
        {"fields, nested records and assignment by value",
         "type TAdresse = record rue, ville: string; end;\n"
         "  TFerme = record nom: string; surface: Double; adresse: TAdresse; end;\n"
         "var a, b: TFerme;\n"
         "begin\n"
         "  a.nom := 'Bourg'; a.surface := 12.5; a.adresse.ville := 'Rennes';\n"
         "  b := a;\n"
         "  b.nom := 'Motte'; b.adresse.ville := 'Vitré';\n"
         "  Print(a.nom + ' ' + a.adresse.ville + ' ' + FloatToStr(a.surface));\n"
         "  Print(b.nom + ' ' + b.adresse.ville + ' ' + FloatToStr(b.surface));\n"
         "end.",
         "Bourg Rennes 12,5|Motte Vitré 12,5"},
        {"parameters by value, var parameters and results",
         "type TPoint = record x, y: Integer; end;\n"
         "procedure Deplacer(p: TPoint); begin p.x := p.x + 100; Print(p.x); end;\n"
         "procedure Pousser(var p: TPoint); begin p.y := p.y + 1; end;\n"
         "procedure Doubler(var n: Integer); begin n := n * 2; end;\n"
         "function Origine: TPoint; begin Result.x := 7; Result.y := 8; end;\n"
         "var p: TPoint;\n"
         "begin\n"
         "  p := Origine;\n"
         "  Deplacer(p); Pousser(p); Doubler(p.x);\n"
         "  Print(IntToStr(p.x) + ',' + IntToStr(p.y));\n"
         "  Print(Origine.y);\n"
         "end.",
         "107|14,9|8"},
        {"records in arrays and fresh fields in every variable",
         "type TLigne = record code: string; n: Integer; end;\n"
         "var t: array[1..3] of TLigne; l: TLigne; i: Integer;\n"
         "begin\n"
         "  for i := 1 to 3 do begin l.code := 'L' + IntToStr(i); l.n := i * i; t[i] := l; end;\n"
         "  t[2].n := 0;\n"
         "  for i := 1 to 3 do Print(t[i].code + '=' + IntToStr(t[i].n));\n"
         "  Print(l.n);\n"
         "end.",
         "L1=1|L2=0|L3=9|9"},
    });
    // The position is that of the field's name, not of the record variable before it, and for a
    // repeated field that of its second appearance.
    expectMisuse({
        {"type TPoint = record x, y: Integer; end;\nvar p: TPoint;\nbegin\n  p.z := 1;\nend.",
         "Identificateur inconnu : z", 4, 5},
        {"type TPoint = record x, x: Integer; end;\nbegin end.", "Identificateur redéclaré : x", 1, 25},
    });
}

TEST_F(LanguageTest, SetsOfEnumerationsCharactersAndRanges)
{
    // In the first row the set holds ordinals 0, 1, 2 and 4. Adding 3 and removing 0 leaves 1 to
    // 4, and excluding Dimanche, which is not in it, changes nothing. In the second, + merges the
    // 3 common to both sets, and <= and >= test inclusion, so [2, 3] <= a is true. In the third,
    // 'a'..'e', 'x' and 'z' make 7 letters, while the copy taken before Include still lacks 'z'.
    runCases({
        {"literals, in, Include and Exclude on a set of an enumeration",
         "type TJour = (Lundi, Mardi, Mercredi, Jeudi, Vendredi, Samedi, Dimanche);\n"
         "  TJours = set of TJour;\n"
         "var ouvres: TJours; j: TJour;\n"
         "begin\n"
         "  ouvres := [Lundi..Mercredi, Vendredi];\n"
         "  Include(ouvres, Jeudi); Exclude(ouvres, Lundi); Exclude(ouvres, Dimanche);\n"
         "  for j := Lundi to Dimanche do if j in ouvres then Print(Ord(j));\n"
         "  Print(Samedi in ouvres);\n"
         "end.",
         "1|2|3|4|False"},
        {"union, difference, intersection and comparisons",
         "var a, b, c: set of 0..20;\n"
         "begin\n"
         "  a := [1, 2, 3]; b := [3, 4];\n"
         "  c := a + b; Print((c = [1..4]) and (c >= a) and (a <= c));\n"
         "  c := a - b; Print((c = [1, 2]) and not (3 in c));\n"
         "  c := a * b; Print((c = [3]) and (c <> a));\n"
         "  c := a * [7]; Print(c = []);\n"
         "  Print([2, 3] <= a);\n"
         "end.",
         "True|True|True|True|True"},
        {"sets of characters and a copy that does not follow",
         "var lettres, copie: set of Char; c: Char; n: Integer;\n"
         "begin\n"
         "  lettres := ['a'..'e', 'x'];\n"
         "  copie := lettres; Include(lettres, 'z');\n"
         "  for c := 'a' to 'z' do if c in lettres then n := n + 1;\n"
         "  Print(n); Print('z' in copie); Print('c' in copie);\n"
         "end.",
         "7|False|True"},
    });
    // The element type must be ordinal and small: Byte, with its 256 values, is accepted in the
    // last row, but Integer is refused. An operator that sets do not have is reported at the
    // operator, column 10.
    expectMisuse({
        {"var s: set of Integer;\nbegin end.", "Ensemble trop grand : Integer", 1, 15},
        {"var s: set of Double;\nbegin end.", "Type ordinal attendu", 1, 15},
        {"var a: set of Byte;\nbegin\n  a := a / [1];\nend.", "Opérateur non applicable à un ensemble", 3, 10},
    });
}

TEST_F(LanguageTest, ProceduralVariablesHoldRoutinesTakenWithAt)
{
    // The @ takes the routine without calling it, and naming the variable with arguments calls
    // whichever routine it holds at that moment: calcul(3, 4) gives 7 with Somme, then 12 with
    // Produit, printed as 13 after the + 1. A variable not yet given a routine is not Assigned.
    runCases({
        {"procedure and function variables, reassigned and called",
         "type TAction = procedure(const s: string);\n"
         "  TCalcul = function(a, b: Integer): Integer;\n"
         "procedure Dire(const s: string); begin Print('dit ' + s); end;\n"
         "procedure Crier(const s: string); begin Print(UpperCase(s) + ' !'); end;\n"
         "function Somme(a, b: Integer): Integer; begin Result := a + b; end;\n"
         "function Produit(a, b: Integer): Integer; begin Result := a * b; end;\n"
         "var action: TAction; calcul: TCalcul; i: Integer;\n"
         "begin\n"
         "  Print(Assigned(action));\n"
         "  action := @Dire; action('bonjour');\n"
         "  action := @Crier; action('bonjour');\n"
         "  calcul := @Somme; i := calcul(3, 4); Print(i);\n"
         "  calcul := @Produit; Print(calcul(3, 4) + 1);\n"
         "  Print(Assigned(calcul));\n"
         "end.",
         "False|dit bonjour|BONJOUR !|7|13|True"},
    });
    // The @ accepts outer-level routines written in the script. The host's ShowMessage and the
    // nested Q are both refused while compiling, at the name after the @.
    expectMisuse({
        {"var p: procedure;\nbegin\n  p := @Absente;\nend.", "Identificateur inconnu : Absente", 3, 9},
        {"var p: procedure(const s: string);\nbegin\n  p := @ShowMessage;\nend.",
         "@ : routine du script attendue : ShowMessage", 3, 9},
        {"procedure P;\n  procedure Q; begin end;\nvar x: procedure;\nbegin\n  x := @Q;\nend;\nbegin end.",
         "@ sur une routine imbriquée non pris en charge : Q", 5, 9},
    });
    // Calling a procedural variable that was never set is valid code, so it compiles and fails
    // only when the call is reached, with the same class as using an object that is nil.
    const auto error = runFailing(QStringLiteral("var p: procedure; begin p end."));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->className(), QStringLiteral("EAccessViolation"));
}

// A host object whose event the script sets with "@Handler"; the host calls it later.
class ButtonObject : public Object {
public:
    using Object::Object;
    // Holds whatever the script assigned to the event. The property's accessors in the test below
    // read and write it.
    Value onClick;
};

// Follows an event through its whole path: the script stores a routine in a host object's
// property, the main block ends, and the host later calls that routine with a sender.
TEST_F(LanguageTest, AnEventPropertySetWithAtIsCalledByTheHost)
{
    // The event type is registered before the property that refers to it by name. Its parameter
    // list is what gives the handler its Sender.
    m_unit.addType(QStringLiteral("TNotifyEvent"), QStringLiteral("procedure(Sender: TObject) of object"));
    ClassInfo& button = m_unit.addClass(QStringLiteral("TBouton"), QStringLiteral("TPersistent"));
    button.addProperty(
        QStringLiteral("OnClick"), QStringLiteral("TNotifyEvent"),
        [](Object& instance, const Value*) { return static_cast<ButtonObject&>(instance).onClick; },
        [](Object& instance, const Value*, const Value& value) {
            // The cast holds because the one TBouton made in this test is built as a ButtonObject.
            // Any other kind of object registered under this class would make it undefined
            // behaviour.
            static_cast<ButtonObject&>(instance).onClick = value;
        });
    // The object is given its class description, from which Sender.ClassName gets "TBouton".
    auto ok = std::make_shared<ButtonObject>(&button);
    // The script names Bouton without declaring it, so the object has to be known to the engine
    // before the script is compiled.
    m_engine.addObject(QStringLiteral("Bouton"), ok);
    // The output is just "True": assigning the handler must not call it, and reading the property
    // back must give something Assigned accepts.
    EXPECT_EQ(
        run(QStringLiteral("var clics: Integer;\n"
                           "procedure BoutonClick(Sender: TObject);\n"
                           "begin clics := clics + 1; Print('clic ' + IntToStr(clics) + ' ' + Sender.ClassName); end;\n"
                           "begin Bouton.OnClick := @BoutonClick; Print(Assigned(Bouton.OnClick)) end.")),
        QStringLiteral("True"));
    // Drops the "True" of the main block, so that what follows is the handler's output alone.
    m_output.clear();
    // Two calls in a row show that the script's global variables outlive its main block: clics
    // goes from 0 to 1, then to 2. The pointer is cast to Object so that the value holds it as the
    // base type the host interface works with.
    m_engine.callProcedure(ok->onClick, {Value(std::static_pointer_cast<Object>(ok))});
    m_engine.callProcedure(ok->onClick, {Value(std::static_pointer_cast<Object>(ok))});
    EXPECT_EQ(m_output, QStringList({"clic 1 TBouton", "clic 2 TBouton"}));
    // An event that was never set reaches the host as nil. Calling it throws a RuntimeError that
    // host code has to catch.
    EXPECT_THROW(m_engine.callProcedure(Value::nil()), RuntimeError);
}

TEST_F(LanguageTest, ScriptClassesWithInheritanceVirtualMethodsAndInherited)
{
    // Presenter is written once in TAnimal, yet for b it calls TChien's Cri, because virtual calls
    // follow the object and not the type of the variable. TChien.Create runs the inherited
    // constructor first and then replaces its 2 legs by 4; the other order would leave 2. In the
    // second row c and d are the same object, and each Ajouter calls the ancestor twice, once with
    // a bare inherited and once by name, so two calls give 4. Free then runs the destructor
    // TDouble inherits.
    runCases({
        {"fields, constructors, virtual methods, inherited, Self, is and as",
         "type\n"
         "  TAnimal = class\n"
         "  private\n"
         "    FNom: string;\n"
         "  public\n"
         "    Pattes: Integer;\n"
         "    constructor Create(const nom: string);\n"
         "    function Cri: string; virtual;\n"
         "    function Presenter: string;\n"
         "  end;\n"
         "  TChien = class(TAnimal)\n"
         "    constructor Create(const nom: string);\n"
         "    function Cri: string; override;\n"
         "    procedure Renommer(const nom: string);\n"
         "  end;\n"
         "constructor TAnimal.Create(const nom: string);\n"
         "begin FNom := nom; Pattes := 2; end;\n"
         "function TAnimal.Cri: string; begin Result := '...'; end;\n"
         "function TAnimal.Presenter: string; begin Result := FNom + ' fait ' + Cri; end;\n"
         "constructor TChien.Create(const nom: string);\n"
         "begin inherited Create(nom); Pattes := 4; end;\n"
         "function TChien.Cri: string; begin Result := 'ouaf (' + inherited Cri + ')'; end;\n"
         "procedure TChien.Renommer(const nom: string); begin Self.FNom := nom; end;\n"
         "var a, b: TAnimal;\n"
         "begin\n"
         "  a := TAnimal.Create('Coco');\n"
         "  b := TChien.Create('Rex');\n"
         "  Print(a.Presenter); Print(b.Presenter);\n"
         "  Print(IntToStr(a.Pattes) + ' ' + IntToStr(b.Pattes));\n"
         "  Print((b is TChien) and (b is TAnimal) and not (a is TChien));\n"
         "  (b as TChien).Renommer('Médor'); Print(b.Presenter + ' ' + b.ClassName);\n"
         "  b.Free;\n"
         "end.",
         "Coco fait ...|Rex fait ouaf (...)|2 4|True|Médor fait ouaf (...) TChien"},
        {"destructors run on Free, objects are references, TObject's Create is inherited",
         "type\n"
         "  TCompteur = class\n"
         "    n: Integer;\n"
         "    procedure Ajouter; virtual;\n"
         "    destructor Destroy; override;\n"
         "  end;\n"
         "  TDouble = class(TCompteur)\n"
         "    procedure Ajouter; override;\n"
         "  end;\n"
         "procedure TCompteur.Ajouter; begin n := n + 1; end;\n"
         "destructor TCompteur.Destroy; begin Print('détruit ' + IntToStr(n)); inherited Destroy; end;\n"
         "procedure TDouble.Ajouter; begin inherited; inherited Ajouter; end;\n"
         "var c, d: TCompteur;\n"
         "begin\n"
         "  c := TDouble.Create; d := c;\n"
         "  c.Ajouter; d.Ajouter;\n"
         "  Print(c.n);\n"
         "  c.Free;\n"
         "end.",
         "4|détruit 4"},
    });
    // A method declared without a body is reported at its declaration, since there is no later
    // place to point to. An override needs a virtual method of that name in an ancestor. The last
    // row refuses Exception as a base class, although a script class may descend from TStringList,
    // as the next test shows.
    expectMisuse({
        {"type TA = class\n  procedure P;\nend;\nbegin end.", "Déclaration forward non résolue : TA.P", 2, 3},
        {"type TA = class\n  x: Integer;\nend;\nvar a: TA;\nbegin\n  a := TA.Create;\n  a.y := 1;\nend.",
         "Identificateur inconnu : y", 7, 5},
        {"type TA = class\n  procedure P; override;\nend;\nbegin end.",
         "Méthode virtuelle introuvable dans l'ancêtre : P", 2, 3},
        {"type TL = class(Exception)\nend;\nbegin end.",
         "Une classe du script ne descend pas de la classe de l'application Exception", 1, 17},
    });
    // Declaring a variable of a class does not create an object. It holds nil until Create is
    // called, so writing a field through it fails when the statement runs.
    const auto error = runFailing(QStringLiteral("type TA = class x: Integer; end;\nvar a: TA;\nbegin a.x := 1 end."));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->className(), QStringLiteral("EAccessViolation"));
}

TEST_F(LanguageTest, AScriptClassDescendsFromARegisteredClass)
{
    // Inside the script's methods, the plain names Add, Count and CommaText reach the host class's
    // members on the same object. Host and script methods can therefore be mixed: two names are
    // added through Ajouter with the prefix and one directly through Add, and Count sees 3.
    // CommaText quotes items that contain a space. The object answers to both classes, but
    // ClassName gives the script's own.
    runCases({
        {"a string list of the script's own, with the host's members and its own",
         "type TListeNoms = class(TStringList)\n"
         "    Prefixe: string;\n"
         "    procedure Ajouter(const nom: string);\n"
         "    function Resume: string;\n"
         "  end;\n"
         "procedure TListeNoms.Ajouter(const nom: string); begin Add(Prefixe + nom); end;\n"
         "function TListeNoms.Resume: string; begin Result := IntToStr(Count) + ' : ' + CommaText; end;\n"
         "var l: TListeNoms;\n"
         "begin\n"
         "  l := TListeNoms.Create; l.Prefixe := 'M. ';\n"
         "  l.Ajouter('Durand'); l.Ajouter('Martin'); l.Add('Mme Petit');\n"
         "  l.Sorted := True;\n"
         "  Print(l.Resume); Print(l[0]); Print(l.ClassName);\n"
         "  Print((l is TStringList) and (l is TListeNoms));\n"
         "end.",
         "3 : \"M. Durand\",\"M. Martin\",\"Mme Petit\"|M. Durand|TListeNoms|True"},
    });
}

TEST_F(LanguageTest, PropertiesOfScriptClassesReadAndWriteFieldsOrMethods)
{
    // Nom goes straight to its field, while assigning Surface calls SetSurface. The second
    // assignment reads 12.5, doubles it and passes 25 to the setter, so Changements reaches 2. The
    // setter writes FSurface rather than Surface, because assigning the property there would call
    // the setter again without end. GetHectares reads the property, which leads back to the same
    // field.
    runCases({
        {"a property over a field and one over methods",
         "type TFerme = class\n"
         "  private\n"
         "    FNom: string; FSurface: Double; FChangements: Integer;\n"
         "    function GetHectares: string;\n"
         "    procedure SetSurface(valeur: Double);\n"
         "  public\n"
         "    property Nom: string read FNom write FNom;\n"
         "    property Surface: Double read FSurface write SetSurface;\n"
         "    property Hectares: string read GetHectares;\n"
         "    property Changements: Integer read FChangements;\n"
         "  end;\n"
         "function TFerme.GetHectares: string; begin Result := FloatToStr(Surface) + ' ha'; end;\n"
         "procedure TFerme.SetSurface(valeur: Double);\n"
         "begin FSurface := valeur; FChangements := FChangements + 1; end;\n"
         "var f: TFerme;\n"
         "begin\n"
         "  f := TFerme.Create; f.Nom := 'Bourg'; f.Surface := 12.5; f.Surface := f.Surface * 2;\n"
         "  Print(f.Nom + ' ' + f.Hectares + ' ' + IntToStr(f.Changements));\n"
         "end.",
         "Bourg 25 ha 2"},
    });
    // Writing to a property without a write part is reported at the start of the assignment,
    // column 3, and not at the property's name as for an unknown member. An accessor that does not
    // exist is reported where the declaration names it.
    expectMisuse({
        {"type TA = class\n  FN: Integer;\n  property N: Integer read FN;\nend;\nvar a: TA;\nbegin\n"
         "  a := TA.Create;\n  a.N := 1;\nend.",
         "La propriété N est en lecture seule", 8, 3},
        {"type TA = class\n  property N: Integer read Absent;\nend;\nbegin end.",
         "Champ ou méthode d'accès attendu : Absent", 2, 28},
    });
}

TEST_F(LanguageTest, GotoLeavesLoopsAndJumpsWithinItsRoutine)
{
    // With i = 1 the product reaches 10 at most, so 12 is first met at 2 x 6, and both loop
    // variables keep their values after the jump. In the second row n is tested before it is
    // printed, so the jump at 4 leaves "1|2|3", and label 99 stands on an empty statement just
    // before the end. In the third, the target lies outside the try block, so the finally part
    // runs before the statement at the label.
    runCases({
        {"a goto out of two loops",
         "label trouve;\n"
         "var i, j: Integer;\n"
         "begin\n"
         "  for i := 1 to 10 do\n"
         "    for j := 1 to 10 do\n"
         "      if i * j = 12 then goto trouve;\n"
         "  Print('jamais');\n"
         "trouve:\n"
         "  Print(IntToStr(i) + 'x' + IntToStr(j));\n"
         "end.",
         "2x6"},
        {"a backward goto makes a loop, a numeric label ends the routine",
         "procedure Compter;\n"
         "label encore, 99;\n"
         "var n: Integer;\n"
         "begin\n"
         "  n := 0;\n"
         "encore:\n"
         "  n := n + 1;\n"
         "  if n = 4 then goto 99;\n"
         "  Print(n);\n"
         "  goto encore;\n"
         "99: end;\n"
         "begin Compter end.",
         "1|2|3"},
        {"leaving a try block runs its finally part",
         "label dehors;\n"
         "begin\n"
         "  try\n"
         "    while True do\n"
         "      begin Print('dedans'); goto dehors; end;\n"
         "  finally\n"
         "    Print('finally');\n"
         "  end;\n"
         "dehors: Print('fin');\n"
         "end.",
         "dedans|finally|fin"},
    });
}

TEST_F(LanguageTest, GotoMisuseIsReportedWhereItIs)
{
    // A label must be declared, placed exactly once if a goto uses it, and reachable from that
    // goto. A label that is never placed is reported at the goto, and one placed twice at its
    // second position. Jumping out of a loop is allowed, as the previous test shows, but jumping
    // into one is refused: the loop would be entered without its variable being set.
    expectMisuse({
        {"begin\n  goto fin;\nend.", "Étiquette non déclarée : fin", 2, 8},
        {"label fin;\nbegin\n  goto fin;\nend.", "Étiquette non placée : fin", 3, 8},
        {"label a;\nbegin\n  a: Print(1);\n  a: Print(2);\nend.", "Étiquette déjà placée : a", 4, 3},
        {"label dedans;\nvar i: Integer;\nbegin\n  goto dedans;\n  for i := 1 to 2 do\n  begin\n"
         "    dedans: Print(i);\n  end;\nend.",
         "goto vers une étiquette d'une autre suite d'instructions : dedans", 4, 8},
        {"label a, a;\nbegin end.", "Identificateur redéclaré : a", 1, 10},
    });
}

} // namespace
} // namespace script::testing

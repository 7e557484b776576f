// Ordinal types as the old platform's scripts used them: the bounds High and
// Low give, the ranges of the narrow integer types with their wrap-around, and
// case labels that must each stand for their own values.

#include "scripttestsupport.h"

#include "platform/script/object.h"
#include "platform/script/operations.h"

namespace script::testing {
namespace {

// Adds nothing to ScriptTest but the suite name. GoogleTest builds a new fixture for each test, so
// each starts with its own unit, engine and output list; scripts run one after another inside a
// test share them, and run() empties the output before each.
class OrdinalTest : public ScriptTest {};

// Each expression goes into a script of its own and is compared as printed text, so the kind of
// the result counts as well as its value: High(Boolean) has to print True, not 1, while an
// enumeration bound prints as its number.
TEST_F(OrdinalTest, HighAndLowGiveTheBoundsOfTypesVariablesAndArrays)
{
    struct Case {
        const char* expression;
        const char* expected;
    };
    // Dynamic arrays and strings differ at the top: after SetLength(d, 5) the indices run 0 to 4,
    // so High(d) is 4, but High(s) for 'abcde' is 5, its length. High(Int64) div 2 must stay in
    // integer arithmetic, since a double could not hold all the digits of 4611686018427387903.
    const Case cases[] = {
        {"High(Integer)", "2147483647"},
        {"Low(Integer)", "-2147483648"},
        {"High(LongInt)", "2147483647"},
        {"High(Int64)", "9223372036854775807"},
        {"Low(Int64)", "-9223372036854775808"},
        {"High(Byte)", "255"},
        {"Low(Byte)", "0"},
        {"High(Word)", "65535"},
        {"Low(ShortInt)", "-128"},
        {"High(ShortInt)", "127"},
        {"Low(SmallInt)", "-32768"},
        {"High(SmallInt)", "32767"},
        {"High(Cardinal)", "4294967295"},
        {"Low(Cardinal)", "0"},
        {"High(LongWord)", "4294967295"},
        {"High(Boolean)", "True"},
        {"Low(Boolean)", "False"},
        {"Ord(High(Char))", "65535"},
        {"Ord(Low(Char))", "0"},
        {"High(TCouleur)", "2"},
        {"Ord(Low(TCouleur))", "0"},
        {"High(TFloatFormat)", "4"},
        {"High(TTable)", "7"},
        {"Low(TTable)", "3"},
        {"High(t)", "7"},
        {"Low(t)", "3"},
        {"High(d)", "4"},
        {"Low(d)", "0"},
        {"High(b)", "255"},
        {"High(i)", "2147483647"},
        {"Low(n)", "-9223372036854775808"},
        {"High(s)", "5"},
        {"High(Integer) - 1", "2147483646"},
        {"High(Int64) div 2", "4611686018427387903"},
    };
    for (const Case& testCase : cases) {
        // The sizes of d and s are set before Print because their bounds depend on the run-time
        // content. The variables b, i and n are left unassigned, since their bounds come from the
        // type alone.
        const QString source = QStringLiteral("type TCouleur = (Rouge, Vert, Bleu); TTable = array[3..7] of Integer;\n"
                                              "var t: TTable; d: array of Integer; b: Byte; i: Integer; n: Int64; "
                                              "s: string;\n"
                                              "begin SetLength(d, 5); s := 'abcde'; Print(%1) end.")
                                   .arg(QString::fromUtf8(testCase.expression));
        EXPECT_EQ(run(source), QString::fromUtf8(testCase.expected)) << testCase.expression;
    }
}

TEST_F(OrdinalTest, BoundsAreConstantsForDeclarationsAndLoops)
{
    // Plus needs High(Byte) while constants are being declared: 255 + 1 = 256. Low(Byte)..3 gives
    // t the indices 0 to 3, so the loop adds 0 + 1 + 2 + 3 = 6. The script never assigns total
    // first, so the result also relies on it starting at zero.
    EXPECT_EQ(run(QStringLiteral("const Plus = High(Byte) + 1;\n"
                                 "var t: array[Low(Byte)..3] of Integer; k, total: Integer;\n"
                                 "begin\n"
                                 "  for k := Low(t) to High(t) do total := total + k;\n"
                                 "  Print(Plus); Print(total)\n"
                                 "end.")),
              QStringLiteral("256|6"));
}

TEST_F(OrdinalTest, HighOfATypeWithoutOrdinalBoundsIsACompileError)
{
    for (const char* type : {"Double", "string", "TStringList"}) {
        m_engine.setText(QStringLiteral("begin\n  Print(High(%1))\nend.").arg(QString::fromUtf8(type)));
        // ASSERT rather than EXPECT, because a script that compiled would have no error position
        // or message worth comparing; it ends the whole test at the first such type.
        ASSERT_FALSE(m_engine.compile()) << type;
        EXPECT_EQ(m_engine.errorPosition(), QStringLiteral("2:14")) << type;
        EXPECT_EQ(m_engine.errorMessage(), QStringLiteral("Type ordinal ou tableau statique attendu : %1").arg(type));
    }
}

// Wrapping belongs to the store, not to the arithmetic: with b at 255, Print(b + 1) gives 256,
// while b := b + 1 leaves 0. Plain assignment, Inc, Dec and array elements all have to follow the
// same rule.
TEST_F(OrdinalTest, NarrowIntegersWrapAroundAsTheOldPlatformStoredThem)
{
    struct Case {
        const char* declarations;
        const char* statements;
        const char* expected;
    };
    // The expected value is the stored one moved by whole multiples of the type's size until it
    // lies in range: 1000 - 3 * 256 = 232 for a Byte, 200 - 256 = -56 for a ShortInt, 40000 -
    // 65536 = -25536 for a SmallInt. In the last row 300 single steps from zero wrap once on the
    // way and end at 300 - 256 = 44.
    const Case cases[] = {
        {"b: Byte;", "b := 255 + 1; Print(b)", "0"},
        {"b: Byte;", "b := 255; b := b + 1; Print(b)", "0"},
        {"b: Byte;", "b := 255; Print(b + 1)", "256"},
        {"b: Byte;", "b := 0; Dec(b); Print(b)", "255"},
        {"b: Byte;", "b := 250; Inc(b, 10); Print(b)", "4"},
        {"b: Byte;", "b := -1; Print(b)", "255"},
        {"b: Byte;", "b := 1000; Print(b)", "232"},
        {"w: Word;", "w := 65535; Inc(w); Print(w)", "0"},
        {"w: Word;", "w := -2; Print(w)", "65534"},
        {"s: ShortInt;", "s := 127; s := s + 1; Print(s)", "-128"},
        {"s: ShortInt;", "s := 200; Print(s)", "-56"},
        {"s: ShortInt;", "s := -129; Print(s)", "127"},
        {"m: SmallInt;", "m := 32767; Inc(m); Print(m)", "-32768"},
        {"m: SmallInt;", "m := 40000; Print(m)", "-25536"},
        {"c: Cardinal;", "c := -1; Print(c)", "4294967295"},
        {"c: Cardinal;", "c := 4294967295; Inc(c); Print(c)", "0"},
        {"c: LongWord;", "c := 4294967296 + 7; Print(c)", "7"},
        {"a: array[0..1] of Byte;", "a[1] := 300; Print(a[1])", "44"},
        {"b: Byte; k: Integer;", "for k := 1 to 300 do b := b + 1; Print(b)", "44"},
    };
    for (const Case& testCase : cases) {
        const QString source =
            QStringLiteral("var %1\nbegin %2 end.")
                .arg(QString::fromUtf8(testCase.declarations), QString::fromUtf8(testCase.statements));
        EXPECT_EQ(run(source), QString::fromUtf8(testCase.expected)) << testCase.statements;
    }
}

TEST_F(OrdinalTest, NarrowIntegerParametersAndResultsWrapToo)
{
    // Suivant(255) wraps on the result: 255 + 1 = 256 becomes 0. Suivant(256) wraps on the way in:
    // b is already 0, so the result is 1. Monter writes 65535 + 2 = 65537 through its var
    // parameter, which must wrap to 1 in the caller's own w.
    EXPECT_EQ(
        run(QStringLiteral("function Suivant(b: Byte): Byte;\n"
                           "begin Result := b + 1 end;\n"
                           "procedure Monter(var w: Word); begin w := w + 2 end;\n"
                           "var w: Word;\n"
                           "begin Print(Suivant(255)); Print(Suivant(256)); w := 65535; Monter(w); Print(w) end.")),
        QStringLiteral("0|1|1"));
}

TEST_F(OrdinalTest, DuplicateCaseLabelsAreCompileErrorsAtTheRepeatedLabel)
{
    // The line and column are where the repeated label is expected to start, counted from 1 in the
    // whole generated script and not within the labels text.
    struct Case {
        const char* labels;
        int line;
        int column;
    };
    // A repeat is any shared value, not just equal text: 1..3 and 3..9 meet only at 3, Bleu is 2
    // by its place in the enumeration, and constant expressions count by their result. The error
    // falls on the later label even when it is the wider one, as with 4 followed by 1..5.
    const Case cases[] = {
        {"1: Print(1);\n    1: Print(2)", 6, 5},
        {"1, 2: Print(1);\n    3, 2: Print(2)", 6, 8},
        {"1..5: Print(1);\n    4: Print(2)", 6, 5},
        {"4: Print(1);\n    1..5: Print(2)", 6, 5},
        {"1..3: Print(1);\n    3..9: Print(2)", 6, 5},
        {"1, 1: Print(1)", 5, 8},
        {"Bleu: Print(1);\n    2: Print(2)", 6, 5},
        {"High(Byte): Print(1);\n    255: Print(2)", 6, 5},
        // Labels out of order: the earlier label overlapped may lie anywhere.
        {"20..29: Print(1);\n    1..3: Print(2);\n    7: Print(3);\n    25..40: Print(4)", 8, 5},
        {"20..29: Print(1);\n    1..3: Print(2);\n    7: Print(3);\n    4..6, 8..20: Print(4)", 8, 11},
        {"30..39, 10..19: Print(1);\n    0..9: Print(2);\n    5..35: Print(3)", 7, 5},
        // A real or a date equals the integer of the same value.
        {"2.5: Print(1);\n    1..3: Print(2)", 6, 5},
        {"1..3: Print(1);\n    3.0: Print(2)", 6, 5},
        {"-9223372036854775807 - 1: Print(1);\n    Low(Int64): Print(2)", 6, 5},
        {"'b'..'d': Print(1);\n    'c': Print(2)", 6, 5},
        {"True: Print(1);\n    False..True: Print(2)", 6, 5},
    };
    for (const Case& testCase : cases) {
        // Four lines precede the labels and the first label follows four spaces, so it stands at
        // 5:5. Each further arm brings its own line break and the same indent, which puts the
        // second at 6:5; in "3, 2" on that line the 2 is at column 8. Changing this template
        // shifts every expected position in the table.
        m_engine.setText(
            QStringLiteral("type TCouleur = (Rouge, Vert, Bleu);\nvar i: Integer;\nbegin\n  case i of\n    "
                           "%1\n  end\nend.")
                .arg(QString::fromUtf8(testCase.labels)));
        ASSERT_FALSE(m_engine.compile()) << testCase.labels;
        EXPECT_EQ(m_engine.errorMessage(), QString::fromUtf8("Étiquette de case en double")) << testCase.labels;
        EXPECT_EQ(m_engine.errorPosition(), QStringLiteral("%1:%2").arg(testCase.line).arg(testCase.column))
            << testCase.labels;
    }
}

// The counterpart of the duplicate test: near misses that must still compile. The scripts are not
// run, so only the label check is at stake here and not which arm gets chosen.
TEST_F(OrdinalTest, LabelsThatShareNoValueAreNoDuplicates)
{
    // Text labels are compared as whole strings with case kept: 'ba' sorts after 'b', so 'a'..'b'
    // and 'ba'..'c' do not meet, and 'A' is not 'a'. The last row doubles a real beyond the Int64
    // range, so it must not be clamped or converted into High(Int64).
    const char* const cases[] = {
        "1..3: Print(1);\n    4..6: Print(2);\n    -3..0: Print(3)",
        "2.5: Print(1);\n    2, 3: Print(2)",
        "1..3: Print(1);\n    3.5..3.75: Print(2)",
        // A range whose ends are reversed stands for no value at all.
        "5..1: Print(1);\n    0..10: Print(2)",
        "'a'..'b': Print(1);\n    'ba'..'c': Print(2);\n    'A': Print(3)",
        "Rouge, Bleu: Print(1);\n    Vert: Print(2)",
        "High(Int64): Print(1);\n    9223372036854775807.0 * 2: Print(2)",
    };
    for (const char* labels : cases) {
        m_engine.setText(
            QStringLiteral("type TCouleur = (Rouge, Vert, Bleu);\nvar i: Integer;\nbegin\n  case i of\n    "
                           "%1\n  end\nend.")
                .arg(QString::fromUtf8(labels)));
        EXPECT_TRUE(m_engine.compile()) << labels << ": " << m_engine.errorMessage().toStdString();
    }
}

// A generated case with one label a line: the check keeps finding the one
// repeated label among many, wherever the one it repeats stands.
TEST_F(OrdinalTest, ARepeatedLabelIsFoundAmongTwentyThousand)
{
    const int count = 20000;
    // The repeated label is tried at the start, inside and at the end of the list, so a search
    // that misses either edge shows up.
    for (const int repeated : {0, 7919, count - 1}) {
        QString source = QStringLiteral("var i: Integer;\nbegin\n  case i of\n");
        // Only even labels are generated, 0 to 39998, which leaves every odd number free for the
        // range added below. One arg call fills both %1 places, so each arm prints its own label.
        for (int label = 0; label < count; ++label)
            source += QStringLiteral("    %1: Print(%1);\n").arg(label * 2);
        // The range starts on an unused odd number and only its upper end repeats a label: for
        // 7919 it is 15837..15838, and for 0 it is -1..0. Comparing the starts of the labels alone
        // would therefore not find it.
        source += QStringLiteral("    %1..%2: Print(0)\n  end\nend.").arg(repeated * 2 - 1).arg(repeated * 2);
        m_engine.setText(source);
        ASSERT_FALSE(m_engine.compile()) << repeated;
        EXPECT_EQ(m_engine.errorMessage(), QString::fromUtf8("Étiquette de case en double"));
        EXPECT_EQ(m_engine.errorPosition(), QStringLiteral("%1:5").arg(count + 4));
    }
    QString source = QStringLiteral("var i: Integer;\nbegin\n  i := 31337;\n  case i of\n");
    // The labels now run downwards through the odd numbers from 39999 to 1, so the check and the
    // choice of the arm both have to cope with descending order. The selector 31337 is 15668 * 2 +
    // 1 and thus has exactly one arm.
    for (int label = count - 1; label >= 0; --label)
        source += QStringLiteral("    %1: Print(%1);\n").arg(label * 2 + 1);
    source += QStringLiteral("  end\nend.");
    EXPECT_EQ(run(source), QStringLiteral("31337"));
}

TEST_F(OrdinalTest, DistinctCaseLabelsStillCompileAndChoose)
{
    // For i from 0 to 6 the arms append z, i, p, i, r, r, p. The 2 is listed after 4..5 and 6..6
    // is a range of one value, so neither label order nor a single-value range may upset the
    // choice. Then 'b' falls in 'b'..'c' and adds B, not the ? of the else arm.
    EXPECT_EQ(run(QStringLiteral("var i: Integer; c: Char; s: string;\n"
                                 "begin\n"
                                 "  for i := 0 to 6 do\n"
                                 "    case i of\n"
                                 "      0: s := s + 'z';\n"
                                 "      1, 3: s := s + 'i';\n"
                                 "      4..5: s := s + 'r';\n"
                                 "      2, 6..6: s := s + 'p';\n"
                                 "    end;\n"
                                 "  c := 'b';\n"
                                 "  case c of 'a': s := s + 'A'; 'b'..'c': s := s + 'B' else s := s + '?' end;\n"
                                 "  Print(s)\n"
                                 "end.")),
              QStringLiteral("zipirrpB"));
}

// The hot paths skip coerce when a value already fits its slot: whatever they
// skip, coerce must have given back unchanged, and the narrow and out-of-range
// integers must still go through it.
TEST(CoerceShortcutTest, ValuesThatFitUnchangedAreThoseCoerceGivesBack)
{
    // The values include pairs that differ only in whether they fit a slot: 7 and 2^40 for
    // Integer, -1 for the unsigned types, and a one-character string beside a longer one for Char.
    const Value values[] = {Value(),
                            Value(7),
                            Value(qint64(1) << 40),
                            Value(-1),
                            Value(2.5),
                            Value::dateTime(45000.25),
                            Value(true),
                            Value(QStringLiteral("abc")),
                            Value(QStringLiteral("a")),
                            Value::nil(),
                            Value(std::make_shared<Object>())};
    const TypeInfo* types[] = {TypeInfo::variant(),  TypeInfo::integer(),   TypeInfo::int64(),     TypeInfo::floating(),
                               TypeInfo::currency(), TypeInfo::string(),    TypeInfo::character(), TypeInfo::boolean(),
                               TypeInfo::dateTime(), TypeInfo::anyObject(), TypeInfo::byte(),      TypeInfo::word(),
                               TypeInfo::shortInt(), TypeInfo::smallInt(),  TypeInfo::cardinal()};
    // Counts the pairs that reach the comparisons. Without it, a fitsUnchanged that answered false
    // for everything would skip the whole loop body and the test would pass having compared
    // nothing.
    int fitting = 0;
    for (const Value& value : values)
        for (const TypeInfo* type : types) {
            // A false answer is not a failure here: it only sends the value through coerce. A
            // wrong true is what does harm, because the caller would then store a value that
            // coerce would have changed.
            if (!operations::fitsUnchanged(value, type))
                continue;
            ++fitting;
            const Value coerced = operations::coerce(value, type);
            // The kind is compared as well as the content, since a value that kept its number but
            // changed kind would not have been given back unchanged. For objects the pointer
            // itself must be the same, so an equal copy would not do.
            EXPECT_EQ(coerced.kind(), value.kind())
                << type->name.toStdString() << " " << value.kindName().toStdString();
            EXPECT_EQ(coerced.rawInteger(), value.rawInteger()) << type->name.toStdString();
            EXPECT_EQ(coerced.rawString(), value.rawString()) << type->name.toStdString();
            EXPECT_EQ(coerced.objectPointer(), value.objectPointer()) << type->name.toStdString();
        }
    // There are 11 values and 15 types, hence 165 pairs; more than 15 of them must take the
    // shortcut.
    EXPECT_GT(fitting, 15);
    EXPECT_FALSE(operations::fitsUnchanged(Value(qint64(1) << 40), TypeInfo::integer())); // raises in coerce
    EXPECT_FALSE(operations::fitsUnchanged(Value(300), TypeInfo::byte())); // wraps in coerce
    EXPECT_FALSE(operations::fitsUnchanged(Value(2.5), TypeInfo::currency())); // rounded in coerce
    // The number would have to become text to sit in a String slot, so the shortcut must refuse
    // it.
    EXPECT_FALSE(operations::fitsUnchanged(Value(7), TypeInfo::string()));
}

} // namespace
} // namespace script::testing

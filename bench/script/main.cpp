// Prints the script engine's throughput on two loops: integer work over an
// array filled at run time, and string appends (reset every 1,000 appends,
// then without reset to show that appending stays amortised constant time),
// the compilation of a case statement with 100,000 labels (target: under one
// second, the repeated-label check must not grow with the square of the
// labels), and a script reading a table through TIBQuery next to the same C++
// loop.

#include "bench/common/quick_mode.h"
#include "bench/script/data_reading.h"
#include "platform/script/engine.h"
#include "platform/script/unit.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

namespace {

const char* const statementLoop = R"(
var donnees: array of Integer; i, n, somme: Integer;
begin
  n := TailleDonnees;
  SetLength(donnees, n);
  for i := 0 to n - 1 do
    donnees[i] := LireDonnee(i);
  somme := 0;
  for i := 0 to 9999999 do
  begin
    somme := somme + donnees[i mod n];
    if somme > 1000000 then
      somme := somme - 1000000;
  end;
  Resultat := somme;
end.
)";

const char* const appendLoopWithReset = R"(
var s: string; i, total: Integer;
begin
  for i := 1 to 1000000 do
  begin
    s := s + 'abc';
    if i mod 1000 = 0 then
    begin
      total := total + Length(s);
      s := '';
    end;
  end;
  Resultat := total;
end.
)";

const char* const appendLoopWithoutReset = R"(
var s: string; i: Integer;
begin
  for i := 1 to 1000000 do
    s := s + 'abc';
  Resultat := Length(s);
end.
)";

struct Measure {
    double seconds;
    qint64 steps;
    qint64 result;
};

Measure runScript(script::Unit& unit, const char* source)
{
    script::Engine engine(&unit);
    engine.setStepLimit(1'000'000'000);
    QString text = QString::fromUtf8(source);
    if (bench::quickMode())
        text.replace(QStringLiteral("to 9999999 do"), QStringLiteral("to 9999 do"))
            .replace(QStringLiteral("to 1000000 do"), QStringLiteral("to 1000 do"));
    engine.setText(text);
    if (!engine.compile()) {
        std::fprintf(stderr, "compile error %s: %s\n", qPrintable(engine.errorPosition()),
                     qPrintable(engine.errorMessage()));
        std::exit(1);
    }
    QElapsedTimer timer;
    timer.start();
    engine.execute();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    return {seconds, engine.lastStepCount(), unit.findVariable(QStringLiteral("Resultat"))->value.toInteger()};
}

// Seconds to compile a case of `count` labels, one a line, in a shuffled order
// so that each label lands among the earlier ones rather than after them.
double compileCaseLabels(script::Unit& unit, int count)
{
    QString source = QStringLiteral("var i: Integer;\nbegin\n  case i of\n");
    source.reserve(count * 24);
    for (int index = 0; index < count; ++index) {
        const int label = int((qint64(index) * 7919) % count) * 3;
        if (index % 10 == 9)
            source += QStringLiteral("    %1..%2: i := %1;\n").arg(label).arg(label + 1);
        else
            source += QStringLiteral("    %1: i := %1;\n").arg(label);
    }
    source += QStringLiteral("  end\nend.");
    script::Engine engine(&unit);
    engine.setText(source);
    QElapsedTimer timer;
    timer.start();
    if (!engine.compile()) {
        std::fprintf(stderr, "compile error %s: %s\n", qPrintable(engine.errorPosition()),
                     qPrintable(engine.errorMessage()));
        std::exit(1);
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

// bench_script [database file of the data loop] [rows]
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    script::Unit unit(&script::Unit::system());
    unit.addVariable(QStringLiteral("TailleDonnees"), QStringLiteral("Integer"), script::Value(997));
    unit.addVariable(QStringLiteral("Resultat"), QStringLiteral("Int64"), script::Value(0));
    unit.addFunction(QStringLiteral("function LireDonnee(Index: Integer): Integer;"),
                     [](script::CallArguments& arguments, const script::CallContext&) {
                         return script::Value((arguments.at(0).toInteger() * 7919) % 1000);
                     });

    const Measure statements = runScript(unit, statementLoop);
    std::printf(
        "statement loop: 10,000,000 iterations, %lld statements in %.3f s: %.1f million statements/s (result %lld)\n",
        static_cast<long long>(statements.steps), statements.seconds,
        double(statements.steps) / statements.seconds / 1e6, static_cast<long long>(statements.result));

    const Measure appends = runScript(unit, appendLoopWithReset);
    std::printf(
        "append loop, reset every 1,000: 1,000,000 appends in %.3f s: %.1f million appends/s (total length %lld)\n",
        appends.seconds, 1.0 / appends.seconds, static_cast<long long>(appends.result));

    const Measure growing = runScript(unit, appendLoopWithoutReset);
    std::printf("append loop, no reset (3,000,000 characters at the end): 1,000,000 appends in %.3f s: %.1f million "
                "appends/s\n",
                growing.seconds, 1.0 / growing.seconds);

    const std::vector<int> labelCounts =
        bench::quickMode() ? std::vector<int>{500} : std::vector<int>{5000, 20000, 100000};
    for (const int count : labelCounts) {
        const double seconds = compileCaseLabels(unit, count);
        std::printf("case with %d labels compiled in %.3f s%s\n", count, seconds,
                    count == 100000 ? (seconds < 1.0 ? " (target under 1 s: met)" : " (target under 1 s: MISSED)")
                                    : "");
    }

    const QString path = arguments.value(
        1, QDir(bench::dataFolder(QStringLiteral("tamro-bench-script"))).filePath(QStringLiteral("script.fdb")));
    return benchscript::measureDataReading(path, arguments.value(2, bench::sized<QString>("100000", "1000")).toInt())
        ? 0
        : 1;
}

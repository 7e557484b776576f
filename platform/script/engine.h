#pragma once
// One script engine: takes a script text, compiles it against its parent unit
// (the process-wide global unit unless told otherwise) and the objects and
// variables added for this run, and executes it. A run that fails stops with
// one RuntimeError; a script that does not compile runs nothing.

#include "platform/script/compileerror.h"
#include "platform/script/formatsettings.h"
#include "platform/script/runtimeerror.h"
#include "platform/script/unit.h"

#include <memory>
#include <functional>
#include <optional>

namespace script {

class MessageService;
class RunObserver;
struct Program;
struct Routine;
struct Runtime;

class Engine {
public:
    explicit Engine(Unit* parent = &Unit::global());
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The process-wide message service (the application's message boxes); an
    // engine without its own uses it.
    static void setDefaultMessageService(MessageService* service);
    void setMessageService(MessageService* service) { m_messages = service; }
    // Process-wide: every run of every engine (the main block or a host's call
    // of a script function) is announced to them, nested runs included.
    static void addRunObserver(RunObserver* observer);
    static void removeRunObserver(RunObserver* observer);

    void setParent(Unit* parent);
    Unit* parent() const { return m_parent; }

    // Forgets the text, the compiled program, and the objects and variables of the previous run.
    void clear();
    void setText(const QString& text);
    const QString& text() const { return m_text; }

    // Named for the scripts of this engine until clear(); its class must be registered
    // (or the object is reached by name at run time only).
    void addObject(const QString& name, std::shared_ptr<Object> object);
    void addVariable(const QString& name, const QString& typeName, const Value& value);

    // Compiles the text; on failure the first error is kept and nothing can run.
    bool compile();
    const std::optional<CompileError>& compileError() const { return m_compileError; }
    QString errorMessage() const;
    QString errorPosition() const; // "line:column"

    // Compiles when needed, then runs the main block. Returns false (running
    // nothing) when the script does not compile; throws RuntimeError when the run fails.
    bool execute();
    // Calls a function or procedure of the compiled script (after execute()).
    Value callFunction(const QString& name, const std::vector<Value>& arguments = {});
    // Calls the routine a procedural value holds ("@Handler" given to an event
    // property of the host), which must come from this engine's script.
    Value callProcedure(const Value& procedure, const std::vector<Value>& arguments = {});
    // A global variable of the script after a run (Empty when there is none).
    Value variable(const QString& name) const;

    // The process's conventions until the host gives its own; clear() keeps them.
    FormatSettings& formatSettings() { return m_formats; }
    void setFormatSettings(const FormatSettings& settings) { m_formats = settings; }
    void setStepLimit(qint64 steps) { m_stepLimit = steps; }
    void setRecursionLimit(int depth) { m_recursionLimit = depth; }
    // Statements the last run executed (for benchmarks and diagnostics).
    qint64 lastStepCount() const { return m_lastStepCount; }

private:
    struct External {
        QString name;
        const TypeInfo* type;
        Value value;
    };
    void prepareGlobals();
    Value callRoutine(const Routine* routine, const std::vector<Value>& arguments);
    Value run(std::vector<Value>& globals, const std::function<Value(Runtime&)>& body);

    Unit* m_parent;
    QString m_text;
    std::vector<External> m_externals;
    // Shared with a run in progress, so that a script run from inside a host
    // call of this engine (a modal window that runs scripts) cannot pull the
    // program or the variables from under the outer run.
    std::shared_ptr<Program> m_program;
    std::shared_ptr<std::vector<Value>> m_globals;
    std::optional<CompileError> m_compileError;
    FormatSettings m_formats;
    MessageService* m_messages = nullptr;
    qint64 m_stepLimit = 500'000'000;
    int m_recursionLimit = 400;
    qint64 m_lastStepCount = 0;
};

} // namespace script

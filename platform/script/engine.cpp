/*
 * Compiles a script text together with the host's objects and variables, then runs its main block
 * or a single routine. Hosts add externals and text first; compiling turns them into a program,
 * and each run works on a vector of globals whose first slots belong to the externals. Main block
 * and routine calls both pass through run, which sets up the runtime, announces the run to
 * observers and turns script failures into RuntimeError. Changing the text, the parent or the
 * externals drops the program, so it must be compiled again before it can run.
 */
#include "platform/script/engine.h"

#include "platform/script/compiler.h"
#include "platform/script/messageservice.h"
#include "platform/script/program.h"
#include "platform/script/routineobject.h"
#include "platform/script/runobserver.h"
#include "platform/script/scriptexception.h"

#include <algorithm>
#include <vector>

namespace script {

namespace {
// A plain pointer that the engines do not own: the service must outlive the runs that use it.
MessageService* defaultMessages = nullptr;

// Implicit conversions of values to text follow this engine's settings while it runs.
class ActiveFormatsScope {
public:
    // Remembers the settings it replaces, so when a nested run of another engine ends, the outer
    // engine's conventions come back.
    explicit ActiveFormatsScope(const FormatSettings& settings) : previous_(FormatSettings::setActive(&settings)) {}
    ~ActiveFormatsScope() { FormatSettings::setActive(previous_); }

private:
    const FormatSettings* previous_;
};

// Holds plain pointers, so an observer must be removed before it is destroyed. The list is walked
// while observers are being notified, so they must not add or remove one from within a
// notification.
std::vector<RunObserver*>& runObservers()
{
    static std::vector<RunObserver*> observers;
    return observers;
}

// The observers hear of the run's end on every way out of it.
class RunNotice {
public:
    RunNotice()
    {
        for (RunObserver* observer : runObservers())
            observer->runStarting();
    }
    ~RunNotice()
    {
        for (RunObserver* observer : runObservers())
            observer->runEnded();
    }
    RunNotice(const RunNotice&) = delete;
    RunNotice& operator=(const RunNotice&) = delete;
};
} // namespace

Engine::Engine(Unit* parent) : m_parent(parent), m_formats(FormatSettings::processDefaults()) {}

Engine::~Engine() = default;

void Engine::setDefaultMessageService(MessageService* service)
{
    defaultMessages = service;
}

// The program was compiled against the previous parent's declarations and cannot be kept.
void Engine::setParent(Unit* parent)
{
    m_parent = parent;
    m_program.reset();
}

void Engine::clear()
{
    m_text.clear();
    m_externals.clear();
    m_program.reset();
    m_globals.reset();
    m_compileError.reset();
}

void Engine::setText(const QString& text)
{
    m_text = text;
    m_program.reset();
    m_compileError.reset();
}

void Engine::addObject(const QString& name, std::shared_ptr<Object> object)
{
    // The type must be read before the object is moved into the value on the next line. A null
    // object, or one without class information, is declared as any object.
    const TypeInfo* type = object && object->classInfo() ? object->classInfo()->type() : TypeInfo::anyObject();
    m_externals.push_back({name, type, Value(std::move(object))});
    m_program.reset();
}

void Engine::addVariable(const QString& name, const QString& typeName, const Value& value)
{
    // An unknown type name is not an error: the variable becomes a variant. Otherwise the value is
    // converted once, here, to the declared type.
    const TypeInfo* type = m_parent->findType(typeName);
    if (!type)
        type = TypeInfo::variant();
    m_externals.push_back({name, type, operations::coerce(value, type)});
    m_program.reset();
}

bool Engine::compile()
{
    // Dropped before compiling, so a failure leaves no older program that could run in place of
    // the new text.
    m_program.reset();
    m_compileError.reset();
    std::vector<ExternalSymbol> symbols;
    // The order of this list matters: prepareGlobals finds an external's value by the same
    // position.
    for (const External& external : m_externals)
        symbols.push_back({external.name, external.type});
    try {
        Compiler compiler(*m_parent, std::move(symbols));
        ActiveFormatsScope formats(m_formats);
        m_program = compiler.compile(m_text);
    } catch (const CompileError& error) {
        m_compileError = error;
        return false;
    }
    return true;
}

QString Engine::errorMessage() const
{
    return m_compileError ? m_compileError->message() : QString();
}

QString Engine::errorPosition() const
{
    return m_compileError ? m_compileError->position() : QString();
}

// Requires a compiled program. The values go into a new vector instead of the current one, which a
// run in progress may still be using.
void Engine::prepareGlobals()
{
    auto globals = std::make_shared<std::vector<Value>>(m_program->globalTypes.size());
    for (size_t slot = 0; slot < globals->size(); ++slot) {
        // Externals come first, in the order they were added, then the script's own globals with
        // their initial value or their type's default. With two externals, slot 2 is the script's
        // first own variable.
        if (slot < m_externals.size())
            (*globals)[slot] = m_externals[slot].value;
        else if (m_program->globalHasInitialValue[slot])
            (*globals)[slot] = m_program->globalInitialValues[slot];
        else
            (*globals)[slot] = operations::defaultValue(m_program->globalTypes[slot]);
    }
    m_globals = std::move(globals);
}

void Engine::addRunObserver(RunObserver* observer)
{
    runObservers().push_back(observer);
}

void Engine::removeRunObserver(RunObserver* observer)
{
    auto& observers = runObservers();
    // Removes every entry for this observer, even if it was added more than once.
    observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

Value Engine::run(std::vector<Value>& globals, const std::function<Value(Runtime&)>& body)
{
    // Declared first and therefore destroyed last: observers hear of the end once the step count
    // is stored and the previous formats are active again.
    const RunNotice notice;
    const CallContext context{m_formats, m_messages ? m_messages : defaultMessages};
    Runtime runtime;
    runtime.globals = globals.data();
    runtime.stepLimit = m_stepLimit;
    runtime.depthLimit = m_recursionLimit;
    runtime.context = &context;
    ActiveFormatsScope formats(m_formats);
    // Stores the count from a destructor, so a failed run reports its steps too. When runs of the
    // same engine are nested, the outer one finishes last and its count remains.
    struct StepRecorder {
        Runtime& runtime;
        qint64& steps;
        ~StepRecorder() { steps = runtime.steps; }
    } recorder{runtime, m_lastStepCount};
    auto position = [&runtime](int& line, int& column) {
        line = runtime.current ? runtime.current->line : 0;
        column = runtime.current ? runtime.current->column : 0;
    };
    try {
        return body(runtime);
    } catch (ScriptException& exception) {
        int line = exception.line(), column = exception.column();
        // A position carried by the exception itself is more precise and wins; otherwise the
        // runtime's current one is used, or 0 when there is none.
        if (!exception.hasPosition())
            position(line, column);
        throw RuntimeError(exception.object()->className(), exception.object()->message(), line, column);
    } catch (const ScriptAbort& abort) {
        int line = 0, column = 0;
        position(line, column);
        throw RuntimeError(QStringLiteral("EAbort"), abort.message(), line, column);
    } catch (const std::bad_alloc&) {
        int line = 0, column = 0;
        position(line, column);
        throw RuntimeError(QStringLiteral("EOutOfMemory"), QStringLiteral("Mémoire insuffisante"), line, column);
    }
}

bool Engine::execute()
{
    if (!m_program && !compile())
        return false;
    // Done for each execution, so a second one does not see what the first left in the variables.
    prepareGlobals();
    const std::shared_ptr<Program> program = m_program;
    const std::shared_ptr<std::vector<Value>> globals = m_globals;
    run(*globals, [&program](Runtime& runtime) {
        runtime.program = program.get();
        runStatement(runtime, program->main);
        return Value();
    });
    return true;
}

Value Engine::callFunction(const QString& name, const std::vector<Value>& arguments)
{
    if (!m_program)
        throw RuntimeError(QStringLiteral("Exception"), QStringLiteral("Le script n'est pas compilé"), 0, 0);
    // Names are looked up in upper case, so the host's spelling of the case does not matter.
    const Routine* routine = m_program->routineIndex.value(name.toUpper(), nullptr);
    if (!routine)
        throw RuntimeError(QStringLiteral("Exception"), QStringLiteral("Identificateur inconnu : %1").arg(name), 0, 0);
    return callRoutine(routine, arguments);
}

Value Engine::callProcedure(const Value& procedure, const std::vector<Value>& arguments)
{
    // The cast gives null for a null pointer as well as for an object of another class, so both
    // end in the same error.
    const auto* held = dynamic_cast<const RoutineObject*>(procedure.objectPointer());
    if (!held)
        throw RuntimeError(QStringLiteral("EAccessViolation"),
                           QStringLiteral("Appel d'une variable procédurale non assignée"), 0, 0);
    // Compares the program itself, not its text: a value kept from before a recompilation is
    // refused, since its routine belongs to the earlier program.
    if (!m_program || held->program() != m_program.get())
        throw RuntimeError(QStringLiteral("EInvalidOperation"),
                           QStringLiteral("La routine appelée appartient à un autre script"), 0, 0);
    return callRoutine(held->routine(), arguments);
}

Value Engine::callRoutine(const Routine* routine, const std::vector<Value>& arguments)
{
    const QString& name = routine->signature.name;
    // Existing globals are reused, so the routine sees what the main block and earlier calls left
    // there. They are rebuilt when there are none or their number does not match the program.
    if (!m_globals || m_globals->size() != m_program->globalTypes.size())
        prepareGlobals();
    const std::shared_ptr<Program> program = m_program;
    const std::shared_ptr<std::vector<Value>> globals = m_globals;
    const std::vector<Parameter>& parameters = routine->signature.parameters;
    // With three parameters of which one has a default, two or three arguments are accepted; the
    // loop below fills the gap from the default.
    if (arguments.size() > parameters.size() || int(arguments.size()) < routine->signature.requiredCount())
        throw RuntimeError(QStringLiteral("Exception"), QStringLiteral("Nombre de paramètres incorrect : %1").arg(name),
                           0, 0);
    RoutineCallExpression call(routine);
    for (size_t position = 0; position < parameters.size(); ++position) {
        // Arguments are passed as literals, which have no variable behind them to receive a
        // result.
        if (parameters[position].mode == ParameterMode::Var)
            throw RuntimeError(QStringLiteral("Exception"),
                               QStringLiteral("Paramètre var non pris en charge par l'appel de l'hôte : %1").arg(name),
                               0, 0);
        const Value value = position < arguments.size() ? arguments[position] : parameters[position].defaultValue;
        call.arguments.push_back(std::make_unique<LiteralExpression>(value, parameters[position].type));
    }
    return run(*globals, [&call, &program](Runtime& runtime) {
        runtime.program = program.get();
        return call.evaluate(runtime);
    });
}

Value Engine::variable(const QString& name) const
{
    if (!m_program)
        return Value();
    const int slot = m_program->globalSlots.value(name.toUpper(), -1);
    // The globals may date from before a recompilation and be fewer than the program's slots,
    // hence the check against their real size.
    if (!m_globals || slot < 0 || size_t(slot) >= m_globals->size())
        return Value();
    return (*m_globals)[size_t(slot)];
}

} // namespace script

#include "platform/script/engine.h"

#include "platform/script/compiler.h"
#include "platform/script/messageservice.h"
#include "platform/script/program.h"
#include "platform/script/scriptexception.h"

namespace script {

namespace {
MessageService *defaultMessages = nullptr;

// Implicit conversions of values to text follow this engine's settings while it runs.
class ActiveFormatsScope {
public:
    explicit ActiveFormatsScope(const FormatSettings &settings) : previous_(FormatSettings::setActive(&settings)) {}
    ~ActiveFormatsScope() { FormatSettings::setActive(previous_); }

private:
    const FormatSettings *previous_;
};
} // namespace

Engine::Engine(Unit *parent) : parent_(parent) {}

Engine::~Engine() = default;

void Engine::setDefaultMessageService(MessageService *service)
{
    defaultMessages = service;
}

void Engine::setParent(Unit *parent)
{
    parent_ = parent;
    program_.reset();
}

void Engine::clear()
{
    text_.clear();
    externals_.clear();
    program_.reset();
    globals_.reset();
    compileError_.reset();
}

void Engine::setText(const QString &text)
{
    text_ = text;
    program_.reset();
    compileError_.reset();
}

void Engine::addObject(const QString &name, std::shared_ptr<Object> object)
{
    const TypeInfo *type = object && object->classInfo() ? object->classInfo()->type() : TypeInfo::anyObject();
    externals_.push_back({name, type, Value(std::move(object))});
    program_.reset();
}

void Engine::addVariable(const QString &name, const QString &typeName, const Value &value)
{
    const TypeInfo *type = parent_->findType(typeName);
    if (!type)
        type = TypeInfo::variant();
    externals_.push_back({name, type, operations::coerce(value, type)});
    program_.reset();
}

bool Engine::compile()
{
    program_.reset();
    compileError_.reset();
    std::vector<ExternalSymbol> symbols;
    for (const External &external : externals_)
        symbols.push_back({external.name, external.type});
    try {
        Compiler compiler(*parent_, std::move(symbols));
        ActiveFormatsScope formats(formats_);
        program_ = compiler.compile(text_);
    } catch (const CompileError &error) {
        compileError_ = error;
        return false;
    }
    return true;
}

QString Engine::errorMessage() const
{
    return compileError_ ? compileError_->message() : QString();
}

QString Engine::errorPosition() const
{
    return compileError_ ? compileError_->position() : QString();
}

void Engine::prepareGlobals()
{
    auto globals = std::make_shared<std::vector<Value>>(program_->globalTypes.size());
    for (size_t slot = 0; slot < globals->size(); ++slot) {
        if (slot < externals_.size())
            (*globals)[slot] = externals_[slot].value;
        else if (program_->globalHasInitialValue[slot])
            (*globals)[slot] = program_->globalInitialValues[slot];
        else
            (*globals)[slot] = operations::defaultValue(program_->globalTypes[slot]);
    }
    globals_ = std::move(globals);
}

Value Engine::run(std::vector<Value> &globals, const std::function<Value(Runtime &)> &body)
{
    const CallContext context{formats_, messages_ ? messages_ : defaultMessages};
    Runtime runtime;
    runtime.globals = globals.data();
    runtime.stepLimit = stepLimit_;
    runtime.depthLimit = recursionLimit_;
    runtime.context = &context;
    ActiveFormatsScope formats(formats_);
    struct StepRecorder {
        Runtime &runtime;
        qint64 &steps;
        ~StepRecorder() { steps = runtime.steps; }
    } recorder{runtime, lastStepCount_};
    auto position = [&runtime](int &line, int &column) {
        line = runtime.current ? runtime.current->line : 0;
        column = runtime.current ? runtime.current->column : 0;
    };
    try {
        return body(runtime);
    } catch (ScriptException &exception) {
        int line = exception.line(), column = exception.column();
        if (!exception.hasPosition())
            position(line, column);
        throw RuntimeError(exception.object()->className(), exception.object()->message(), line, column);
    } catch (const ScriptAbort &abort) {
        int line = 0, column = 0;
        position(line, column);
        throw RuntimeError(QStringLiteral("EAbort"), abort.message(), line, column);
    } catch (const std::bad_alloc &) {
        int line = 0, column = 0;
        position(line, column);
        throw RuntimeError(QStringLiteral("EOutOfMemory"), QStringLiteral("Mémoire insuffisante"), line, column);
    }
}

bool Engine::execute()
{
    if (!program_ && !compile())
        return false;
    prepareGlobals();
    const std::shared_ptr<Program> program = program_;
    const std::shared_ptr<std::vector<Value>> globals = globals_;
    run(*globals, [&program](Runtime &runtime) {
        runStatement(runtime, program->main);
        return Value();
    });
    return true;
}

Value Engine::callFunction(const QString &name, const std::vector<Value> &arguments)
{
    if (!program_)
        throw RuntimeError(QStringLiteral("Exception"), QStringLiteral("Le script n'est pas compilé"), 0, 0);
    const Routine *routine = program_->routineIndex.value(name.toUpper(), nullptr);
    if (!routine)
        throw RuntimeError(QStringLiteral("Exception"), QStringLiteral("Identificateur inconnu : %1").arg(name), 0, 0);
    if (!globals_ || globals_->size() != program_->globalTypes.size())
        prepareGlobals();
    const std::shared_ptr<Program> program = program_;
    const std::shared_ptr<std::vector<Value>> globals = globals_;
    const std::vector<Parameter> &parameters = routine->signature.parameters;
    if (arguments.size() > parameters.size() || int(arguments.size()) < routine->signature.requiredCount())
        throw RuntimeError(QStringLiteral("Exception"), QStringLiteral("Nombre de paramètres incorrect : %1").arg(name), 0, 0);
    RoutineCallExpression call(routine);
    for (size_t position = 0; position < parameters.size(); ++position) {
        if (parameters[position].mode == ParameterMode::Var)
            throw RuntimeError(QStringLiteral("Exception"),
                               QStringLiteral("Paramètre var non pris en charge par l'appel de l'hôte : %1").arg(name), 0, 0);
        const Value value = position < arguments.size() ? arguments[position] : parameters[position].defaultValue;
        call.arguments.push_back(std::make_unique<LiteralExpression>(value, parameters[position].type));
    }
    return run(*globals, [&call](Runtime &runtime) { return call.evaluate(runtime); });
}

Value Engine::variable(const QString &name) const
{
    if (!program_)
        return Value();
    const int slot = program_->globalSlots.value(name.toUpper(), -1);
    if (!globals_ || slot < 0 || size_t(slot) >= globals_->size())
        return Value();
    return (*globals_)[size_t(slot)];
}

} // namespace script

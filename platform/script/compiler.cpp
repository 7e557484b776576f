/*
 * Turns the text of a Pascal-like script into a Program in one pass. The text is first lexed whole
 * into m_tokens; a recursive-descent parser then walks them through m_position and builds typed
 * expression and statement nodes as it goes, so a name has to be declared before the place that
 * uses it. m_routine steers the shared state: while it is set, names go to m_locals and slots to
 * that routine's frame, otherwise both are global. Node types are settled while parsing, and
 * makeBinary and makeAssignment pick the specialised node from them. The first error leaves as a
 * CompileError carrying a token's position, and nothing is resumed after it.
 */
#include "platform/script/compiler.h"

#include "platform/script/lexer.h"
#include "platform/script/limits.h"
#include "platform/script/scriptexception.h"
#include "platform/script/setobject.h"

#include <cmath>
#include <limits>
#include <map>
#include <optional>

namespace script {

namespace {
// Supplies the words that expect puts before "attendu". A kind without a case here comes out as
// "Symbole": a missing length in "string[ ]" is reported as "Symbole attendu", because Integer is
// not in the list.
QString describe(TokenKind kind)
{
    switch (kind) {
    case TokenKind::Semicolon: return QStringLiteral("';'");
    case TokenKind::Colon: return QStringLiteral("':'");
    case TokenKind::Comma: return QStringLiteral("','");
    case TokenKind::Dot: return QStringLiteral("'.'");
    case TokenKind::Assign: return QStringLiteral("':='");
    case TokenKind::Equal: return QStringLiteral("'='");
    case TokenKind::LeftParen: return QStringLiteral("'('");
    case TokenKind::RightParen: return QStringLiteral("')'");
    case TokenKind::LeftBracket: return QStringLiteral("'['");
    case TokenKind::RightBracket: return QStringLiteral("']'");
    case TokenKind::DotDot: return QStringLiteral("'..'");
    case TokenKind::Identifier: return QStringLiteral("Identificateur");
    case TokenKind::Begin: return QStringLiteral("'begin'");
    case TokenKind::End: return QStringLiteral("'end'");
    case TokenKind::Then: return QStringLiteral("'then'");
    case TokenKind::Do: return QStringLiteral("'do'");
    case TokenKind::Of: return QStringLiteral("'of'");
    case TokenKind::To: return QStringLiteral("'to'");
    case TokenKind::Until: return QStringLiteral("'until'");
    default: return QStringLiteral("Symbole");
    }
}

// Tells makeAssignment whether the left operand of a sum is the variable being assigned. The two
// nodes must be of the same class as well as share a slot, since slot 3 of a frame and global slot
// 3 are different variables. Any other kind of node gives false, which merely costs the append
// shortcut.
bool sameVariable(const Expression& left, const Expression& right)
{
    if (auto* a = dynamic_cast<const GlobalVariableExpression*>(&left))
        if (auto* b = dynamic_cast<const GlobalVariableExpression*>(&right))
            return a->slot == b->slot;
    if (auto* a = dynamic_cast<const LocalVariableExpression*>(&left))
        if (auto* b = dynamic_cast<const LocalVariableExpression*>(&right))
            return a->slot == b->slot;
    if (auto* a = dynamic_cast<const VarParameterExpression*>(&left))
        if (auto* b = dynamic_cast<const VarParameterExpression*>(&right))
            return a->slot == b->slot;
    return false;
}

// A bound of an ordinal type or of a static array type, known while compiling.
std::optional<Value> ordinalBound(const TypeInfo& type, bool high)
{
    // A type that carries its own range answers before its kind is looked at, so a narrower
    // integer type does not get the limits of a 32-bit Integer.
    if (type.hasRange)
        return Value(high ? type.maximum : type.minimum);
    switch (type.kind) {
    case TypeKind::Integer:
        return Value(qint64(high ? std::numeric_limits<qint32>::max() : std::numeric_limits<qint32>::min()));
    case TypeKind::Int64: return Value(high ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min());
    // High(Boolean) is True and Low(Boolean) is False, so the flag itself is the bound.
    case TypeKind::Boolean: return Value(high);
    case TypeKind::Char: return Value(QString(QChar(high ? 0xFFFF : 0)));
    case TypeKind::Array:
        // For "array[3..7]" the result is 3 or 7. An array without fixed bounds has no length
        // while compiling, and the caller gets nothing.
        if (type.isStaticArray)
            return Value(high ? type.high : type.low);
        return std::nullopt;
    default: return std::nullopt;
    }
}

// Chooses the type of the literal that replaces High or Low. A text bound can only come from a
// Char type, hence character; 2147483647 still gives Integer, while the maximum of Int64 gives
// Int64. Any other kind is read as a raw integer, so only values made by ordinalBound belong here.
const TypeInfo* typeOfBound(const Value& bound)
{
    if (bound.kind() == ValueKind::Boolean)
        return TypeInfo::boolean();
    if (bound.kind() == ValueKind::String)
        return TypeInfo::character();
    const qint64 number = bound.rawInteger();
    const bool fits32 = number >= std::numeric_limits<qint32>::min() && number <= std::numeric_limits<qint32>::max();
    return fits32 ? TypeInfo::integer() : TypeInfo::int64();
}

// One end of a case label, ordered the way the selector is compared against
// it: numbers (integers, reals, dates and booleans) by value, exactly even
// between an integer and a real, and texts by their characters; numbers come
// before texts, and a number never equals a text.
class CaseLabelBound {
public:
    // Nothing for a value no selector could equal by order (objects, NaN).
    static std::optional<CaseLabelBound> of(const Value& value)
    {
        CaseLabelBound bound;
        switch (value.kind()) {
        // Booleans are ordered by their raw integer, so the labels True and 1 count as the same
        // value when that integer is 1.
        case ValueKind::Integer:
        case ValueKind::Boolean:
            bound.m_kind = Kind::Integer;
            bound.m_integer = value.rawInteger();
            break;
        case ValueKind::Double:
        case ValueKind::DateTime:
            // NaN is neither below, above nor equal to anything, which would break the strict
            // ordering the map in CaseLabelSet depends on.
            if (std::isnan(value.rawDouble()))
                return std::nullopt;
            bound.m_kind = Kind::Real;
            bound.m_real = value.rawDouble();
            break;
        case ValueKind::String:
            bound.m_kind = Kind::Text;
            bound.m_text = value.rawString();
            break;
        default: return std::nullopt;
        }
        return bound;
    }

    // Gives the map a strict weak ordering over mixed kinds. When exactly one side is text, the
    // number is the smaller. Two integers or two reals compare directly, and a mixed pair goes
    // through the helpers below so that a large integer is not rounded on the way.
    bool operator<(const CaseLabelBound& other) const
    {
        const bool text = m_kind == Kind::Text;
        if (text != (other.m_kind == Kind::Text))
            return !text;
        if (text)
            return m_text < other.m_text;
        if (m_kind == Kind::Integer && other.m_kind == Kind::Integer)
            return m_integer < other.m_integer;
        if (m_kind == Kind::Real && other.m_kind == Kind::Real)
            return m_real < other.m_real;
        if (m_kind == Kind::Integer)
            return integerBelowReal(m_integer, other.m_real);
        return realBelowInteger(m_real, other.m_integer);
    }

private:
    enum class Kind : quint8 { Integer, Real, Text };

    // A 64-bit integer and a double compared without rounding either.
    static bool integerBelowReal(qint64 integer, double real)
    {
        constexpr double twoTo63 = 9223372036854775808.0;
        // These two tests come before the cast because converting a double outside the qint64
        // range is undefined; they also settle both infinities. The lower test is strict since
        // -2^63 itself does fit.
        if (real >= twoTo63)
            return true;
        if (real < -twoTo63)
            return false;
        const qint64 whole = qint64(real); // towards zero, exact in this range
        // With integer 2 and real 2.5, whole is 2 and the remainder 0.5 decides: true. With -2 and
        // -2.5, whole is -2 and the remainder is -0.5: false. With 9007199254740993 and
        // 9007199254740992.0 the integers differ and the answer is false, whereas turning the
        // integer into a double would have made the two equal.
        if (integer != whole)
            return integer < whole;
        return real - double(whole) > 0;
    }
    // "Below" is obtained as neither above nor equal, so the exact comparison is written once and
    // both directions agree.
    static bool realBelowInteger(double real, qint64 integer)
    {
        return !integerBelowReal(integer, real) && !sameValue(integer, real);
    }
    // The range is tested before the cast for the same reason as in integerBelowReal; the && chain
    // keeps the conversion from running on a value that does not fit.
    static bool sameValue(qint64 integer, double real)
    {
        return real < 9223372036854775808.0 && real >= -9223372036854775808.0 && real == std::trunc(real)
            && qint64(real) == integer;
    }

    Kind m_kind = Kind::Integer;
    qint64 m_integer = 0;
    double m_real = 0;
    QString m_text;
};

// The labels of one case statement seen so far, kept disjoint and ordered by
// their low end, so that a new label is checked against its one possible
// neighbour: a case with a hundred thousand labels must compile as fast as
// it reads.
class CaseLabelSet {
public:
    // False when some value of low..high is already under an earlier label.
    bool add(const Value& low, const Value& high)
    {
        const std::optional<CaseLabelBound> lowBound = CaseLabelBound::of(low);
        const std::optional<CaseLabelBound> highBound = CaseLabelBound::of(high);
        if (!lowBound || !highBound || *highBound < *lowBound)
            return true; // a label no value can reach takes none from the others
        // The earlier labels are disjoint, so the one starting last at or
        // before this label's high end is the only one that can reach into it.
        auto next = m_ranges.upper_bound(*highBound);
        // With 1..5 and 10 already held, the label 4..8 finds 10 as next and 1..5 as its
        // predecessor; 5 is not below 4, so the two overlap. The label 6..8 passes, as 5 is below
        // 6.
        if (next != m_ranges.begin() && !(std::prev(next)->second < *lowBound))
            return false;
        // The hint is exact: the previous range ends before this low end, and the next one starts
        // after this high end, so the new entry belongs right before next.
        m_ranges.emplace_hint(next, *lowBound, *highBound);
        return true;
    }

private:
    std::map<CaseLabelBound, CaseLabelBound> m_ranges;
};

// Expects a name already in upper case, the form in which parseIdentifier keeps its key.
bool isBoundFunction(const QString& upperName)
{
    return upperName == QLatin1String("HIGH") || upperName == QLatin1String("LOW");
}

// Finds the static type of an operation on operands that are not both integers, since makeBinary
// handles integer pairs before coming here. Text plus text is a string, even for two Char
// operands. A numeric pair is floating unless a date takes part; that and all other mixes are left
// as Variant, to be settled by the values at run time.
const TypeInfo* arithmeticType(const TypeInfo* left, const TypeInfo* right, BinaryOperator op)
{
    if (op == BinaryOperator::Divide)
        return TypeInfo::floating();
    if (op == BinaryOperator::Add && left->isText() && right->isText())
        return TypeInfo::string();
    if (left->isNumeric() && right->isNumeric()) {
        if (left->kind == TypeKind::DateTime || right->kind == TypeKind::DateTime)
            return TypeInfo::variant();
        return TypeInfo::floating();
    }
    return TypeInfo::variant();
}
} // namespace

// Counts how deep the recursive parse methods are inside one another, and stops a script with
// extreme nesting before it exhausts the native stack. The one counter is shared by types,
// statements, expressions and factors, so a single pair of parentheses costs two levels: one in
// parseFactor and one in parseExpression.
class Compiler::NestingGuard {
public:
    explicit NestingGuard(Compiler& compiler) : compiler_(compiler)
    {
        if (++compiler_.m_nesting > limits::maximumNesting)
            compiler_.fail(QStringLiteral("Imbrication trop profonde"));
    }
    ~NestingGuard() { --compiler_.m_nesting; }

private:
    Compiler& compiler_;
};

// The externals become the first global slots in the order given here. The symbol and type tables
// are filled while compiling and are not cleared by compile, so use one Compiler for one text.
Compiler::Compiler(const Unit& unit, std::vector<ExternalSymbol> externals)
    : m_unit(unit),
      m_externals(std::move(externals))
{}

// Lexes everything before any parsing, so the parser can look ahead and parseClassMethod can
// rewrite a token. The list ends with EndOfText, and take and lookAhead rely on that last token
// being there.
void Compiler::tokenize(const QString& text)
{
    Lexer lexer(text);
    m_tokens.clear();
    for (;;) {
        m_tokens.push_back(lexer.next());
        if (m_tokens.back().kind == TokenKind::EndOfText)
            break;
    }
    m_position = 0;
}

// Clamps to the closing EndOfText token, so looking past the end is harmless. A negative argument
// works through unsigned wrap-around: -1 gives the token just taken, provided at least one was
// taken; at position 0 the clamp would give the last token instead.
const Token& Compiler::lookAhead(int ahead) const
{
    return m_tokens[std::min(m_position + size_t(ahead), m_tokens.size() - 1)];
}

// Recognises words that the parser treats as special in certain places only, such as "on", "read"
// or "virtual". They arrive as plain identifiers, so a script can still use them as names
// elsewhere.
bool Compiler::atIdentifier(const char* word) const
{
    return at(TokenKind::Identifier) && current().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Returns a copy and never steps beyond EndOfText: at the end of the text repeated calls keep
// returning that same token, and loops have to test for it themselves.
Token Compiler::take()
{
    Token token = current();
    if (m_position + 1 < m_tokens.size())
        ++m_position;
    return token;
}

Token Compiler::expect(TokenKind kind)
{
    if (!at(kind))
        fail(QStringLiteral("%1 attendu").arg(describe(kind)));
    return take();
}

bool Compiler::accept(TokenKind kind)
{
    if (!at(kind))
        return false;
    take();
    return true;
}

QString Compiler::expectIdentifier()
{
    if (!at(TokenKind::Identifier))
        fail(QStringLiteral("Identificateur attendu"));
    return take().text;
}

// Reports at the current token, that is the first one not yet taken. Where the faulty part has
// already been read, callers keep its token and use failAt instead.
void Compiler::fail(const QString& message) const
{
    failAt(message, current());
}

void Compiler::failAt(const QString& message, const Token& token) const
{
    throw CompileError(message, token.line, token.column);
}

void Compiler::failUnknown(const Token& token) const
{
    failAt(QStringLiteral("Identificateur inconnu : %1").arg(token.text), token);
}

// Stamps a source position on a node and returns the same pointer, so a freshly created node can
// be placed and wrapped in its owning pointer in one expression. It takes no ownership itself.
template <typename NodeType>
NodeType* Compiler::placed(NodeType* node, const Token& token) const
{
    node->line = token.line;
    node->column = token.column;
    return node;
}

// Refuses trees that are too deep to walk recursively. NestingGuard does not see these:
// "1+1+1+..." is read by a loop in parseSimpleExpression, yet each operator puts the whole left
// side one level further down. Position 0 means the node has not been placed, and a position
// already set is kept.
ExpressionPointer Compiler::checked(ExpressionPointer expression, const Token& token) const
{
    if (expression->depth > limits::maximumExpressionDepth)
        failAt(QStringLiteral("Expression trop complexe"), token);
    if (expression->line == 0) {
        expression->line = token.line;
        expression->column = token.column;
    }
    return expression;
}

// ---------------------------------------------------------------- program

std::unique_ptr<Program> Compiler::compile(const QString& text)
{
    tokenize(text);
    try {
        return compileTokens();
    } catch (const ScriptException& error) { // a constant that does not convert
        failAt(error.object()->message(), current());
    }
}

std::unique_ptr<Program> Compiler::compileTokens()
{
    m_program = std::make_unique<Program>();
    // These run before any declaration is read, with m_routine still null, so external number i
    // gets global slot i. The program's externalCount tells the host how many leading slots are
    // its own.
    for (const ExternalSymbol& external : m_externals) {
        Symbol symbol;
        symbol.kind = SymbolKind::GlobalVariable;
        symbol.type = external.type;
        symbol.slot = addSlot(external.type);
        m_globals.insert(external.name.toUpper(), symbol);
    }
    m_program->externalCount = int(m_externals.size());
    m_labelScopes.emplace_back(); // the main block's
    m_program->classUnit = std::make_unique<Unit>(&m_unit);
    parseProgramHeader();
    parseDeclarations(true);
    // This also catches methods announced in a class and never given a body, because
    // parseClassMethod leaves isDefined false for anything but abstract methods. The error points
    // at the heading, not at the end of the declarations.
    for (const Routine& routine : m_program->routines)
        if (!routine.isDefined)
            failAt(QStringLiteral("Déclaration forward non résolue : %1").arg(routine.signature.name),
                   Token{TokenKind::Identifier, routine.signature.name, 0, 0, routine.line, routine.column});
    // The main block is optional: a text holding declarations alone is accepted. After the final
    // "end" either the text stops or a dot must follow, and what stands behind the dot is not
    // parsed.
    if (at(TokenKind::Begin)) {
        take();
        parseStatementList(m_program->main, {TokenKind::End});
        expect(TokenKind::End);
        if (!at(TokenKind::EndOfText))
            expect(TokenKind::Dot);
    } else if (!at(TokenKind::EndOfText)) {
        fail(QStringLiteral("'begin' attendu"));
    }
    checkGotos(m_labelScopes.back());
    m_labelScopes.pop_back();
    // Publishes variables by upper-case name. Hidden "with" slots never had a name and handler
    // variables have already left m_globals, so neither appears, while externals and typed
    // constants do.
    for (auto it = m_globals.cbegin(); it != m_globals.cend(); ++it)
        if (it->kind == SymbolKind::GlobalVariable)
            m_program->globalSlots.insert(it.key(), it->slot);
    return std::move(m_program);
}

// Both clauses are optional. The names after "uses", whether quoted, plain or dotted, are read for
// their syntax and dropped: they bring nothing into scope.
void Compiler::parseProgramHeader()
{
    if (accept(TokenKind::Program)) {
        expectIdentifier();
        expect(TokenKind::Semicolon);
    }
    if (accept(TokenKind::Uses)) {
        do {
            if (at(TokenKind::String))
                take();
            else
                expectIdentifier();
            while (accept(TokenKind::Dot))
                expectIdentifier();
        } while (accept(TokenKind::Comma));
        expect(TokenKind::Semicolon);
    }
}

// Reads sections in any order and number until a token that starts none, which is left for the
// caller to judge. The flag separates the main level, where routines and method bodies may stand,
// from the inside of a routine, where a routine becomes a nested one.
void Compiler::parseDeclarations(bool global)
{
    for (;;) {
        switch (current().kind) {
        case TokenKind::Const:
            take();
            parseConstSection();
            break;
        case TokenKind::Var:
            take();
            parseVarSection(global);
            break;
        case TokenKind::Type:
            take();
            parseTypeSection();
            break;
        case TokenKind::Constructor:
        case TokenKind::Destructor:
            if (!global)
                fail(QStringLiteral("Méthode d'une classe hors du niveau principal"));
            parseRoutine();
            break;
        case TokenKind::Procedure:
        case TokenKind::Function:
            if (global)
                parseRoutine();
            else
                parseNestedRoutine();
            break;
        case TokenKind::Label:
            take();
            parseLabelSection();
            break;
        default: return;
        }
    }
}

// Reserves storage and returns its index, in the frame of the routine being parsed or among the
// globals. The three global vectors must grow together, as they are all indexed by the slot
// returned here.
int Compiler::addSlot(const TypeInfo* type)
{
    if (m_routine) {
        m_routine->slotTypes.push_back(type);
        return m_routine->frameSize() - 1;
    }
    m_program->globalTypes.push_back(type);
    m_program->globalInitialValues.emplace_back();
    m_program->globalHasInitialValue.push_back(false);
    return int(m_program->globalTypes.size()) - 1;
}

// Names are compared without case and only within the current scope, so a local may hide a global
// but two locals of the same name are refused.
void Compiler::declare(const Token& nameToken, const Symbol& symbol)
{
    QHash<QString, Symbol>& scope = m_routine ? m_locals : m_globals;
    const QString key = nameToken.text.toUpper();
    if (scope.contains(key))
        failAt(QStringLiteral("Identificateur redéclaré : %1").arg(nameToken.text), nameToken);
    scope.insert(key, symbol);
}

// Looks in the locals first, then in the globals. Variables of enclosing routines are not found
// here; enclosingVariable handles those. The pointer leads into a hash, so copy what is needed
// before anything can be declared.
const Compiler::Symbol* Compiler::findSymbol(const QString& key) const
{
    if (m_routine) {
        auto local = m_locals.constFind(key);
        if (local != m_locals.cend())
            return &local.value();
    }
    auto global = m_globals.constFind(key);
    return global != m_globals.cend() ? &global.value() : nullptr;
}

// Takes over the tree and frees it once its value is known; the other overload leaves the tree
// with a caller that still needs it, as parseCase does.
Value Compiler::constantValue(ExpressionPointer expression, const Token& token)
{
    return constantValue(*expression, token);
}

Value Compiler::constantValue(const Expression& expression, const Token& token)
{
    // The flag has to be tested first: evaluation runs against a fresh, empty Runtime, where no
    // variable of the script exists.
    if (!expression.isConstant)
        failAt(QStringLiteral("Expression constante attendue"), token);
    Runtime runtime;
    try {
        return expression.evaluate(runtime);
    } catch (const ScriptException& error) {
        failAt(error.object()->message(), token);
    }
}

// An untyped constant has no storage: each use becomes a literal with the value and type recorded
// here. The name is declared after its value has been read, so a constant cannot refer to itself.
void Compiler::parseConstSection()
{
    while (at(TokenKind::Identifier)) {
        const Token nameToken = take();
        const TypeInfo* declared = nullptr;
        if (accept(TokenKind::Colon))
            declared = parseType();
        if (!accept(TokenKind::Equal))
            fail(QStringLiteral("'=' attendu"));
        const Token valueToken = current();
        Value value = constantValue(parseExpression(), valueToken);
        expect(TokenKind::Semicolon);
        Symbol symbol;
        if (declared) { // a typed constant is an initialised variable
            symbol.kind = m_routine ? SymbolKind::LocalVariable : SymbolKind::GlobalVariable;
            symbol.type = declared;
            symbol.slot = addSlot(declared);
            if (m_routine)
                failAt(QStringLiteral("Constante typée locale non prise en charge"), nameToken);
            // Coercing now means that a value which does not fit the declared type fails the
            // compilation instead of the first use. The flag beside it tells an explicit initial
            // value from the empty default added by addSlot.
            m_program->globalInitialValues[size_t(symbol.slot)] = operations::coerce(value, declared);
            m_program->globalHasInitialValue[size_t(symbol.slot)] = true;
        } else {
            symbol.kind = SymbolKind::Constant;
            symbol.constant = value;
            symbol.type = value.kind() == ValueKind::Integer ? TypeInfo::integer()
                : value.kind() == ValueKind::Double          ? TypeInfo::floating()
                : value.kind() == ValueKind::String          ? TypeInfo::string()
                : value.kind() == ValueKind::Boolean         ? TypeInfo::boolean()
                                                             : TypeInfo::variant();
            // The value's kind does not tell 32 from 64 bits, so the type is widened by size:
            // 2147483647 stays Integer and 2147483648 becomes Int64.
            if (value.kind() == ValueKind::Integer
                && (value.rawInteger() > 2147483647LL || value.rawInteger() < -2147483648LL))
                symbol.type = TypeInfo::int64();
        }
        declare(nameToken, symbol);
    }
}

// The names are collected first because their type comes after them. In "a, b: Integer = 3" both
// variables get a slot of their own and the same initial value. The flag must agree with
// m_routine: it picks the symbol kind, while addSlot picks the storage from m_routine.
void Compiler::parseVarSection(bool global)
{
    while (at(TokenKind::Identifier)) {
        std::vector<Token> names{take()};
        while (accept(TokenKind::Comma)) {
            if (!at(TokenKind::Identifier))
                fail(QStringLiteral("Identificateur attendu"));
            names.push_back(take());
        }
        expect(TokenKind::Colon);
        const TypeInfo* type = parseType();
        Value initial;
        bool hasInitial = false;
        if (accept(TokenKind::Equal)) {
            const Token valueToken = current();
            initial = operations::coerce(constantValue(parseExpression(), valueToken), type);
            hasInitial = true;
            if (!global)
                failAt(QStringLiteral("Initialisation de variable locale non prise en charge"), valueToken);
        }
        expect(TokenKind::Semicolon);
        for (const Token& name : names) {
            Symbol symbol;
            symbol.kind = global ? SymbolKind::GlobalVariable : SymbolKind::LocalVariable;
            symbol.type = type;
            symbol.slot = addSlot(type);
            if (hasInitial) {
                m_program->globalInitialValues[size_t(symbol.slot)] = initial;
                m_program->globalHasInitialValue[size_t(symbol.slot)] = true;
            }
            declare(name, symbol);
        }
    }
}

// A type name becomes known once its definition is complete, so it cannot mention itself. Classes
// are the exception: parseClassDeclaration registers the name early, and the insert at the end of
// the loop then stores the same pointer again.
void Compiler::parseTypeSection()
{
    while (at(TokenKind::Identifier)) {
        const Token nameToken = take();
        if (!accept(TokenKind::Equal))
            fail(QStringLiteral("'=' attendu"));
        const TypeInfo* type = nullptr;
        if (at(TokenKind::LeftParen)) { // enumeration: its values are Integer constants
            take();
            qint64 ordinal = 0;
            do {
                const Token valueToken = current();
                expectIdentifier();
                Symbol symbol;
                symbol.kind = SymbolKind::Constant;
                // "(A, B, C)" declares A = 0, B = 1 and C = 2 in the current scope, and leaves
                // ordinal at 3, the count passed on to the enumeration type.
                symbol.constant = Value(ordinal++);
                symbol.type = TypeInfo::integer();
                declare(valueToken, symbol);
            } while (accept(TokenKind::Comma));
            expect(TokenKind::RightParen);
            type = ownType(TypeInfo::enumeration(nameToken.text, ordinal));
        } else if (at(TokenKind::Class) && !m_hostUnit) {
            type = parseClassDeclaration(nameToken);
        } else {
            type = parseType();
        }
        expect(TokenKind::Semicolon);
        m_types.insert(nameToken.text.toUpper(), type);
    }
}

// Types are passed around as bare pointers, so they need an owner that outlives this Compiler: the
// host unit when one of its declarations is being parsed, otherwise the program being built. That
// owner must not move its elements when more are added.
const TypeInfo* Compiler::ownType(const TypeInfo& type)
{
    if (m_hostUnit)
        return m_hostUnit->ownType(type);
    return &m_program->types.emplace_back(type);
}

// Follows the same ownership rule as ownType, for the signatures that procedural types point to.
const Signature* Compiler::ownSignature(const Signature& signature)
{
    if (m_hostUnit)
        return m_hostUnit->ownSignature(signature);
    return &m_program->signatures.emplace_back(signature);
}

// A type declared by the script hides one of the same name in the unit. Null means unknown, and
// the callers decide whether that is an error.
const TypeInfo* Compiler::findTypeName(const QString& name) const
{
    if (const TypeInfo* type = m_types.value(name.toUpper(), nullptr))
        return type;
    return m_unit.findType(name);
}

const TypeInfo* Compiler::parseType()
{
    NestingGuard guard(*this);
    const Token token = current();
    switch (token.kind) {
    case TokenKind::Array: {
        take();
        std::vector<std::pair<qint64, qint64>> ranges;
        if (accept(TokenKind::LeftBracket)) {
            do {
                const Token lowToken = current();
                const qint64 low = constantValue(parseSimpleExpression(), lowToken).toInteger();
                expect(TokenKind::DotDot);
                const Token highToken = current();
                const qint64 high = constantValue(parseSimpleExpression(), highToken).toInteger();
                // Rejects reversed bounds and any single dimension longer than the limit; the test
                // uses >= because the length is high - low + 1.
                if (high < low || high - low >= limits::maximumArrayLength)
                    failAt(QStringLiteral("Bornes de tableau incorrectes"), highToken);
                ranges.emplace_back(low, high);
            } while (accept(TokenKind::Comma));
            expect(TokenKind::RightBracket);
        }
        expect(TokenKind::Of);
        const TypeInfo* element = nullptr;
        if (at(TokenKind::Const)) { // "array of const": the open arrays of Format
            take();
            element = TypeInfo::variant();
        } else {
            element = parseType();
        }
        qint64 total = 1;
        // Works from the last dimension outwards, since the inner array is the element of the
        // outer one. For "array[1..2, 0..4] of Integer" the total becomes 5 with an array 0..4,
        // then 10 with an array 1..2 of those. The limit applies to the product, so two modest
        // dimensions can still be refused together.
        for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
            total *= range->second - range->first + 1;
            if (total > limits::maximumArrayLength)
                failAt(QStringLiteral("Tableau trop grand"), token);
            TypeInfo array;
            array.kind = TypeKind::Array;
            array.name = QStringLiteral("array");
            array.element = element;
            array.isStaticArray = true;
            array.low = range->first;
            array.high = range->second;
            element = ownType(array);
        }
        // Without brackets the loop above did nothing and element is still the bare element type,
        // so a dynamic array is built from it.
        if (!ranges.empty())
            return element;
        TypeInfo array;
        array.kind = TypeKind::Array;
        array.name = QStringLiteral("array of ") + element->name;
        array.element = element;
        return ownType(array);
    }
    case TokenKind::Identifier: {
        take();
        // The bracket is taken only after the word "string"; the length inside is checked to be an
        // integer and then dropped, which leaves an ordinary string type.
        if (token.text.compare(QLatin1String("string"), Qt::CaseInsensitive) == 0 && accept(TokenKind::LeftBracket)) {
            expect(TokenKind::Integer); // short string length: no effect here
            expect(TokenKind::RightBracket);
            return TypeInfo::string();
        }
        if (const TypeInfo* type = findTypeName(token.text))
            return type;
        // When a host declaration is parsed, the unit decides what an unknown type name stands
        // for. In a script the same name is an error.
        if (m_hostUnit)
            return m_hostUnit->resolveTypeName(token.text);
        failUnknown(token);
    }
    case TokenKind::Record: {
        take();
        TypeInfo record;
        record.kind = TypeKind::Record;
        record.name = QStringLiteral("record");
        while (!at(TokenKind::End)) {
            std::vector<Token> names;
            do {
                names.push_back(current());
                expectIdentifier();
            } while (accept(TokenKind::Comma));
            expect(TokenKind::Colon);
            const TypeInfo* fieldType = parseType();
            for (const Token& name : names) {
                // Field names are unique within the record, whether the repetition is in one list,
                // "a, a: Integer", or in two. The semicolon after the last field may be left out.
                if (record.fieldIndex(name.text) >= 0)
                    failAt(QStringLiteral("Identificateur redéclaré : %1").arg(name.text), name);
                record.fields.push_back({name.text, fieldType});
            }
            if (!accept(TokenKind::Semicolon))
                break;
        }
        expect(TokenKind::End);
        return ownType(record);
    }
    case TokenKind::Procedure:
    case TokenKind::Function: {
        // "procedure(Sender: TObject) of object": a procedural type.
        const Token kind = take();
        Signature signature;
        parseParameters(signature);
        if (kind.kind == TokenKind::Function) {
            expect(TokenKind::Colon);
            signature.resultType = parseType();
        }
        // "of object" is accepted for its syntax and leaves no mark: the type is the same with and
        // without it.
        if (accept(TokenKind::Of)) {
            if (!atIdentifier("OBJECT"))
                fail(QStringLiteral("'object' attendu"));
            take();
        }
        TypeInfo procedure;
        procedure.kind = TypeKind::Procedure;
        procedure.name = kind.kind == TokenKind::Function ? QStringLiteral("function") : QStringLiteral("procedure");
        procedure.signature = ownSignature(signature);
        return ownType(procedure);
    }
    case TokenKind::Set: {
        take();
        expect(TokenKind::Of);
        TypeInfo set;
        set.kind = TypeKind::Set;
        const Token elementToken = current();
        // An identifier that names a type gives the element type directly. Any other identifier is
        // taken as a constant that opens a range, as in "set of First..Last".
        if (at(TokenKind::Identifier) && findTypeName(current().text)) {
            set.element = parseType();
            if (!set.element->isInteger() && set.element->kind != TypeKind::Char
                && set.element->kind != TypeKind::Boolean)
                failAt(QStringLiteral("Type ordinal attendu"), elementToken);
            // The elements of a set are at most 65,536 ordinals from 0.
            if (set.element->kind != TypeKind::Char && set.element->kind != TypeKind::Boolean
                && (!set.element->hasRange || set.element->minimum < 0
                    || set.element->maximum > SetObject::maximumOrdinal))
                failAt(QStringLiteral("Ensemble trop grand : %1").arg(elementToken.text), elementToken);
        } else { // a range of constants: "set of 0..31", "set of 'a'..'z'"
            const Value low = constantValue(parseSimpleExpression(), elementToken);
            expect(TokenKind::DotDot);
            const Token highToken = current();
            const Value high = constantValue(parseSimpleExpression(), highToken);
            // Both ends are tested through their ordinals, so characters and numbers follow one
            // rule. The set type then records only Char or Integer as its element; the bounds
            // themselves are not kept.
            if (SetObject::ordinalOf(low) < 0 || SetObject::ordinalOf(high) > SetObject::maximumOrdinal)
                failAt(QStringLiteral("Ensemble trop grand"), highToken);
            set.element = low.kind() == ValueKind::String ? TypeInfo::character() : TypeInfo::integer();
        }
        set.name = QStringLiteral("set of ") + set.element->name;
        return ownType(set);
    }
    // Reached where a class stands anywhere but directly after "Name =", because parseTypeSection
    // takes that form before calling here.
    case TokenKind::Class: fail(QStringLiteral("La déclaration de classes n'est pas prise en charge"));
    default: fail(QStringLiteral("Type attendu"));
    }
}

// In a parameter, "array of T" is an open array and "array of const" one of Variant elements.
// Bounds are not accepted at this place; an array with fixed bounds has to be passed through a
// named type.
const TypeInfo* Compiler::parseParameterType()
{
    if (at(TokenKind::Array)) {
        take();
        expect(TokenKind::Of);
        TypeInfo array;
        array.kind = TypeKind::Array;
        if (accept(TokenKind::Const)) {
            array.element = TypeInfo::variant();
        } else {
            array.element = parseType();
        }
        array.name = QStringLiteral("array of ") + array.element->name;
        return ownType(array);
    }
    return parseType();
}

// Appends to the signature, and treats a missing list and "()" alike. "out" is handled as "var",
// and a parameter without a type is a Variant. Names sharing one type also share the mode and the
// default value.
void Compiler::parseParameters(Signature& signature)
{
    if (!accept(TokenKind::LeftParen))
        return;
    if (accept(TokenKind::RightParen))
        return;
    do {
        ParameterMode mode = ParameterMode::Value;
        if (accept(TokenKind::Var) || accept(TokenKind::Out))
            mode = ParameterMode::Var;
        else if (accept(TokenKind::Const))
            mode = ParameterMode::Const;
        std::vector<Token> names;
        do {
            if (!at(TokenKind::Identifier))
                fail(QStringLiteral("Identificateur attendu"));
            names.push_back(take());
        } while (accept(TokenKind::Comma));
        const TypeInfo* type = TypeInfo::variant();
        if (accept(TokenKind::Colon))
            type = parseParameterType();
        bool hasDefault = false;
        Value defaultValue;
        if (accept(TokenKind::Equal)) {
            const Token valueToken = current();
            defaultValue = operations::coerce(constantValue(parseExpression(), valueToken), type);
            hasDefault = true;
        } else if (!signature.parameters.empty() && signature.parameters.back().hasDefault) {
            fail(QStringLiteral("Valeur par défaut attendue"));
        }
        for (const Token& name : names) {
            Parameter parameter;
            parameter.name = name.text;
            parameter.type = type;
            parameter.mode = mode;
            parameter.hasDefault = hasDefault;
            parameter.defaultValue = defaultValue;
            signature.parameters.push_back(parameter);
        }
    } while (accept(TokenKind::Semicolon) && !at(TokenKind::RightParen));
    expect(TokenKind::RightParen);
}

// Expects the caller to have checked the leading keyword, which it takes unseen. The closing
// semicolon is left in place, since a heading given by the host need not have one. "destructor"
// gets no treatment here; parseClassMethod turns it into a procedure beforehand.
Signature Compiler::parseHeading()
{
    Signature signature;
    const Token kind = take();
    signature.name = expectIdentifier();
    parseParameters(signature);
    if (kind.kind == TokenKind::Function) {
        expect(TokenKind::Colon);
        signature.resultType = parseType();
    } else if (kind.kind == TokenKind::Constructor) {
        signature.isConstructor = true;
    }
    return signature;
}

void Compiler::parseRoutine()
{
    const Token headingToken = current();
    // The third token tells the two forms apart: in "function TChien.Cri" it is the dot, in
    // "function Cri(" it is not.
    if (lookAhead(2).kind == TokenKind::Dot) {
        parseMethodImplementation(headingToken);
        return;
    }
    Signature signature = parseHeading();
    expect(TokenKind::Semicolon);
    const QString key = signature.name.toUpper();
    // A routine found here without a body was announced with "forward". The same Routine object is
    // filled in below, so calls compiled in between already point to the right place.
    Routine* routine = m_program->routineIndex.value(key, nullptr);
    if (routine && routine->isDefined)
        failAt(QStringLiteral("Identificateur redéclaré : %1").arg(signature.name), lookAhead(-1));
    if (!routine) {
        if (m_globals.contains(key))
            failAt(QStringLiteral("Identificateur redéclaré : %1").arg(signature.name), headingToken);
        routine = &m_program->routines.emplace_back();
        routine->signature = signature;
        routine->line = headingToken.line;
        routine->column = headingToken.column;
        m_program->routineIndex.insert(key, routine);
        Symbol symbol;
        symbol.kind = SymbolKind::Routine;
        symbol.routine = routine;
        // The name is registered before the body is parsed, which is what lets the routine call
        // itself.
        m_globals.insert(key, symbol);
    }
    if (at(TokenKind::Forward)) {
        take();
        expect(TokenKind::Semicolon);
        return;
    }
    m_locals.clear();
    // From here on addSlot, declare and findSymbol work on this routine. Both assignments are
    // undone after the body, so that the next section is global again.
    m_routine = routine;
    parseRoutineBody(*routine, signature, headingToken);
    m_routine = nullptr;
    m_locals.clear();
}

// A routine inside a routine, named only there: it has a frame of its own and
// reaches the enclosing routines' variables and parameters through the static
// chain at run time.
void Compiler::parseNestedRoutine()
{
    const Token headingToken = current();
    Signature signature = parseHeading();
    expect(TokenKind::Semicolon);
    if (at(TokenKind::Forward))
        fail(QStringLiteral("Déclaration forward imbriquée non prise en charge"));
    // Listed in the program's routines but not in routineIndex, so it cannot be reached by name
    // from outside. It is declared in the outer scope before that scope is copied below, which
    // makes it visible both to itself and to the outer body.
    Routine* routine = &m_program->routines.emplace_back();
    routine->signature = signature;
    routine->parent = m_routine;
    routine->line = headingToken.line;
    routine->column = headingToken.column;
    Symbol self;
    self.kind = SymbolKind::Routine;
    self.routine = routine;
    Token nameToken = headingToken;
    nameToken.text = signature.name;
    declare(nameToken, self);

    Routine* outer = m_routine;
    const QHash<QString, Symbol> outerLocals = m_locals;
    QHash<QString, Symbol> visible;
    QHash<QString, Symbol> enclosingVariables;
    // Constants and routines need no frame, so the inner routine may use them as they are.
    // Variables must be kept apart: their slots belong to the outer frame, and left in m_locals
    // they would be read as slots of the inner one. enclosingVariable looks them up instead.
    for (auto it = outerLocals.cbegin(); it != outerLocals.cend(); ++it) {
        if (it->kind == SymbolKind::Constant || it->kind == SymbolKind::Routine || it->kind == SymbolKind::Type)
            visible.insert(it.key(), it.value());
        else
            enclosingVariables.insert(it.key(), it.value());
    }
    m_enclosingScopes.push_back(enclosingVariables);
    m_locals = visible;
    m_routine = routine;
    parseRoutineBody(*routine, signature, headingToken);
    m_routine = outer;
    // Drops every name the inner routine declared and brings the outer variables back as true
    // locals.
    m_locals = outerLocals;
    m_enclosingScopes.pop_back();
}

void Compiler::parseRoutineBody(Routine& routine, const Signature& signature, const Token& headingToken)
{
    routine.signature = signature;
    routine.slotTypes.clear();
    // The first slot is kept for the result even in a procedure, so parameters start at the same
    // slot in both, as Routine::parameterSlot and selfExpression need.
    routine.slotTypes.push_back(signature.resultType ? signature.resultType : TypeInfo::variant());
    if (signature.resultType) {
        Symbol result;
        result.kind = SymbolKind::LocalVariable;
        result.slot = Routine::resultSlot;
        result.type = signature.resultType;
        m_locals.insert(QStringLiteral("RESULT"), result);
    }
    // Parameters must get their slots in signature order and before any local variable, because
    // the arguments of a call are placed by position. The heading's token lends its position to
    // errors about them, as a Parameter keeps none of its own.
    for (const Parameter& parameter : signature.parameters) {
        Symbol symbol;
        symbol.kind = parameter.mode == ParameterMode::Var ? SymbolKind::VarParameter : SymbolKind::LocalVariable;
        symbol.type = parameter.type;
        symbol.slot = addSlot(parameter.type);
        Token nameToken = headingToken;
        nameToken.text = parameter.name;
        declare(nameToken, symbol);
    }
    // Labels belong to one routine: a fresh scope opens before its declarations and is checked as
    // soon as its body is complete, so a goto cannot name a label of another routine.
    m_labelScopes.emplace_back();
    parseDeclarations(false);
    if (!at(TokenKind::Begin))
        fail(QStringLiteral("'begin' attendu"));
    routine.body = parseCompound();
    checkGotos(m_labelScopes.back());
    m_labelScopes.pop_back();
    expect(TokenKind::Semicolon);
    routine.isDefined = true;
}

// Lets the host describe its functions in script syntax. A throwaway Compiler parses the heading,
// and setting m_hostUnit makes the types it creates live in the unit, which outlasts that
// Compiler. Anything after the heading, such as a semicolon, is not looked at.
Signature Compiler::parseHeadingText(const QString& declaration, Unit& unit)
{
    Compiler compiler(unit, {});
    compiler.m_hostUnit = &unit;
    compiler.tokenize(declaration);
    if (!compiler.at(TokenKind::Function) && !compiler.at(TokenKind::Procedure) && !compiler.at(TokenKind::Constructor))
        compiler.fail(QStringLiteral("'function' ou 'procedure' attendu"));
    try {
        Signature signature = compiler.parseHeading();
        signature.declaration = declaration.trimmed();
        return signature;
    } catch (const ScriptException& error) {
        compiler.failAt(error.object()->message(), compiler.current());
    }
}

// Accepts what a parameter type accepts, open arrays included. As in parseHeadingText, the types
// created belong to the unit.
const TypeInfo* Compiler::parseTypeText(const QString& text, Unit& unit)
{
    Compiler compiler(unit, {});
    compiler.m_hostUnit = &unit;
    compiler.tokenize(text);
    return compiler.parseParameterType();
}

// ---------------------------------------------------------------- statements

std::unique_ptr<BlockStatement> Compiler::parseCompound()
{
    const Token beginToken = expect(TokenKind::Begin);
    auto block = std::make_unique<BlockStatement>();
    placed(block.get(), beginToken);
    parseStatementList(*block, {TokenKind::End});
    expect(TokenKind::End);
    return block;
}

// Reads statements up to one of the terminators and leaves it for the caller, who may need to know
// which one it was, as parseTry does. A semicolon is required between statements and allowed
// before the terminator, hence the two tests in each round.
void Compiler::parseStatementList(BlockStatement& block, std::initializer_list<TokenKind> terminators)
{
    auto atTerminator = [&] {
        for (TokenKind kind : terminators)
            if (at(kind))
                return true;
        return false;
    };
    // Each list gets a number of its own, and m_openLists holds the chain from the outermost list
    // to this one. Labels and gotos record these numbers, from which checkGotos decides which
    // jumps are allowed.
    m_openLists.push_back(m_nextList++);
    for (;;) {
        if (atTerminator())
            break;
        if (at(TokenKind::EndOfText))
            fail(QStringLiteral("Fin de texte inattendue"));
        block.statements.push_back(atLabelDefinition() ? parseLabeledStatement() : parseStatement());
        if (atTerminator())
            break;
        expect(TokenKind::Semicolon);
    }
    m_openLists.pop_back();
}

// Labels are matched without case like other names, and a numeric label is matched by its text.
QString Compiler::labelKey(const Token& token) const
{
    return token.text.toUpper();
}

// Only announces the labels; parseLabeledStatement places them later. Their ids come from one
// counter, so they stay distinct across all routines of the program.
void Compiler::parseLabelSection()
{
    do {
        const Token token = current();
        if (!at(TokenKind::Identifier) && !at(TokenKind::Integer))
            fail(QStringLiteral("Identificateur attendu"));
        take();
        LabelScope& scope = m_labelScopes.back();
        if (scope.labels.contains(labelKey(token)))
            failAt(QStringLiteral("Identificateur redéclaré : %1").arg(token.text), token);
        LabelInfo label;
        label.id = m_nextLabel++;
        scope.labels.insert(labelKey(token), label);
    } while (accept(TokenKind::Comma));
    expect(TokenKind::Semicolon);
}

// A name before a colon counts as a label only if this routine declared it. The test is made by
// parseStatementList alone, so a label can stand at the start of a statement in a list but not
// directly after "then" or "do".
bool Compiler::atLabelDefinition() const
{
    if ((!at(TokenKind::Identifier) && !at(TokenKind::Integer)) || lookAhead(1).kind != TokenKind::Colon)
        return false;
    return !m_labelScopes.empty() && m_labelScopes.back().labels.contains(labelKey(current()));
}

StatementPointer Compiler::parseLabeledStatement()
{
    const Token token = take();
    expect(TokenKind::Colon);
    LabelInfo& label = m_labelScopes.back().labels[labelKey(token)];
    if (label.defined)
        failAt(QStringLiteral("Étiquette déjà placée : %1").arg(token.text), token);
    label.defined = true;
    label.list = m_openLists.back();
    // "L: end": the label may stand before the end of its list.
    StatementPointer statement = at(TokenKind::End) || at(TokenKind::Semicolon)
        ? StatementPointer(placed(new EmptyStatement, token))
        : parseStatement();
    return StatementPointer(placed(new LabeledStatement(label.id, std::move(statement)), token));
}

StatementPointer Compiler::parseGoto()
{
    take();
    const Token token = current();
    if (!at(TokenKind::Identifier) && !at(TokenKind::Integer))
        fail(QStringLiteral("Identificateur attendu"));
    take();
    LabelScope& scope = m_labelScopes.back();
    const auto label = scope.labels.constFind(labelKey(token));
    if (label == scope.labels.cend())
        failAt(QStringLiteral("Étiquette non déclarée : %1").arg(token.text), token);
    // The label may be placed further down, so the jump cannot be judged yet. A copy of the open
    // lists is kept because the current chain will have changed by the time checkGotos runs.
    scope.gotos.push_back({labelKey(token), m_openLists, token});
    return StatementPointer(placed(new GotoStatement(label->id), token));
}

// A jump may stay in its own list or leave for an enclosing one, but not enter another. A goto
// inside lists 0 and 3 can reach a label of list 0 or 3; a label of list 4 is refused, since 4 is
// not in the chain. Labels that no goto uses are not examined.
void Compiler::checkGotos(const LabelScope& scope) const
{
    for (const PendingGoto& jump : scope.gotos) {
        const LabelInfo& label = scope.labels.value(jump.key);
        if (!label.defined)
            failAt(QStringLiteral("Étiquette non placée : %1").arg(jump.token.text), jump.token);
        if (std::find(jump.lists.begin(), jump.lists.end(), label.list) == jump.lists.end())
            failAt(QStringLiteral("goto vers une étiquette d'une autre suite d'instructions : %1").arg(jump.token.text),
                   jump.token);
    }
}

StatementPointer Compiler::parseStatement()
{
    NestingGuard guard(*this);
    const Token token = current();
    switch (token.kind) {
    case TokenKind::Begin: return parseCompound();
    case TokenKind::If: return parseIf();
    case TokenKind::While: return parseWhile();
    case TokenKind::Repeat: return parseRepeat();
    case TokenKind::For: return parseFor();
    case TokenKind::Case: return parseCase();
    case TokenKind::Try: return parseTry();
    case TokenKind::Raise: return parseRaise();
    case TokenKind::Exit: return parseExit();
    case TokenKind::With: return parseWith();
    case TokenKind::Goto: return parseGoto();
    // These tokens end a statement or belong to the construct around it, so they yield an empty
    // statement and are not taken: "if a then else b" and ";;" work this way.
    case TokenKind::Semicolon:
    case TokenKind::End:
    case TokenKind::Else:
    case TokenKind::Until:
    case TokenKind::Except:
    case TokenKind::Finally: return StatementPointer(placed(new EmptyStatement, token));
    case TokenKind::Identifier: {
        const QString key = token.text.toUpper();
        // Break, Continue and SetLength are ordinary identifiers, so a script that declares one of
        // these names gets its own meaning and loses the built-in one.
        const bool shadowed = findSymbol(key) != nullptr;
        if (!shadowed && (key == QLatin1String("BREAK") || key == QLatin1String("CONTINUE"))) {
            take();
            return StatementPointer(
                placed(new FlowStatement(key == QLatin1String("BREAK") ? Flow::Break : Flow::Continue), token));
        }
        if (!shadowed && key == QLatin1String("SETLENGTH"))
            return parseSetLength(take());
        return parseAssignmentOrCall();
    }
    case TokenKind::LeftParen: return parseAssignmentOrCall();
    default: fail(QStringLiteral("Instruction attendue"));
    }
}

StatementPointer Compiler::parseIf()
{
    const Token token = take();
    auto statement = std::make_unique<IfStatement>();
    placed(statement.get(), token);
    statement->condition = parseExpression();
    expect(TokenKind::Then);
    statement->thenBranch = parseStatement();
    // The inner parseStatement has already had its chance at an "else", so the word always goes to
    // the nearest "if". A semicolon before it ends the whole statement.
    if (accept(TokenKind::Else))
        statement->elseBranch = parseStatement();
    return statement;
}

StatementPointer Compiler::parseWhile()
{
    const Token token = take();
    auto statement = std::make_unique<WhileStatement>();
    placed(statement.get(), token);
    statement->condition = parseExpression();
    expect(TokenKind::Do);
    statement->body = parseStatement();
    return statement;
}

// The body is a full statement list ended by "until", so it needs no begin and end of its own.
StatementPointer Compiler::parseRepeat()
{
    const Token token = take();
    auto statement = std::make_unique<RepeatStatement>();
    placed(statement.get(), token);
    placed(&statement->body, token);
    parseStatementList(statement->body, {TokenKind::Until});
    expect(TokenKind::Until);
    statement->condition = parseExpression();
    return statement;
}

StatementPointer Compiler::parseFor()
{
    const Token token = take();
    auto statement = std::make_unique<ForStatement>();
    placed(statement.get(), token);
    const Token variableToken = current();
    statement->variable = parseDesignator(true);
    // Only a plain global or local variable can drive the loop. Fields, array elements, var
    // parameters and variables of an enclosing routine produce other node classes and are refused
    // here.
    if (!dynamic_cast<GlobalVariableExpression*>(statement->variable.get())
        && !dynamic_cast<LocalVariableExpression*>(statement->variable.get()))
        failAt(QStringLiteral("Variable de boucle attendue"), variableToken);
    statement->variableType = statement->variable->type;
    if (!statement->variableType->isInteger() && statement->variableType->kind != TypeKind::Char
        && statement->variableType->kind != TypeKind::Variant)
        failAt(QStringLiteral("Types incompatibles : variable de boucle ordinale attendue"), variableToken);
    expect(TokenKind::Assign);
    statement->from = parseExpression();
    if (accept(TokenKind::Downto))
        statement->downTo = true;
    else
        expect(TokenKind::To);
    statement->to = parseExpression();
    expect(TokenKind::Do);
    statement->body = parseStatement();
    return statement;
}

StatementPointer Compiler::parseCase()
{
    const Token token = take();
    auto statement = std::make_unique<CaseStatement>();
    placed(statement.get(), token);
    statement->selector = parseExpression();
    expect(TokenKind::Of);
    CaseLabelSet seenLabels;
    while (!at(TokenKind::End) && !at(TokenKind::Else)) {
        CaseStatement::Branch branch;
        do {
            CaseStatement::Label label;
            const Token labelToken = current();
            label.low = parseExpression();
            // The label is evaluated now only to find duplicates; the expression itself stays in
            // the tree. A single value is treated as a range whose two ends are equal.
            const Value low = constantValue(*label.low, labelToken);
            Value high = low;
            if (accept(TokenKind::DotDot)) {
                const Token highToken = current();
                label.high = parseExpression();
                high = constantValue(*label.high, highToken);
            }
            // A value under two labels would only ever reach the first.
            if (!seenLabels.add(low, high))
                failAt(QStringLiteral("Étiquette de case en double"), labelToken);
            branch.labels.push_back(std::move(label));
        } while (accept(TokenKind::Comma));
        expect(TokenKind::Colon);
        branch.body = parseStatement();
        statement->branches.push_back(std::move(branch));
        // The semicolon is optional after the last branch, whether "else" or "end" follows.
        if (!accept(TokenKind::Semicolon))
            break;
    }
    if (accept(TokenKind::Else)) {
        auto block = std::make_unique<BlockStatement>();
        placed(block.get(), current());
        parseStatementList(*block, {TokenKind::End});
        statement->elseBranch = std::move(block);
    }
    expect(TokenKind::End);
    return statement;
}

// Shared by "is", "as" and "on". A class made by the script is preferred; a script type that is
// not such a class is passed over, and the name is then looked for in the unit.
const ClassInfo* Compiler::parseClassName()
{
    const Token nameToken = current();
    expectIdentifier();
    if (const TypeInfo* type = m_types.value(nameToken.text.toUpper(), nullptr); type && scriptClassOf(type))
        return type->classInfo;
    const ClassInfo* classInfo = m_unit.findClass(nameToken.text);
    if (!classInfo)
        failUnknown(nameToken);
    return classInfo;
}

StatementPointer Compiler::parseTry()
{
    const Token token = take();
    // Which of the two statements this is becomes known only after the body, so the body is read
    // into a temporary block and its statements are then moved into the right node.
    auto body = std::make_unique<BlockStatement>();
    parseStatementList(*body, {TokenKind::Except, TokenKind::Finally});
    if (accept(TokenKind::Finally)) {
        auto statement = std::make_unique<TryFinallyStatement>();
        placed(statement.get(), token);
        statement->body.statements = std::move(body->statements);
        parseStatementList(statement->finallyBlock, {TokenKind::End});
        expect(TokenKind::End);
        return statement;
    }
    expect(TokenKind::Except);
    auto statement = std::make_unique<TryExceptStatement>();
    placed(statement.get(), token);
    statement->body.statements = std::move(body->statements);
    if (atIdentifier("on")) {
        while (atIdentifier("on")) {
            take();
            TryExceptStatement::Handler handler;
            std::optional<Token> variableToken;
            // Tells "on E: EClass do" from "on EClass do" by the colon after the first word.
            if (lookAhead(1).kind == TokenKind::Colon) {
                variableToken = take();
                if (variableToken->kind != TokenKind::Identifier)
                    failAt(QStringLiteral("Identificateur attendu"), *variableToken);
                take();
            }
            handler.classInfo = parseClassName();
            expect(TokenKind::Do);
            QHash<QString, Symbol>& scope = m_routine ? m_locals : m_globals;
            std::optional<Symbol> hidden;
            QString key;
            if (variableToken) {
                key = variableToken->text.toUpper();
                // The variable lives for its handler only. A symbol of the same name is set aside,
                // hidden during the body and put back afterwards; with none, the name is removed.
                // That is why declare is not used, as it would refuse the duplicate. The slot
                // stays allocated.
                if (scope.contains(key))
                    hidden = scope.value(key);
                Symbol symbol;
                symbol.kind = m_routine ? SymbolKind::LocalVariable : SymbolKind::GlobalVariable;
                symbol.type = handler.classInfo->type();
                symbol.slot = addSlot(symbol.type);
                scope.insert(key, symbol);
                if (m_routine)
                    handler.variable = std::make_unique<LocalVariableExpression>(symbol.slot);
                else
                    handler.variable = std::make_unique<GlobalVariableExpression>(symbol.slot);
            }
            handler.body = parseStatement();
            if (variableToken) {
                if (hidden)
                    scope.insert(key, *hidden);
                else
                    scope.remove(key);
            }
            statement->handlers.push_back(std::move(handler));
            if (!accept(TokenKind::Semicolon))
                break;
        }
        if (accept(TokenKind::Else)) {
            auto block = std::make_unique<BlockStatement>();
            parseStatementList(*block, {TokenKind::End});
            statement->defaultBlock = std::move(block);
        }
    } else {
        // Without any "on" the whole block becomes the default one, the same place where the
        // "else" after a list of handlers goes.
        auto block = std::make_unique<BlockStatement>();
        parseStatementList(*block, {TokenKind::End});
        statement->defaultBlock = std::move(block);
    }
    expect(TokenKind::End);
    return statement;
}

// "raise" followed directly by the end of the statement leaves exception null, the form that names
// no object.
StatementPointer Compiler::parseRaise()
{
    const Token token = take();
    auto statement = std::make_unique<RaiseStatement>();
    placed(statement.get(), token);
    if (!at(TokenKind::Semicolon) && !at(TokenKind::End) && !at(TokenKind::Else) && !at(TokenKind::Until)
        && !at(TokenKind::Except) && !at(TokenKind::Finally))
        statement->exception = parseExpression();
    return statement;
}

// Builds a new node on every call, because each tree owns its nodes and the same variable may be
// needed in several places.
ExpressionPointer Compiler::slotExpression(int slot, bool local, const TypeInfo* type) const
{
    ExpressionPointer variable;
    if (local)
        variable = std::make_unique<LocalVariableExpression>(slot);
    else
        variable = std::make_unique<GlobalVariableExpression>(slot);
    variable->type = type;
    return variable;
}

// "with Obj do": the object is kept in a hidden variable, and inside the body
// the members of its class are found before any other name.
StatementPointer Compiler::parseWith()
{
    const Token token = take();
    auto block = std::make_unique<BlockStatement>();
    placed(block.get(), token);
    size_t opened = 0;
    // The objects are handled from left to right, and each scope opens before the next object is
    // parsed: in "with A, B do", B may be a member of A. Storing the object in a slot also means
    // that its expression is evaluated once, however often the body uses it.
    do {
        const Token objectToken = current();
        ExpressionPointer object = parseExpression();
        if (object->type->kind != TypeKind::Class || !object->type->classInfo)
            failAt(QStringLiteral("with : objet d'une classe connue attendu"), objectToken);
        // Read before the object is moved away: the arguments of the AssignStatement below are
        // evaluated in no fixed order.
        const TypeInfo* type = object->type;
        const int slot = addSlot(type);
        const bool local = m_routine != nullptr;
        block->statements.push_back(StatementPointer(
            placed(new AssignStatement(slotExpression(slot, local, type), std::move(object), type), objectToken)));
        m_withScopes.push_back({slot, local, type->classInfo});
        ++opened;
    } while (accept(TokenKind::Comma));
    expect(TokenKind::Do);
    block->statements.push_back(parseStatement());
    // Closes exactly the scopes this statement opened and leaves those of an outer "with" in
    // place.
    m_withScopes.resize(m_withScopes.size() - opened);
    return block;
}

// "Exit" and "Exit()" carry no value. "Exit(x)" needs a function around it, and stores x in the
// same slot that Result names.
StatementPointer Compiler::parseExit()
{
    const Token token = take();
    auto statement = std::make_unique<ExitStatement>();
    placed(statement.get(), token);
    if (accept(TokenKind::LeftParen)) {
        if (!accept(TokenKind::RightParen)) {
            if (!m_routine || !m_routine->signature.resultType)
                failAt(QStringLiteral("Exit avec une valeur hors d'une fonction"), token);
            statement->result = parseExpression();
            statement->resultSlot = std::make_unique<LocalVariableExpression>(Routine::resultSlot);
            statement->resultType = m_routine->signature.resultType;
            expect(TokenKind::RightParen);
        }
    }
    return statement;
}

// A statement of its own rather than a call, since it needs the target as a place to change and
// accepts several lengths, one per dimension. A text takes exactly one. The caller has already
// taken the name.
StatementPointer Compiler::parseSetLength(const Token& nameToken)
{
    auto statement = std::make_unique<SetLengthStatement>();
    placed(statement.get(), nameToken);
    expect(TokenKind::LeftParen);
    const Token targetToken = current();
    statement->target = parseDesignator(true);
    if (!statement->target->isAddressable())
        failAt(QStringLiteral("Variable attendue"), targetToken);
    statement->type = statement->target->type;
    if (!statement->type->isText() && statement->type->kind != TypeKind::Array
        && statement->type->kind != TypeKind::Variant)
        failAt(QStringLiteral("Types incompatibles"), targetToken);
    while (accept(TokenKind::Comma))
        statement->lengths.push_back(parseExpression());
    if (statement->lengths.empty() || (statement->type->isText() && statement->lengths.size() != 1))
        fail(QStringLiteral("Nombre de paramètres incorrect : SetLength"));
    expect(TokenKind::RightParen);
    return statement;
}

StatementPointer Compiler::parseAssignmentOrCall()
{
    const Token token = current();
    ExpressionPointer target = parseDesignator(true);
    if (accept(TokenKind::Assign)) {
        ExpressionPointer value = parseExpression();
        return makeAssignment(std::move(target), std::move(value), token);
    }
    // An expression standing alone must do something: "x;" is refused when x is a plain variable,
    // while a routine named without parentheses is already a call node.
    if (!target->isCall())
        failAt(QStringLiteral("Instruction attendue"), token);
    return StatementPointer(placed(new CallStatement(std::move(target)), token));
}

// The target was parsed as if it were to be read; here the outermost node decides what kind of
// store it becomes. Properties go to their setters, "s[i]" is split into string and index, and
// what remains must be addressable.
StatementPointer Compiler::makeAssignment(ExpressionPointer target, ExpressionPointer value, const Token& token)
{
    if (auto* property = dynamic_cast<ScriptPropertyExpression*>(target.get())) {
        const auto& described = *static_cast<const ScriptClass::Property*>(property->property);
        if (described.writeField < 0 && !described.writer)
            failAt(QStringLiteral("La propriété %1 est en lecture seule").arg(described.name), token);
        auto statement = std::make_unique<ScriptPropertyAssignStatement>();
        placed(statement.get(), token);
        // Ownership passes from the general pointer to the typed one. Releasing first matters, as
        // otherwise two owners would delete the same node.
        target.release();
        statement->target.reset(property);
        statement->value.push_back(std::move(value));
        return statement;
    }
    if (auto* property = dynamic_cast<PropertyExpression*>(target.get())) {
        if (!property->property->setter)
            failAt(QStringLiteral("La propriété %1 est en lecture seule").arg(property->property->name), token);
        auto statement = std::make_unique<PropertyAssignStatement>();
        placed(statement.get(), token);
        target.release();
        statement->target.reset(property);
        statement->value = std::move(value);
        return statement;
    }
    // "x.Name := v" is a store, but "x.Name(1) := v" is not: with an argument list the target
    // falls through to the general test below.
    if (auto* member = dynamic_cast<DynamicMemberExpression*>(target.get()); member && !member->hasArgumentList) {
        auto statement = std::make_unique<DynamicMemberAssignStatement>();
        placed(statement.get(), token);
        target.release();
        statement->target.reset(member);
        statement->value = std::move(value);
        return statement;
    }
    if (auto* character = dynamic_cast<StringCharExpression*>(target.get())) {
        // Changing one character rewrites the string it belongs to, so the string has to be a
        // variable; a text returned by a call has nowhere to put the result.
        if (!character->text->isAddressable())
            failAt(QStringLiteral("Affectation impossible"), token);
        auto statement = std::make_unique<StringCharAssignStatement>();
        placed(statement.get(), token);
        statement->target = std::move(character->text);
        statement->index = std::move(character->index);
        statement->value = std::move(value);
        return statement;
    }
    if (!target->isAddressable() || dynamic_cast<DynamicIndexExpression*>(target.get()))
        failAt(QStringLiteral("Affectation impossible"), token);
    // Recognises "s := s + x" and appends in place instead of building a new string. The sum must
    // have s directly on its left: "s := s + a + b" is parsed as (s + a) + b and takes the
    // ordinary route, while "s := s + (a + b)" qualifies.
    if (target->type->kind == TypeKind::String) {
        auto* sum = dynamic_cast<BinaryExpression*>(value.get());
        if (sum && sum->op == BinaryOperator::Add && sum->right->type->isText() && sameVariable(*target, *sum->left))
            return StatementPointer(placed(new AppendStatement(std::move(target), std::move(sum->right)), token));
    }
    const TypeInfo* type = target->type;
    return StatementPointer(placed(new AssignStatement(std::move(target), std::move(value), type), token));
}

// ---------------------------------------------------------------- expressions

ExpressionPointer Compiler::makeBinary(BinaryOperator op, ExpressionPointer left, ExpressionPointer right,
                                       const Token& token)
{
    const TypeInfo* leftType = left->type;
    const TypeInfo* rightType = right->type;
    // Sets, or a bracket list beside a set: the set operators.
    const auto setLike = [](const Expression& operand, const Expression& other) {
        // A bracket list has the type Variant, so it counts as a set only when the other side is
        // one: "[1] + s" is a set operation typed like s, while two bracket lists together go on
        // to the general nodes.
        return operand.type->kind == TypeKind::Set
            || (dynamic_cast<const BracketListExpression*>(&operand) && other.type->kind == TypeKind::Set);
    };
    if (setLike(*left, *right) || setLike(*right, *left)) {
        const TypeInfo* setType = leftType->kind == TypeKind::Set ? leftType : rightType;
        switch (op) {
        case BinaryOperator::Add:
        case BinaryOperator::Subtract:
        case BinaryOperator::Multiply: {
            auto operation = std::make_unique<SetOperationExpression>(op, std::move(left), std::move(right));
            operation->type = setType;
            return checked(std::move(operation), token);
        }
        case BinaryOperator::Equal:
        case BinaryOperator::NotEqual:
        case BinaryOperator::LessEqual:
        case BinaryOperator::GreaterEqual:
            return checked(std::make_unique<SetComparisonExpression>(op, std::move(left), std::move(right)), token);
        default: failAt(QStringLiteral("Opérateur non applicable à un ensemble"), token);
        }
    }
    const bool integers = leftType->isInteger() && rightType->isInteger();
    // Tells the integer node that both sides are 32-bit. Integer with Int64 still takes the
    // integer path, but with this flag false.
    const bool bothInteger32 = leftType->kind == TypeKind::Integer && rightType->kind == TypeKind::Integer;
    ExpressionPointer result;
    switch (op) {
    case BinaryOperator::Equal:
    case BinaryOperator::NotEqual:
    case BinaryOperator::Less:
    case BinaryOperator::LessEqual:
    case BinaryOperator::Greater:
    case BinaryOperator::GreaterEqual:
        if (integers)
            result = std::make_unique<IntegerComparisonExpression>(op, std::move(left), std::move(right));
        else
            result = std::make_unique<ComparisonExpression>(op, std::move(left), std::move(right));
        break;
    // On two integers these are bitwise operators; with any other pair they are logical ones.
    case BinaryOperator::And:
    case BinaryOperator::Or:
        if (integers)
            result = std::make_unique<IntegerBinaryExpression>(op, std::move(left), std::move(right), bothInteger32);
        else
            result = std::make_unique<LogicalExpression>(op == BinaryOperator::And, std::move(left), std::move(right));
        break;
    case BinaryOperator::Divide: {
        auto binary = std::make_unique<BinaryExpression>(op, std::move(left), std::move(right));
        // "/" gives a floating result even for two integers, unlike "div", which is handled by the
        // default branch.
        binary->type = TypeInfo::floating();
        result = std::move(binary);
        break;
    }
    default:
        if (integers) {
            result = std::make_unique<IntegerBinaryExpression>(op, std::move(left), std::move(right), bothInteger32);
        } else {
            auto binary = std::make_unique<BinaryExpression>(op, std::move(left), std::move(right));
            if (op == BinaryOperator::Xor && leftType->kind == TypeKind::Boolean
                && rightType->kind == TypeKind::Boolean)
                binary->type = TypeInfo::boolean();
            else if (op == BinaryOperator::IntDiv || op == BinaryOperator::Modulo || op == BinaryOperator::Shl
                     || op == BinaryOperator::Shr || op == BinaryOperator::Xor)
                binary->type = TypeInfo::variant();
            else
                binary->type = arithmeticType(leftType, rightType, op);
            result = std::move(binary);
        }
        break;
    }
    return checked(std::move(result), token);
}

// Holds the loosest level, and at most one of its operators: "a = 1 and b = 2" reads as a = (1 and
// b), since "and" binds in parseTerm, and the second "=" is left for the caller, which does not
// expect it. Comparisons joined by "and" therefore need parentheses.
ExpressionPointer Compiler::parseExpression()
{
    NestingGuard guard(*this);
    ExpressionPointer left = parseSimpleExpression();
    const Token token = current();
    BinaryOperator op;
    switch (token.kind) {
    case TokenKind::Equal: op = BinaryOperator::Equal; break;
    case TokenKind::NotEqual: op = BinaryOperator::NotEqual; break;
    case TokenKind::Less: op = BinaryOperator::Less; break;
    case TokenKind::LessEqual: op = BinaryOperator::LessEqual; break;
    case TokenKind::Greater: op = BinaryOperator::Greater; break;
    case TokenKind::GreaterEqual: op = BinaryOperator::GreaterEqual; break;
    case TokenKind::In: {
        take();
        ExpressionPointer container = parseSimpleExpression();
        return checked(ExpressionPointer(placed(new InExpression(std::move(left), std::move(container)), token)),
                       token);
    }
    case TokenKind::Is: {
        take();
        const ClassInfo* classInfo = parseClassName();
        return checked(ExpressionPointer(placed(new IsExpression(std::move(left), classInfo), token)), token);
    }
    default: return left;
    }
    take();
    ExpressionPointer right = parseSimpleExpression();
    return makeBinary(op, std::move(left), std::move(right), token);
}

// The additive level. The loop makes operators of equal rank group from the left: "9 - 4 - 2" is
// (9 - 4) - 2, which is 3.
ExpressionPointer Compiler::parseSimpleExpression()
{
    ExpressionPointer left = parseTerm();
    for (;;) {
        const Token token = current();
        BinaryOperator op;
        switch (token.kind) {
        case TokenKind::Plus: op = BinaryOperator::Add; break;
        case TokenKind::Minus: op = BinaryOperator::Subtract; break;
        case TokenKind::Or: op = BinaryOperator::Or; break;
        case TokenKind::Xor: op = BinaryOperator::Xor; break;
        default: return left;
        }
        take();
        ExpressionPointer right = parseTerm();
        left = makeBinary(op, std::move(left), std::move(right), token);
    }
}

ExpressionPointer Compiler::parseTerm()
{
    ExpressionPointer left = parseFactor();
    for (;;) {
        const Token token = current();
        BinaryOperator op;
        switch (token.kind) {
        case TokenKind::Star: op = BinaryOperator::Multiply; break;
        case TokenKind::Slash: op = BinaryOperator::Divide; break;
        case TokenKind::Div: op = BinaryOperator::IntDiv; break;
        case TokenKind::Mod: op = BinaryOperator::Modulo; break;
        case TokenKind::And: op = BinaryOperator::And; break;
        case TokenKind::Shl: op = BinaryOperator::Shl; break;
        case TokenKind::Shr: op = BinaryOperator::Shr; break;
        // The class name stands where an operand would, so the cast is built here rather than in
        // makeBinary. Suffixes are read at once, letting "x as T.Name" reach a member of the cast
        // object, and continue skips the operand code below.
        case TokenKind::As: {
            take();
            const ClassInfo* classInfo = parseClassName();
            left = checked(ExpressionPointer(placed(new AsExpression(std::move(left), classInfo), token)), token);
            left = parseSuffixes(std::move(left), false);
            continue;
        }
        default: return left;
        }
        take();
        ExpressionPointer right = parseFactor();
        left = makeBinary(op, std::move(left), std::move(right), token);
    }
}

// The tightest level. A sign or "not" applies to one factor only, so "-a * b" is (-a) * b and "not
// a = b" is (not a) = b.
ExpressionPointer Compiler::parseFactor()
{
    NestingGuard guard(*this);
    const Token token = current();
    switch (token.kind) {
    case TokenKind::Integer: {
        take();
        const bool fits32 = token.integer <= 2147483647LL;
        return ExpressionPointer(placed(
            new LiteralExpression(Value(token.integer), fits32 ? TypeInfo::integer() : TypeInfo::int64()), token));
    }
    case TokenKind::Float:
        take();
        return ExpressionPointer(placed(new LiteralExpression(Value(token.floating), TypeInfo::floating()), token));
    case TokenKind::String: {
        take();
        ExpressionPointer literal(
            placed(new LiteralExpression(Value(token.text),
                                         token.text.size() == 1 ? TypeInfo::character() : TypeInfo::string()),
                   token));
        return parseSuffixes(std::move(literal), false);
    }
    case TokenKind::Nil:
        take();
        return ExpressionPointer(placed(new LiteralExpression(Value::nil(), TypeInfo::anyObject()), token));
    case TokenKind::LeftParen: {
        take();
        ExpressionPointer inner = parseExpression();
        expect(TokenKind::RightParen);
        return parseSuffixes(std::move(inner), false);
    }
    case TokenKind::Not: {
        take();
        ExpressionPointer operand = parseFactor();
        return checked(ExpressionPointer(placed(new NotExpression(std::move(operand)), token)), token);
    }
    case TokenKind::Minus: {
        take();
        ExpressionPointer operand = parseFactor();
        if (auto* literal = dynamic_cast<LiteralExpression*>(operand.get()); literal && literal->value.isNumber()) {
            // Folds the sign into the literal. In "-2147483648" the digits alone exceed 32 bits
            // and come back as Int64; once negated the value fits, so the type is set back to
            // Integer. Changing the node is fine, as each literal or constant use has a node of
            // its own.
            literal->value = operations::negate(literal->value);
            if (literal->value.kind() == ValueKind::Integer && literal->value.rawInteger() >= -2147483648LL)
                literal->type = TypeInfo::integer();
            return operand;
        }
        return checked(ExpressionPointer(placed(new NegateExpression(std::move(operand)), token)), token);
    }
    case TokenKind::Plus: take(); return parseFactor();
    case TokenKind::LeftBracket: return parseBracketList();
    case TokenKind::Identifier: return parseDesignator(false);
    case TokenKind::At: return parseRoutineReference();
    case TokenKind::EndOfText: fail(QStringLiteral("Fin de texte inattendue"));
    default: fail(QStringLiteral("Expression attendue"));
    }
}

// The list is typed as Variant because only its use tells whether it serves as a set or as an
// array.
ExpressionPointer Compiler::parseBracketList()
{
    const Token token = take();
    auto list = std::make_unique<BracketListExpression>();
    placed(list.get(), token);
    bool constant = true;
    int height = 0;
    if (!at(TokenKind::RightBracket)) {
        do {
            BracketListExpression::Item item;
            item.low = parseExpression();
            if (accept(TokenKind::DotDot))
                item.high = parseExpression();
            // The items are added after the node exists, so its constness and depth have to be
            // worked out here. "[1, 2..4]" is constant, "[1, x]" is not for a variable x, and "[]"
            // is constant with depth 1.
            constant = constant && item.low->isConstant && (!item.high || item.high->isConstant);
            height = std::max({height, item.low->depth, item.high ? item.high->depth : 0});
            list->items.push_back(std::move(item));
        } while (accept(TokenKind::Comma));
    }
    expect(TokenKind::RightBracket);
    list->isConstant = constant;
    list->depth = height + 1;
    TypeInfo arrayType;
    list->type = TypeInfo::variant();
    return checked(std::move(list), token);
}

// The flag is true when the designator begins a statement or names something to be changed. It
// allows a function's name to stand for its result, and makes a procedural variable standing alone
// a call, while "p := q" on such a variable remains an assignment.
ExpressionPointer Compiler::parseDesignator(bool forAssignment)
{
    const Token nameToken = current();
    if (at(TokenKind::LeftParen)) {
        take();
        ExpressionPointer inner = parseExpression();
        expect(TokenKind::RightParen);
        return parseSuffixes(std::move(inner), forAssignment);
    }
    expectIdentifier();
    ExpressionPointer expression = parseIdentifier(nameToken, forAssignment);
    // A procedural variable followed by its arguments, or alone as a statement, is called.
    if (expression->type->kind == TypeKind::Procedure && expression->isAddressable()
        && (at(TokenKind::LeftParen) || (forAssignment && !at(TokenKind::Assign) && !at(TokenKind::Dot))))
        expression = parseProceduralCall(std::move(expression), nameToken);
    return parseSuffixes(std::move(expression), forAssignment);
}

ExpressionPointer Compiler::parseProceduralCall(ExpressionPointer procedure, const Token& nameToken)
{
    // Taken before the procedure is moved into the call. The signature belongs to the type, not to
    // the expression, so the reference stays valid afterwards.
    const Signature& signature = *procedure->type->signature;
    auto call = std::make_unique<ProceduralCallExpression>(std::move(procedure));
    placed(call.get(), nameToken);
    call->type = signature.resultType ? signature.resultType : TypeInfo::variant();
    parseCallArguments(signature, call->arguments, nameToken, true);
    int height = call->target->depth;
    for (const ExpressionPointer& argument : call->arguments)
        height = std::max(height, argument->depth);
    // The node was created before its arguments were known, so its depth is set by hand; without
    // this, checked would miss nesting inside the arguments.
    call->depth = height + 1;
    return checked(std::move(call), nameToken);
}

// "@Routine": a routine of the script (not a nested one, whose frame would be gone).
ExpressionPointer Compiler::parseRoutineReference()
{
    take();
    const Token nameToken = current();
    expectIdentifier();
    const Symbol* symbol = findSymbol(nameToken.text.toUpper());
    if (!symbol || symbol->kind != SymbolKind::Routine) {
        // A function of the host does exist but cannot be referenced, so it gets the second
        // message instead of "unknown identifier".
        if (!symbol && !m_unit.findFunction(nameToken.text))
            failUnknown(nameToken);
        failAt(QStringLiteral("@ : routine du script attendue : %1").arg(nameToken.text), nameToken);
    }
    if (symbol->routine->parent)
        failAt(QStringLiteral("@ sur une routine imbriquée non pris en charge : %1").arg(nameToken.text), nameToken);
    auto reference = std::make_unique<RoutineReferenceExpression>(symbol->routine);
    TypeInfo procedure;
    procedure.kind = TypeKind::Procedure;
    procedure.name = symbol->routine->signature.resultType ? QStringLiteral("function") : QStringLiteral("procedure");
    procedure.signature = &symbol->routine->signature;
    reference->type = ownType(procedure);
    return ExpressionPointer(placed(reference.release(), nameToken));
}

// The order of the searches defines which name hides which: "with" objects from the innermost out,
// then variables of enclosing routines, members of the method's class, the script's own symbols,
// and last the types and host unit. Moving a block changes the meaning of scripts that reuse a
// name.
ExpressionPointer Compiler::parseIdentifier(const Token& nameToken, bool forAssignment)
{
    const QString key = nameToken.text.toUpper();
    for (auto scope = m_withScopes.rbegin(); scope != m_withScopes.rend(); ++scope) {
        const MethodInfo* method = scope->classInfo->findMethod(nameToken.text);
        // Constructors are left out: inside a "with" there is already an object, and a name like
        // Create must go on to the later searches.
        if (scope->classInfo->findProperty(nameToken.text) || (method && !method->constructor))
            return checked(parseMember(slotExpression(scope->slot, scope->local, scope->classInfo->type()), nameToken),
                           nameToken);
    }
    // A local of the current routine wins over the enclosing ones, and an enclosing variable in
    // turn wins over class members and globals.
    if (m_routine && !m_locals.contains(key))
        if (ExpressionPointer enclosing = enclosingVariable(key, nameToken))
            return enclosing;
    // Set only while a method body is parsed. Parameters and locals hide members of the same name,
    // which then remain reachable through Self.
    if (m_methodClass && !m_locals.contains(key)) {
        if (key == QLatin1String("INHERITED"))
            return parseInherited(nameToken);
        if (m_methodClass->fieldIndex(nameToken.text) >= 0 || m_methodClass->findMethod(nameToken.text)
            || m_methodClass->findProperty(nameToken.text))
            return scriptMember(selfExpression(), *m_methodClass, nameToken);
        // What the class inherits from the host (Add and Count of a TStringList descendant).
        const MethodInfo* hostMethod = m_methodClass->classInfo->findMethod(nameToken.text);
        if (m_methodClass->classInfo->findProperty(nameToken.text) || (hostMethod && !hostMethod->constructor))
            return checked(parseMember(selfExpression(), nameToken), nameToken);
    }
    if (const TypeInfo* named = m_types.value(key, nullptr); named && at(TokenKind::Dot))
        if (const ScriptClass* made = scriptClassOf(named)) {
            take();
            const Token memberToken = current();
            expectIdentifier();
            const ScriptClass::Method* constructor = made->findMethod(memberToken.text);
            if (constructor && !constructor->isConstructor)
                failAt(QStringLiteral("Constructeur attendu : %1").arg(memberToken.text), memberToken);
            // A class that declares no constructor can still be created with Create, with or
            // without empty parentheses; the routine passed is then null.
            if (!constructor && memberToken.text.compare(QLatin1String("Create"), Qt::CaseInsensitive) != 0)
                failUnknown(memberToken);
            auto construct =
                std::make_unique<ScriptConstructExpression>(made, constructor ? constructor->routine : nullptr);
            placed(construct.get(), memberToken);
            construct->type = named;
            if (constructor)
                parseCallArguments(constructor->declared, construct->arguments, memberToken, true);
            else if (accept(TokenKind::LeftParen))
                expect(TokenKind::RightParen);
            return checked(std::move(construct), nameToken);
        }
    if (const Symbol* symbol = findSymbol(key)) {
        switch (symbol->kind) {
        case SymbolKind::GlobalVariable: {
            auto variable = std::make_unique<GlobalVariableExpression>(symbol->slot);
            variable->type = symbol->type;
            return ExpressionPointer(placed(variable.release(), nameToken));
        }
        case SymbolKind::LocalVariable: {
            auto variable = std::make_unique<LocalVariableExpression>(symbol->slot);
            variable->type = symbol->type;
            return ExpressionPointer(placed(variable.release(), nameToken));
        }
        case SymbolKind::VarParameter: {
            auto variable = std::make_unique<VarParameterExpression>(symbol->slot);
            variable->type = symbol->type;
            return ExpressionPointer(placed(variable.release(), nameToken));
        }
        case SymbolKind::Constant:
            return ExpressionPointer(placed(new LiteralExpression(symbol->constant, symbol->type), nameToken));
        case SymbolKind::Type: failAt(QStringLiteral("Expression attendue"), nameToken);
        case SymbolKind::Routine: {
            Routine* routine = symbol->routine;
            // Inside a function, assigning to its name sets its result.
            if (forAssignment && routine == m_routine && routine->signature.resultType && at(TokenKind::Assign)) {
                auto result = std::make_unique<LocalVariableExpression>(Routine::resultSlot);
                result->type = routine->signature.resultType;
                return ExpressionPointer(placed(result.release(), nameToken));
            }
            auto call = std::make_unique<RoutineCallExpression>(routine);
            placed(call.get(), nameToken);
            parseCallArguments(routine->signature, call->arguments, nameToken, true);
            int height = 0;
            for (const ExpressionPointer& argument : call->arguments)
                height = std::max(height, argument->depth);
            call->depth = height + 1;
            return checked(std::move(call), nameToken);
        }
        }
    }
    if (isBoundFunction(key) && at(TokenKind::LeftParen))
        if (ExpressionPointer bound = parseTypeBound(key == QLatin1String("HIGH")))
            return bound;
    if (at(TokenKind::LeftParen)) {
        // A type name directly before a parenthesis is a cast. Symbols were searched earlier, so a
        // variable or routine with the same name wins.
        if (const TypeInfo* castType = findTypeName(nameToken.text)) {
            take();
            ExpressionPointer operand = parseExpression();
            expect(TokenKind::RightParen);
            return checked(ExpressionPointer(placed(new CastExpression(std::move(operand), castType), nameToken)),
                           nameToken);
        }
    }
    if (m_types.contains(key))
        failAt(QStringLiteral("Expression attendue"), nameToken);
    if (const ClassInfo* classInfo = m_unit.findClass(nameToken.text)) {
        expect(TokenKind::Dot);
        return parseConstructor(classInfo, nameToken);
    }
    if (const FunctionInfo* function = m_unit.findFunction(nameToken.text)) {
        auto call = std::make_unique<HostFunctionCallExpression>(function);
        placed(call.get(), nameToken);
        parseCallArguments(function->signature, call->arguments.expressions, nameToken, true);
        call->depth = call->arguments.maximumDepth() + 1;
        if (isBoundFunction(key) && call->arguments.expressions.size() == 1) {
            // High(b) of a Byte variable is High(Byte); the variable is not read.
            const TypeInfo& argumentType = *call->arguments.expressions.front()->type;
            if (argumentType.isInteger() || argumentType.kind == TypeKind::Boolean)
                if (const std::optional<Value> bound = ordinalBound(argumentType, key == QLatin1String("HIGH")))
                    return ExpressionPointer(placed(new LiteralExpression(*bound, typeOfBound(*bound)), nameToken));
        }
        return checked(std::move(call), nameToken);
    }
    if (const ConstantInfo* constant = m_unit.findConstant(nameToken.text))
        return ExpressionPointer(placed(new LiteralExpression(constant->value, constant->type), nameToken));
    if (VariableInfo* variable = m_unit.findVariable(nameToken.text)) {
        auto expression = std::make_unique<UnitVariableExpression>(variable);
        expression->type = variable->type;
        return ExpressionPointer(placed(expression.release(), nameToken));
    }
    failUnknown(nameToken);
}

// "TChien = class(TAnimal) ... end": fields and method headings; the bodies come later.
const TypeInfo* Compiler::parseClassDeclaration(const Token& nameToken)
{
    // The class is built in a fixed order: ancestor, then registration of the name, then members.
    // An ancestor must be known already, and since the name is registered after the ancestor was
    // looked up, a class cannot descend from itself.
    const Token classToken = take();
    if (at(TokenKind::Semicolon))
        failAt(QStringLiteral("Déclaration forward de classe non prise en charge : %1").arg(nameToken.text),
               classToken);
    ScriptClass& scriptClass = m_program->classes.emplace_back();
    scriptClass.name = nameToken.text;
    QString ancestorName = QStringLiteral("TObject");
    if (accept(TokenKind::LeftParen)) {
        const Token ancestorToken = current();
        expectIdentifier();
        expect(TokenKind::RightParen);
        ancestorName = ancestorToken.text;
        if (const TypeInfo* ancestorType = m_types.value(ancestorToken.text.toUpper(), nullptr)) {
            const ScriptClass* ancestor = scriptClassOf(ancestorType);
            if (!ancestor)
                failAt(QStringLiteral("Classe attendue : %1").arg(ancestorToken.text), ancestorToken);
            // Fields and virtual table start as copies of the ancestor's. An inherited field or
            // virtual method therefore has the same index in both classes, so code compiled for
            // the ancestor also works on objects of this class.
            scriptClass.ancestor = ancestor;
            scriptClass.fields = ancestor->fields;
            scriptClass.virtualTable = ancestor->virtualTable;
        } else if (const ClassInfo* host = m_unit.findClass(ancestorToken.text)) {
            // A host class with state keeps it in an object of its own, made by its Create without
            // arguments; TObject, TPersistent and TComponent hold none.
            static const QStringList stateless{QStringLiteral("TOBJECT"), QStringLiteral("TPERSISTENT"),
                                               QStringLiteral("TCOMPONENT")};
            if (!stateless.contains(host->name().toUpper())) {
                const MethodInfo* create = host->findMethod(QStringLiteral("Create"));
                // The host object is created without the script passing anything, so its
                // constructor must be callable with no arguments at all.
                if (!create || !create->constructor || create->signature.requiredCount() > 0)
                    failAt(QStringLiteral("Une classe du script ne descend pas de la classe de l'application %1")
                               .arg(ancestorToken.text),
                           ancestorToken);
                scriptClass.hostClass = host;
                scriptClass.hostConstructor = create;
            }
        } else {
            failUnknown(ancestorToken);
        }
    }
    if (m_types.contains(nameToken.text.toUpper()) || m_globals.contains(nameToken.text.toUpper()))
        failAt(QStringLiteral("Identificateur redéclaré : %1").arg(nameToken.text), nameToken);
    scriptClass.classInfo = &m_program->classUnit->addClass(nameToken.text, ancestorName);
    TypeInfo classType;
    classType.kind = TypeKind::Class;
    classType.name = nameToken.text;
    classType.classInfo = scriptClass.classInfo;
    const TypeInfo* type = ownType(classType);
    m_scriptClasses.insert(scriptClass.classInfo, &scriptClass);
    m_types.insert(nameToken.text.toUpper(), type); // its own fields and methods may name it
    for (;;) {
        if (at(TokenKind::End))
            break;
        // Visibility words are accepted and have no effect: the members after them are all treated
        // alike. The same goes for "var" in front of fields.
        if (atIdentifier("PRIVATE") || atIdentifier("PROTECTED") || atIdentifier("PUBLIC") || atIdentifier("PUBLISHED")
            || atIdentifier("STRICT")) {
            take();
            continue;
        }
        if (at(TokenKind::Var)) {
            take();
            continue;
        }
        if (at(TokenKind::Procedure) || at(TokenKind::Function) || at(TokenKind::Constructor)
            || at(TokenKind::Destructor)) {
            parseClassMethod(scriptClass, type);
            continue;
        }
        if (atIdentifier("PROPERTY")) {
            parseClassProperty(scriptClass);
            continue;
        }
        std::vector<Token> names;
        do {
            names.push_back(current());
            expectIdentifier();
        } while (accept(TokenKind::Comma));
        expect(TokenKind::Colon);
        const TypeInfo* fieldType = parseType();
        for (const Token& name : names) {
            // The search starts behind the inherited fields. With two of those, only indexes from
            // 2 on are compared, so a class may reuse an ancestor's field name but not repeat one
            // of its own.
            for (size_t index = scriptClass.ancestor ? scriptClass.ancestor->fields.size() : 0;
                 index < scriptClass.fields.size(); ++index)
                if (scriptClass.fields[index].name.compare(name.text, Qt::CaseInsensitive) == 0)
                    failAt(QStringLiteral("Identificateur redéclaré : %1").arg(name.text), name);
            scriptClass.fields.push_back({name.text, fieldType});
        }
        expect(TokenKind::Semicolon);
    }
    expect(TokenKind::End);
    return type;
}

// Reads "property Name: T read X write Y". Accessors must stand before the property in the class
// or in an ancestor. "read" is required, "write" may be missing, and makeAssignment then reports
// the property as read-only.
void Compiler::parseClassProperty(ScriptClass& scriptClass)
{
    take();
    ScriptClass::Property property;
    const Token nameToken = current();
    property.name = expectIdentifier();
    expect(TokenKind::Colon);
    property.type = parseType();
    // Each accessor names a field or a method declared before (here or in an ancestor).
    const auto accessor = [&](int& field, const ScriptClass::Method*& method, bool writing) {
        const Token accessorToken = current();
        expectIdentifier();
        field = scriptClass.fieldIndex(accessorToken.text);
        if (field >= 0)
            return;
        method = nullptr;
        // Searches from this class towards the oldest ancestor and stops at the first level that
        // has the name, so the nearest declaration is used.
        for (const ScriptClass* level = &scriptClass; level && !method; level = level->ancestor)
            for (const ScriptClass::Method& declared : level->methods)
                if (declared.name.compare(accessorToken.text, Qt::CaseInsensitive) == 0)
                    method = &declared;
        const size_t wanted = writing ? 1 : 0;
        // A reader takes no parameter and returns something; a writer takes exactly one, the new
        // value. Self is not counted, as declared does not contain it.
        if (!method || method->declared.parameters.size() != wanted || (!writing && !method->declared.resultType))
            failAt(QStringLiteral("Champ ou méthode d'accès attendu : %1").arg(accessorToken.text), accessorToken);
    };
    if (atIdentifier("READ")) {
        take();
        accessor(property.readField, property.reader, false);
    }
    if (atIdentifier("WRITE")) {
        take();
        accessor(property.writeField, property.writer, true);
    }
    if (property.readField < 0 && !property.reader)
        failAt(QStringLiteral("La propriété %1 doit pouvoir être lue").arg(property.name), nameToken);
    expect(TokenKind::Semicolon);
    scriptClass.properties.push_back(property);
}

// Creates the Routine for a heading so that calls can be compiled before the body appears;
// parseMethodImplementation fills it in later. Two signatures are kept: declared, as written, for
// checking arguments, and the routine's own, with Self in front, for laying out the frame.
void Compiler::parseClassMethod(ScriptClass& scriptClass, const TypeInfo* classType)
{
    const Token headingToken = current();
    const bool destructor = at(TokenKind::Destructor);
    if (destructor) { // a destructor is a procedure without result
        take();
        Token procedure = headingToken;
        procedure.kind = TokenKind::Procedure;
        // parseHeading does not know destructors, so the token just taken is rewritten as
        // "procedure" and the position moved back onto it. From there the heading reads like any
        // other.
        m_tokens[m_position - 1] = procedure;
        --m_position;
    }
    Signature declared = parseHeading();
    expect(TokenKind::Semicolon);
    bool isVirtual = destructor;
    bool isOverride = destructor;
    bool isAbstract = false;
    for (;;) {
        if (atIdentifier("VIRTUAL") || atIdentifier("DYNAMIC")) {
            isVirtual = true;
        } else if (atIdentifier("OVERRIDE")) {
            isOverride = true;
        } else if (atIdentifier("ABSTRACT")) {
            // "reintroduce" and "overload" are accepted without effect; two methods of the same
            // name in one class are refused below either way.
            isAbstract = true;
        } else if (!atIdentifier("REINTRODUCE") && !atIdentifier("OVERLOAD")) {
            break;
        }
        take();
        expect(TokenKind::Semicolon);
    }
    ScriptClass::Method method;
    method.name = declared.name;
    method.declared = declared;
    method.isConstructor = declared.isConstructor;
    method.isDestructor = destructor;
    Routine* routine = &m_program->routines.emplace_back();
    Signature full = declared;
    full.name = scriptClass.name + u'.' + declared.name;
    Parameter self;
    self.name = QStringLiteral("Self");
    self.type = classType;
    full.parameters.insert(full.parameters.begin(), self);
    routine->signature = full;
    routine->line = headingToken.line;
    routine->column = headingToken.column;
    routine->isDefined = isAbstract; // an abstract method has no body; calling it raises
    method.routine = routine;
    const ScriptClass::Method* inherited =
        scriptClass.ancestor ? scriptClass.ancestor->findMethod(declared.name) : nullptr;
    // An override takes over the ancestor's slot number and replaces the routine in this class's
    // copy of the table, so a call through that slot finds the newer method while the ancestor's
    // own table is untouched. A new virtual method is added at the end: with two inherited entries
    // it gets slot 2.
    if (isOverride && inherited && inherited->virtualSlot >= 0) {
        method.virtualSlot = inherited->virtualSlot;
        scriptClass.virtualTable[size_t(method.virtualSlot)] = routine;
    } else if (isOverride && !destructor) {
        failAt(QStringLiteral("Méthode virtuelle introuvable dans l'ancêtre : %1").arg(declared.name), headingToken);
    } else if (isVirtual || destructor) {
        method.virtualSlot = int(scriptClass.virtualTable.size());
        scriptClass.virtualTable.push_back(routine);
    }
    for (const ScriptClass::Method& existing : scriptClass.methods)
        if (existing.name.compare(declared.name, Qt::CaseInsensitive) == 0)
            failAt(QStringLiteral("Identificateur redéclaré : %1").arg(declared.name), headingToken);
    scriptClass.methods.push_back(method);
}

// "function TChien.Cri: string; begin ... end;": the body of a declared method.
void Compiler::parseMethodImplementation(const Token& headingToken)
{
    const bool destructor = at(TokenKind::Destructor);
    take();
    const Token classToken = current();
    expectIdentifier();
    expect(TokenKind::Dot);
    const Token methodToken = current();
    expectIdentifier();
    const ScriptClass* scriptClass = scriptClassOf(m_types.value(classToken.text.toUpper(), nullptr));
    if (!scriptClass)
        failUnknown(classToken);
    const ScriptClass::Method* method = nullptr;
    // Looks at the methods this class declares itself, not the inherited ones: an inherited method
    // that the class does not redeclare cannot be given a second body.
    for (const ScriptClass::Method& declared : scriptClass->methods)
        if (declared.name.compare(methodToken.text, Qt::CaseInsensitive) == 0)
            method = &declared;
    if (!method || method->isDestructor != destructor)
        failAt(QStringLiteral("Méthode non déclarée dans %1 : %2").arg(classToken.text, methodToken.text), methodToken);
    Routine* routine = method->routine;
    if (routine->isDefined)
        failAt(QStringLiteral("Identificateur redéclaré : %1").arg(methodToken.text), methodToken);
    // The heading may repeat the parameters or leave them out; the declaration's stand.
    Signature repeated;
    parseParameters(repeated);
    if (method->declared.resultType && accept(TokenKind::Colon))
        parseType();
    expect(TokenKind::Semicolon);
    m_locals.clear();
    m_routine = routine;
    // These two make members reachable without Self and tell a bare "inherited" which method it is
    // in. They are reset after the body, so later routines do not see the class.
    m_methodClass = scriptClass;
    m_currentMethod = method;
    parseRoutineBody(*routine, routine->signature, headingToken);
    m_methodClass = nullptr;
    m_currentMethod = nullptr;
    m_routine = nullptr;
    m_locals.clear();
}

// Null for a null type, for anything but a class, and for a class of the host, so callers can use
// it as the test for "declared by this script".
ScriptClass* Compiler::scriptClassOf(const TypeInfo* type) const
{
    if (!type || type->kind != TypeKind::Class)
        return nullptr;
    return m_scriptClasses.value(type->classInfo, nullptr);
}

// Self is the first parameter because parseClassMethod puts it there. Valid only while m_routine
// is such a method, as both the slot and the type are taken from its parameters.
ExpressionPointer Compiler::selfExpression() const
{
    auto self = std::make_unique<LocalVariableExpression>(Routine::parameterSlot(0));
    self->type = m_routine->signature.parameters.front().type;
    return self;
}

// A field, method or Free of a script class (the caller knows it has one of that name).
ExpressionPointer Compiler::scriptMember(ExpressionPointer object, const ScriptClass& scriptClass,
                                         const Token& memberToken)
{
    if (const ScriptClass::Property* property = scriptClass.findProperty(memberToken.text)) {
        auto member = std::make_unique<ScriptPropertyExpression>(std::move(object), property);
        member->type = property->type;
        return ExpressionPointer(placed(member.release(), memberToken));
    }
    const int field = scriptClass.fieldIndex(memberToken.text);
    if (field >= 0) {
        auto member = std::make_unique<ScriptFieldExpression>(std::move(object), field);
        member->type = scriptClass.fields[size_t(field)].type;
        return ExpressionPointer(placed(member.release(), memberToken));
    }
    if (const ScriptClass::Method* method = scriptClass.findMethod(memberToken.text)) {
        if (method->isConstructor)
            failAt(QStringLiteral("Constructeur appelé sur une instance : %1").arg(memberToken.text), memberToken);
        return methodCall(std::move(object), *method, true, memberToken);
    }
    if (memberToken.text.compare(QLatin1String("Free"), Qt::CaseInsensitive) == 0) {
        auto free = std::make_unique<ScriptFreeExpression>(std::move(object));
        return ExpressionPointer(placed(free.release(), memberToken));
    }
    failUnknown(memberToken);
}

// With dispatch, the virtual slot goes into the node and the object's own class selects the
// routine. "inherited" passes false and gets -1, which names the routine directly; going through
// the slot would lead back into the overriding method that made the call.
ExpressionPointer Compiler::methodCall(ExpressionPointer object, const ScriptClass::Method& method, bool dispatch,
                                       const Token& nameToken)
{
    auto call = std::make_unique<ScriptMethodCallExpression>(std::move(object), method.routine,
                                                             dispatch ? method.virtualSlot : -1);
    placed(call.get(), nameToken);
    call->type = method.declared.resultType ? method.declared.resultType : TypeInfo::variant();
    parseCallArguments(method.declared, call->arguments, nameToken, true);
    int height = call->object->depth;
    for (const ExpressionPointer& argument : call->arguments)
        height = std::max(height, argument->depth);
    call->depth = height + 1;
    return checked(std::move(call), nameToken);
}

// "inherited Cri", "inherited Create(n)", "inherited;": the ancestor's method on Self.
ExpressionPointer Compiler::parseInherited(const Token& token)
{
    const ScriptClass* ancestor = m_methodClass->ancestor;
    // The word itself has been taken already. An identifier after it names the method; otherwise
    // the method being compiled lends its own name.
    const bool named = at(TokenKind::Identifier);
    const Token nameToken = named ? current() : token;
    const QString name = named ? nameToken.text : m_currentMethod->name;
    if (named)
        take();
    const ScriptClass::Method* method = ancestor ? ancestor->findMethod(name) : nullptr;
    if (!method) {
        // TObject's Create and Destroy do nothing.
        if (name.compare(QLatin1String("Create"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("Destroy"), Qt::CaseInsensitive) == 0) {
            if (accept(TokenKind::LeftParen))
                expect(TokenKind::RightParen);
            return ExpressionPointer(placed(new ScriptMethodCallExpression(selfExpression(), nullptr, -1), token));
        }
        failUnknown(nameToken);
    }
    if (!named && !method->declared.parameters.empty()) {
        // "inherited;" hands on the method's own parameters.
        auto call = std::make_unique<ScriptMethodCallExpression>(selfExpression(), method->routine, -1);
        placed(call.get(), token);
        for (size_t index = 0; index < method->declared.parameters.size(); ++index) {
            // Slots are counted with Self as parameter 0, so the method's first own parameter is
            // number 1.
            auto parameter = std::make_unique<LocalVariableExpression>(Routine::parameterSlot(int(index) + 1));
            parameter->type = method->declared.parameters[index].type;
            call->arguments.push_back(std::move(parameter));
        }
        return call;
    }
    // Used when a name is given, with its own argument list, and also for a bare "inherited" of a
    // method without parameters, where no argument is read.
    return methodCall(selfExpression(), *method, false, nameToken);
}

// A variable of an enclosing routine, the innermost that declares the name; null when none does.
ExpressionPointer Compiler::enclosingVariable(const QString& key, const Token& nameToken)
{
    const int scopes = int(m_enclosingScopes.size());
    for (int index = scopes - 1; index >= 0; --index) {
        const auto found = m_enclosingScopes[size_t(index)].constFind(key);
        if (found == m_enclosingScopes[size_t(index)].cend())
            continue;
        // The first argument says how many frames to go up. With two enclosing scopes, a name
        // found in the inner one (index 1) gives 1 and in the outer one (index 0) gives 2. The
        // flag marks var parameters, whose slot refers to another variable.
        auto variable = std::make_unique<EnclosingVariableExpression>(scopes - index, found->slot,
                                                                      found->kind == SymbolKind::VarParameter);
        variable->type = found->type;
        return ExpressionPointer(placed(variable.release(), nameToken));
    }
    return nullptr;
}

// High(Integer), Low(TTable): the bound of the type named between the
// parentheses; null when they hold anything else (an expression, for the
// run-time High and Low).
ExpressionPointer Compiler::parseTypeBound(bool high)
{
    // Only peeks: the current token is the opening parenthesis, then a name, then the closing one.
    // Nothing is taken until the name is known to be a type, so returning null leaves the caller
    // where it was.
    const Token argument = lookAhead(1);
    if (argument.kind != TokenKind::Identifier || lookAhead(2).kind != TokenKind::RightParen)
        return nullptr;
    const Symbol* symbol = findSymbol(argument.text.toUpper());
    // A variable or constant of that name takes precedence, and the call is then left to the
    // run-time functions.
    const TypeInfo* type = symbol ? nullptr : findTypeName(argument.text);
    if (!type)
        return nullptr;
    const std::optional<Value> bound = ordinalBound(*type, high);
    if (!bound)
        failAt(QStringLiteral("Type ordinal ou tableau statique attendu : %1").arg(argument.text), argument);
    expect(TokenKind::LeftParen);
    take();
    expect(TokenKind::RightParen);
    return ExpressionPointer(placed(new LiteralExpression(*bound, typeOfBound(*bound)), argument));
}

// The class name and the dot are already taken. There is no object yet, hence the null passed to
// the call; the result has the type of the class named in the script, even if the constructor is
// found through it in an ancestor.
ExpressionPointer Compiler::parseConstructor(const ClassInfo* classInfo, const Token& nameToken)
{
    const Token memberToken = current();
    expectIdentifier();
    const MethodInfo* method = classInfo->findMethod(memberToken.text);
    if (!method || !method->constructor)
        failUnknown(memberToken);
    auto call = std::make_unique<MethodCallExpression>(nullptr, classInfo, method);
    placed(call.get(), memberToken);
    call->type = classInfo->type();
    parseCallArguments(method->signature, call->arguments.expressions, memberToken, true);
    call->depth = call->arguments.maximumDepth() + 1;
    return checked(std::move(call), nameToken);
}

// Expects an empty vector: its size is also the index of the parameter the next argument belongs
// to. Without a parenthesis no argument is read, which is how "Proc;" and "Proc();" become the
// same call. On return there is one expression per parameter.
void Compiler::parseCallArguments(const Signature& signature, std::vector<ExpressionPointer>& arguments,
                                  const Token& nameToken, bool requireAddressForVar)
{
    const std::vector<Parameter>& parameters = signature.parameters;
    if (accept(TokenKind::LeftParen)) {
        if (!at(TokenKind::RightParen)) {
            do {
                const Token argumentToken = current();
                if (arguments.size() >= parameters.size())
                    failAt(QStringLiteral("Trop de paramètres : %1").arg(signature.name), argumentToken);
                ExpressionPointer argument = parseExpression();
                // A var parameter needs something that can be written to, so a literal or a sum is
                // refused before the call is built.
                if (parameters[arguments.size()].mode == ParameterMode::Var && requireAddressForVar
                    && !argument->isAddressable())
                    failAt(QStringLiteral("Variable attendue"), argumentToken);
                arguments.push_back(std::move(argument));
            } while (accept(TokenKind::Comma));
        }
        expect(TokenKind::RightParen);
    }
    if (int(arguments.size()) < signature.requiredCount())
        failAt(QStringLiteral("Paramètres insuffisants : %1").arg(signature.name), nameToken);
    // Missing arguments become literals of the declared defaults. With three parameters, one of
    // them required, a call giving one argument gets positions 1 and 2 filled in here.
    for (size_t position = arguments.size(); position < parameters.size(); ++position)
        arguments.push_back(
            std::make_unique<LiteralExpression>(parameters[position].defaultValue, parameters[position].type));
}

// Applies ".name" and "[index]" repeatedly, each to the result of the one before, and returns at
// the first token that is neither.
ExpressionPointer Compiler::parseSuffixes(ExpressionPointer expression, bool forAssignment)
{
    for (;;) {
        const Token token = current();
        if (accept(TokenKind::Dot)) {
            const Token memberToken = current();
            expectIdentifier();
            expression = checked(parseMember(std::move(expression), memberToken), memberToken);
        } else if (at(TokenKind::LeftBracket)) {
            take();
            // "a[1, 2]" is the same as "a[1][2]": each index works on the element the previous one
            // selected.
            do {
                expression = checked(parseIndex(std::move(expression), token), token);
            } while (accept(TokenKind::Comma));
            expect(TokenKind::RightBracket);
        } else if (at(TokenKind::LeftParen) && dynamic_cast<DynamicMemberExpression*>(expression.get())) {
            fail(QStringLiteral("';' attendu"));
        } else {
            return expression;
        }
    }
}

// The static type of the object decides how the name is resolved: classes and records are checked
// now, so a misspelt member fails the compilation, whereas on a Variant or opaque value any name
// is accepted and looked up at run time.
ExpressionPointer Compiler::parseMember(ExpressionPointer object, const Token& memberToken)
{
    const TypeInfo* type = object->type;
    // A script class's own members; what it inherits from the host (ClassName) goes on below.
    if (const ScriptClass* scriptClass = scriptClassOf(type))
        if (scriptClass->fieldIndex(memberToken.text) >= 0 || scriptClass->findMethod(memberToken.text)
            || scriptClass->findProperty(memberToken.text)
            || memberToken.text.compare(QLatin1String("Free"), Qt::CaseInsensitive) == 0)
            return scriptMember(std::move(object), *scriptClass, memberToken);
    if (type->kind == TypeKind::Class && type->classInfo) {
        const ClassInfo* classInfo = type->classInfo;
        if (const PropertyInfo* property = classInfo->findProperty(memberToken.text)) {
            ExpressionPointer index;
            // An indexed property is meaningless without its index, so the brackets belong to the
            // property itself and are read here instead of being left to parseSuffixes.
            if (property->indexType) {
                expect(TokenKind::LeftBracket);
                index = parseExpression();
                expect(TokenKind::RightBracket);
            }
            return ExpressionPointer(
                placed(new PropertyExpression(std::move(object), property, std::move(index)), memberToken));
        }
        if (const MethodInfo* method = classInfo->findMethod(memberToken.text)) {
            if (method->constructor)
                failAt(QStringLiteral("Constructeur appelé sur une instance : %1").arg(memberToken.text), memberToken);
            auto call = std::make_unique<MethodCallExpression>(std::move(object), classInfo, method);
            placed(call.get(), memberToken);
            parseCallArguments(method->signature, call->arguments.expressions, memberToken, true);
            // Takes the larger of the depth the node already has and the depth of its arguments,
            // so neither a long chain of members nor a deeply nested argument escapes the limit.
            call->depth = std::max(call->depth, call->arguments.maximumDepth() + 1);
            return call;
        }
        failUnknown(memberToken);
    }
    if (type->kind == TypeKind::Record) {
        const int field = type->fieldIndex(memberToken.text);
        if (field < 0)
            failUnknown(memberToken);
        auto member = std::make_unique<RecordFieldExpression>(std::move(object), field);
        member->type = type->fields[size_t(field)].type;
        return ExpressionPointer(placed(member.release(), memberToken));
    }
    if (type->kind == TypeKind::Variant || type->kind == TypeKind::Opaque) {
        auto member = std::make_unique<DynamicMemberExpression>(std::move(object), memberToken.text);
        placed(member.get(), memberToken);
        if (accept(TokenKind::LeftParen)) {
            // Set even for empty parentheses, so that "x.Name()" and "x.Name" remain distinct:
            // makeAssignment accepts only the second as a target.
            member->hasArgumentList = true;
            if (!at(TokenKind::RightParen)) {
                do {
                    member->arguments.push_back(parseExpression());
                    member->depth = std::max(member->depth, member->arguments.back()->depth + 1);
                } while (accept(TokenKind::Comma));
            }
            expect(TokenKind::RightParen);
        }
        return member;
    }
    failAt(QStringLiteral("Identificateur inconnu : %1").arg(memberToken.text), memberToken);
}

// Chooses the node from the type being indexed; an object stands for its default property, so
// "list[i]" works on a class that has one. The type is read before the expression is moved into
// the new node, and one index is handled per call.
ExpressionPointer Compiler::parseIndex(ExpressionPointer indexed, const Token& token)
{
    const TypeInfo* type = indexed->type;
    ExpressionPointer index = parseExpression();
    if (type->kind == TypeKind::Array)
        return ExpressionPointer(placed(new ArrayElementExpression(std::move(indexed), std::move(index)), token));
    if (type->isText())
        return ExpressionPointer(placed(new StringCharExpression(std::move(indexed), std::move(index)), token));
    if (type->kind == TypeKind::Class && type->classInfo) {
        const PropertyInfo* property = type->classInfo->defaultProperty();
        if (!property)
            failAt(QStringLiteral("La classe %1 n'a pas de propriété par défaut").arg(type->classInfo->name()), token);
        return ExpressionPointer(placed(new PropertyExpression(std::move(indexed), property, std::move(index)), token));
    }
    if (type->kind == TypeKind::Variant || type->kind == TypeKind::Opaque)
        return ExpressionPointer(placed(new DynamicIndexExpression(std::move(indexed), std::move(index)), token));
    failAt(QStringLiteral("Types incompatibles : tableau attendu"), token);
}

} // namespace script

/*
 * Turns the text of a report expression into a tree of nodes in one left-to-right pass, with one
 * method per level of precedence, from or and xor at the loosest down to names, numbers and
 * strings. An operand is parsed by the next tighter level, while brackets and call arguments start
 * again at the loosest. The methods share the cursor m_position, and errors are thrown by fail,
 * which reports that cursor, so it must stand near the culprit. Recursion is held by two limits:
 * nesting of the text, counted by guards on the stack, and height of the tree, checked as nodes
 * are built.
 */
#include "platform/report/expression_parser.h"

#include "platform/report/report_error.h"

namespace report {

namespace {

// Expects the name in upper case, as parseCall passes it; a lower-case name would not match.
bool isAggregateName(const QString& upperName)
{
    return upperName == QLatin1String("SUM") || upperName == QLatin1String("COUNT") || upperName == QLatin1String("AVG")
        || upperName == QLatin1String("MIN") || upperName == QLatin1String("MAX");
}

bool isIdentifierStart(QChar c)
{
    return c.isLetter() || c == '_';
}
// '#' is accepted after the first character so that Page# and Line# read as single names.
bool isIdentifierPart(QChar c)
{
    return c.isLetterOrNumber() || c == '_' || c == '#';
}

} // namespace

// Counts one level of nesting for as long as it lives on the stack. A method that recurses creates
// one before going deeper, and the level is given back on return or when an exception unwinds the
// stack.
class ExpressionParser::NestingGuard {
public:
    explicit NestingGuard(ExpressionParser& parser) : m_parser(parser)
    {
        // With a maximum of 200, two hundred open brackets are accepted and the next one fails
        // before any deeper call is made.
        if (++m_parser.m_nesting > maximumNesting)
            m_parser.fail(QStringLiteral("imbrication trop profonde"));
    }
    ~NestingGuard() { --m_parser.m_nesting; }
    // A copy would give the same level back twice, so copying is ruled out.
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    ExpressionParser& m_parser;
};

// The whole text must be used up: in "1 2" the tree for 1 is complete, yet the leftover 2 is an
// error.
std::unique_ptr<ExpressionNode> ExpressionParser::parse()
{
    Node root = parseOr();
    skipBlanks();
    if (!atEnd())
        fail(QStringLiteral("caractère inattendu '%1'").arg(peek()));
    return root;
}

// The loop folds to the left: a or b xor c becomes (a or b) xor c, both operators having the same
// precedence.
ExpressionParser::Node ExpressionParser::parseOr()
{
    Node left = parseAnd();
    for (;;) {
        if (acceptWord("or"))
            left = makeBinary(QStringLiteral("or"), std::move(left), parseAnd());
        else if (acceptWord("xor"))
            left = makeBinary(QStringLiteral("xor"), std::move(left), parseAnd());
        else
            return left;
    }
}

ExpressionParser::Node ExpressionParser::parseAnd()
{
    Node left = parseNot();
    while (acceptWord("and"))
        left = makeBinary(QStringLiteral("and"), std::move(left), parseNot());
    return left;
}

// Binds looser than a comparison, so not a = b means not (a = b). The method calls itself for the
// operand, which lets not not a through.
ExpressionParser::Node ExpressionParser::parseNot()
{
    if (acceptWord("not")) {
        NestingGuard nested(*this);
        return makeUnary(QStringLiteral("not"), parseNot());
    }
    return parseComparison();
}

// Takes at most one comparison. In a = b = c the second "=" is left in the text, and the caller
// meets it as an unexpected character.
ExpressionParser::Node ExpressionParser::parseComparison()
{
    Node left = parseAdditive();
    // The two-character operators come first. If "<" were tried before "<>", a <> b would consume
    // only the "<" and then fail on the ">".
    static const char* const operators[] = {"<>", "<=", ">=", "=", "<", ">"};
    for (const char* op : operators)
        if (acceptSymbol(op))
            return makeBinary(QString::fromLatin1(op), std::move(left), parseAdditive());
    return left;
}

// Left folding matters for subtraction: 10 - 3 - 2 is built as (10 - 3) - 2.
ExpressionParser::Node ExpressionParser::parseAdditive()
{
    Node left = parseTerm();
    for (;;) {
        if (acceptSymbol("+"))
            left = makeBinary(QStringLiteral("+"), std::move(left), parseTerm());
        else if (acceptSymbol("-"))
            left = makeBinary(QStringLiteral("-"), std::move(left), parseTerm());
        else
            return left;
    }
}

ExpressionParser::Node ExpressionParser::parseTerm()
{
    Node left = parseUnary();
    for (;;) {
        if (acceptSymbol("*"))
            left = makeBinary(QStringLiteral("*"), std::move(left), parseUnary());
        else if (acceptSymbol("/"))
            left = makeBinary(QStringLiteral("/"), std::move(left), parseUnary());
        else if (acceptWord("div"))
            left = makeBinary(QStringLiteral("div"), std::move(left), parseUnary());
        else if (acceptWord("mod"))
            left = makeBinary(QStringLiteral("mod"), std::move(left), parseUnary());
        else
            return left;
    }
}

// A sign binds tighter than "*", so -2 * 3 is (-2) * 3, and a sign may follow an operator, as in 2
// * -3.
ExpressionParser::Node ExpressionParser::parseUnary()
{
    if (acceptSymbol("-")) {
        NestingGuard nested(*this);
        return makeUnary(QStringLiteral("-"), parseUnary());
    }
    // A leading plus leaves no node in the tree, but it still counts as nesting because the method
    // recurses.
    if (acceptSymbol("+")) {
        NestingGuard nested(*this);
        return parseUnary();
    }
    return parsePrimary();
}

ExpressionParser::Node ExpressionParser::parsePrimary()
{
    skipBlanks();
    if (atEnd())
        fail(QStringLiteral("expression incomplète"));
    const QChar c = peek();
    if (c == '(') {
        NestingGuard nested(*this);
        ++m_position;
        Node inner = parseOr();
        expectSymbol(")");
        return inner;
    }
    // A value is expected here, so "<" can only open a reference; parseComparison has its own turn
    // at "<" once an operand is complete.
    if (c == '<')
        return parseReference();
    if (c == '\'' || c == '"') {
        auto node = std::make_unique<ExpressionNode>();
        node->value = readQuoted(c);
        return node;
    }
    if (c.isDigit()) {
        auto node = std::make_unique<ExpressionNode>();
        node->value = readNumber();
        return node;
    }
    if (c == '[') { // a memo part written with its own brackets: [<Q."F">]
        NestingGuard nested(*this);
        ++m_position;
        Node inner = parseOr();
        expectSymbol("]");
        return inner;
    }
    if (isIdentifierStart(c))
        return parseNameOrCall();
    fail(QStringLiteral("caractère inattendu '%1'").arg(c));
}

// Collects the text up to the closing ">", ignoring any ">" inside quotes: <Q."A>B"> gives
// Q."A>B", quotes included, because makeReference parses them again.
ExpressionParser::Node ExpressionParser::parseReference()
{
    const int start = m_position;
    ++m_position; // '<'
    QString content;
    QChar quote;
    while (m_position < m_text.size()) {
        const QChar c = m_text[m_position++];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return makeReference(content.trimmed());
        }
        content += c;
    }
    // Goes back to the opening "<" so that the error points there and not at the end of the text.
    m_position = start;
    fail(QStringLiteral("'>' manquant"));
}

// Parses the content with a parser of its own and accepts just a field or a variable that fills it
// completely; a call such as <SUM(X)> is refused.
ExpressionParser::Node ExpressionParser::makeReference(const QString& content)
{
    ExpressionParser inner(content);
    Node node = inner.parseNameOrCall();
    inner.skipBlanks();
    if (!inner.atEnd() || (node->kind != ExpressionNode::Kind::Field && node->kind != ExpressionNode::Kind::Variable))
        fail(QStringLiteral("référence <%1> incorrecte").arg(content));
    return node;
}

// The character after the name decides: a dot makes it the dataset of a field, an opening bracket
// makes it a call, anything else leaves a variable. Blanks before that character are skipped.
ExpressionParser::Node ExpressionParser::parseNameOrCall()
{
    const QString name = readIdentifier();
    skipBlanks();
    if (!atEnd() && peek() == '.') {
        ++m_position;
        skipBlanks();
        auto node = std::make_unique<ExpressionNode>();
        node->kind = ExpressionNode::Kind::Field;
        node->qualifier = name;
        node->name = (!atEnd() && (peek() == '"' || peek() == '\'')) ? readQuoted(peek()) : readIdentifier();
        return node;
    }
    if (!atEnd() && peek() == '(')
        return parseCall(name);
    auto node = std::make_unique<ExpressionNode>();
    node->kind = ExpressionNode::Kind::Variable;
    node->name = name;
    return node;
}

// Called with the cursor on the opening bracket. Arguments are full expressions, and an empty list
// is accepted here.
ExpressionParser::Node ExpressionParser::parseCall(const QString& name)
{
    NestingGuard nested(*this);
    ++m_position; // '('
    std::vector<Node> arguments;
    skipBlanks();
    if (!acceptSymbol(")")) {
        do
            arguments.push_back(parseOr());
        while (acceptSymbol(","));
        expectSymbol(")");
    }
    auto node = std::make_unique<ExpressionNode>();
    const QString upperName = name.toUpper();
    node->name = upperName;
    // The count is checked here so that an Iif node is sure to have its three children.
    if (upperName == QLatin1String("IIF")) {
        if (arguments.size() != 3)
            fail(QStringLiteral("IIF attend trois arguments"));
        node->kind = ExpressionNode::Kind::Iif;
    } else if (isAggregateName(upperName) && !arguments.empty()) {
        // An aggregate name without arguments does not come this way; it becomes an ordinary call.
        node->kind = ExpressionNode::Kind::Aggregate;
        // COUNT(MasterData1) names only the band; the others name it second.
        size_t bandArgument = upperName == QLatin1String("COUNT") ? 0 : 1;
        if (arguments.size() > bandArgument && arguments[bandArgument]->kind == ExpressionNode::Kind::Variable)
            node->bandName = arguments[bandArgument]->name;
        // COUNT gets no child, its first argument being the band. SUM(<Q."F">, MasterData1) keeps
        // the field as child and MasterData1 as band name.
        if (upperName != QLatin1String("COUNT"))
            node->children.push_back(std::move(arguments[0]));
        return withHeight(std::move(node));
    } else {
        node->kind = ExpressionNode::Kind::Call;
    }
    node->children = std::move(arguments);
    return withHeight(std::move(node));
}

ExpressionParser::Node ExpressionParser::makeBinary(const QString& op, Node left, Node right)
{
    auto node = std::make_unique<ExpressionNode>();
    node->kind = ExpressionNode::Kind::Binary;
    node->name = op;
    node->children.push_back(std::move(left));
    node->children.push_back(std::move(right));
    return withHeight(std::move(node));
}

ExpressionParser::Node ExpressionParser::makeUnary(const QString& op, Node operand)
{
    auto node = std::make_unique<ExpressionNode>();
    node->kind = ExpressionNode::Kind::Unary;
    node->name = op;
    node->children.push_back(std::move(operand));
    return withHeight(std::move(node));
}

// A long chain such as 1+1+1+... nests no deeper in the text but makes a tall tree.
ExpressionParser::Node ExpressionParser::withHeight(Node node)
{
    // Leaves keep their default height of 1, so 1+1 has height 2 and 1+1+1 has height 3. A chain
    // of 1000 terms just fits under the maximum.
    int below = 0;
    for (const Node& child : node->children)
        below = qMax(below, child->height);
    node->height = below + 1;
    if (node->height > maximumHeight)
        fail(QStringLiteral("expression trop profonde"));
    return node;
}

void ExpressionParser::skipBlanks()
{
    while (m_position < m_text.size() && m_text[m_position].isSpace())
        ++m_position;
}

bool ExpressionParser::atEnd()
{
    return m_position >= m_text.size();
}

// Reads without a bounds check, so callers must test atEnd first.
QChar ExpressionParser::peek()
{
    return m_text[m_position];
}

// Skips blanks even when the symbol does not match; otherwise the cursor stays where it was. Near
// the end of the text mid returns a shorter string, which cannot match.
bool ExpressionParser::acceptSymbol(const char* symbol)
{
    skipBlanks();
    const QLatin1String text(symbol);
    if (m_text.mid(m_position, text.size()) != text)
        return false;
    m_position += int(text.size());
    return true;
}

bool ExpressionParser::acceptWord(const char* word)
{
    skipBlanks();
    const QLatin1String text(word);
    if (m_text.mid(m_position, text.size()).compare(text, Qt::CaseInsensitive) != 0)
        return false;
    // A word must end where the identifier ends, or the "or" of "order" would be taken for an
    // operator.
    const int end = m_position + int(text.size());
    if (end < m_text.size() && isIdentifierPart(m_text[end]))
        return false;
    m_position = end;
    return true;
}

void ExpressionParser::expectSymbol(const char* symbol)
{
    if (!acceptSymbol(symbol))
        fail(QStringLiteral("'%1' attendu").arg(QLatin1String(symbol)));
}

QString ExpressionParser::readIdentifier()
{
    skipBlanks();
    const int start = m_position;
    if (atEnd() || !isIdentifierStart(peek()))
        fail(QStringLiteral("nom attendu"));
    while (!atEnd() && isIdentifierPart(peek()))
        ++m_position;
    return m_text.mid(start, m_position - start);
}

// Expects the cursor on the opening quote and leaves it after the closing one. A doubled quote
// stands for one: 'it''s' gives it's.
QString ExpressionParser::readQuoted(QChar quote)
{
    ++m_position;
    QString result;
    while (m_position < m_text.size()) {
        const QChar c = m_text[m_position++];
        if (c == quote) {
            if (m_position < m_text.size() && m_text[m_position] == quote) { // doubled quote
                result += c;
                ++m_position;
                continue;
            }
            return result;
        }
        result += c;
    }
    fail(QStringLiteral("chaîne non terminée"));
}

QVariant ExpressionParser::readNumber()
{
    const int start = m_position;
    while (!atEnd() && peek().isDigit())
        ++m_position;
    bool isReal = false;
    // The point belongs to the number only when a digit follows: 12.5 is a double, while in "12."
    // the point stays in the text.
    if (!atEnd() && peek() == '.' && m_position + 1 < m_text.size() && m_text[m_position + 1].isDigit()) {
        isReal = true;
        ++m_position;
        while (!atEnd() && peek().isDigit())
            ++m_position;
    }
    const QString digits = m_text.mid(start, m_position - start);
    if (isReal)
        return digits.toDouble();
    return digits.toLongLong();
}

void ExpressionParser::fail(const QString& reason)
{
    // The three-argument form of arg substitutes in a single pass, so a "%2" inside the
    // expression's own text is left alone.
    throw ReportError(QStringLiteral("Expression incorrecte \"%1\" : %2 %3").arg(whereText(), reason, positionText()));
}

// A text of thousands of characters would drown the message: its start is enough to find it.
QString ExpressionParser::whereText() const
{
    constexpr int shown = 80;
    return m_text.size() <= shown ? m_text : m_text.left(shown) + QStringLiteral("…");
}

QString ExpressionParser::positionText() const
{
    const int position = qMin(m_position, int(m_text.size()));
    int line = m_firstLine;
    // With a first column of 5, lineStart is -4, so index 3 on the first line is reported as
    // column 8. After a line break, columns count from 1 again.
    int lineStart = -(m_firstColumn - 1); // the first line starts that far into the memo's line
    for (int index = 0; index < position; ++index)
        if (m_text[index] == QLatin1Char('\n')) {
            ++line;
            lineStart = index + 1;
        }
    return QStringLiteral("(position %1, ligne %2, colonne %3)")
        .arg(position + 1)
        .arg(line)
        .arg(position - lineStart + 1);
}

} // namespace report

/*
 * Splits a memo once, at construction, into an ordered list of parts that evaluate() and
 * aggregates() then walk. A part with an expression has an empty literal, and the others hold
 * plain text.
 */
#include "platform/report/memo_text.h"

namespace report {

MemoText::MemoText(const QString& text)
{
    QString literal;
    int position = 0;
    while (position < text.size()) {
        const QChar c = text[position];
        if (c == '[') {
            const int closing = closingBracket(text, position);
            // Without a closing bracket the result is -1, and the "[" is added to the literal
            // below like any other character.
            if (closing > position) {
                if (!literal.isEmpty())
                    m_parts.push_back({literal, std::nullopt});
                literal.clear();
                const int start = position + 1;
                // Errors in the part say where it stands in the memo's text.
                const int line = int(text.left(start).count(QLatin1Char('\n'))) + 1;
                const int column = start - int(text.lastIndexOf(QLatin1Char('\n'), start - 1));
                m_parts.push_back({QString(), Expression(text.mid(start, closing - start), line, column)});
                m_hasExpressions = true;
                position = closing + 1;
                continue;
            }
        }
        literal += c;
        ++position;
    }
    if (!literal.isEmpty())
        m_parts.push_back({literal, std::nullopt});
}

// Within quotes only the same quote character counts, so in "[a['x]']]" the quoted bracket is
// skipped and the last one is returned.
int MemoText::closingBracket(const QString& text, int opening)
{
    int depth = 0;
    QChar quote;
    for (int position = opening; position < text.size(); ++position) {
        const QChar c = text[position];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']' && --depth == 0) {
            return position;
        }
    }
    return -1;
}

QString MemoText::evaluate(ExpressionContext& context, const std::function<QString(const QVariant&)>& formatValue) const
{
    QString result;
    for (const Part& part : m_parts)
        result += part.expression ? formatValue(part.expression->evaluate(context)) : part.literal;
    return result;
}

// Collects the nodes in the order of the text; literal parts add none.
std::vector<const ExpressionNode*> MemoText::aggregates() const
{
    std::vector<const ExpressionNode*> result;
    for (const Part& part : m_parts)
        if (part.expression)
            for (const ExpressionNode* node : part.expression->aggregates())
                result.push_back(node);
    return result;
}

} // namespace report

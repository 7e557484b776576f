#pragma once
// Recursive-descent parser of report expressions into ExpressionNode trees.
// A "<" where a value is expected opens a reference (<Var>, <Q."F">); where an
// operator is expected it compares.

#include "platform/report/expression_node.h"

#include <QString>

#include <memory>

namespace report {

class ExpressionParser {
public:
    // Deeper expressions are refused: evaluating, copying and freeing a tree
    // recurse over its height, and the parser over the nesting of the text.
    static constexpr int maximumNesting = 200;
    static constexpr int maximumHeight = 1000;

    // Errors give line and column counted from where the text starts.
    explicit ExpressionParser(const QString& text, int firstLine = 1, int firstColumn = 1)
        : m_text(text),
          m_firstLine(firstLine),
          m_firstColumn(firstColumn)
    {}
    std::unique_ptr<ExpressionNode> parse();

private:
    using Node = std::unique_ptr<ExpressionNode>;
    Node parseOr();
    Node parseAnd();
    Node parseNot();
    Node parseComparison();
    Node parseAdditive();
    Node parseTerm();
    Node parseUnary();
    Node parsePrimary();
    Node parseReference();
    Node parseNameOrCall();
    Node parseCall(const QString& name);
    Node makeBinary(const QString& op, Node left, Node right);
    Node makeUnary(const QString& op, Node operand);
    Node withHeight(Node node);
    class NestingGuard;
    Node makeReference(const QString& content);

    void skipBlanks();
    bool atEnd();
    QChar peek();
    bool acceptSymbol(const char* symbol);
    bool acceptWord(const char* word);
    void expectSymbol(const char* symbol);
    QString readIdentifier();
    QString readQuoted(QChar quote);
    QVariant readNumber();
    [[noreturn]] void fail(const QString& reason);
    QString whereText() const;
    QString positionText() const;

    QString m_text;
    int m_position = 0;
    int m_nesting = 0;
    int m_firstLine = 1;
    int m_firstColumn = 1;
};

} // namespace report

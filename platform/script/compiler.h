/*
 * Holds the state and the parsing methods that carry a script from text to an owned Program. The
 * token helpers and the parsing methods share one cursor, m_position, into m_tokens, so a method
 * starts where the one before it stopped. Names are kept in separate tables for globals, locals,
 * types and the scopes of enclosing routines. What belongs to the routine in progress, such as its
 * labels, open statement lists and with scopes, also sits in members, so one Compiler can work on
 * only one text at a time.
 */
#pragma once
// Turns script text into a resolved Program in one pass (Pascal declares
// before use): every identifier becomes a slot, a member description or a
// callback, and the first error is thrown as a CompileError. It also parses
// the host's declaration texts, where unknown type names are opaque classes.

#include "platform/script/compileerror.h"

#include <QSet>
#include "platform/script/program.h"
#include "platform/script/token.h"
#include "platform/script/unit.h"

namespace script {

// The type is a borrowed pointer: nothing here frees it, so it must stay valid as long as the
// symbol is used.
struct ExternalSymbol {
    QString name;
    const TypeInfo* type;
};

class Compiler {
public:
    // The unit is kept by reference and must outlive the Compiler, while the externals are taken
    // by value and belong to it.
    Compiler(const Unit& unit, std::vector<ExternalSymbol> externals);

    std::unique_ptr<Program> compile(const QString& text);

    // Both host entry points are static and take a unit they may modify, whereas the constructor
    // takes a const one; m_hostUnit is the member that can carry the modifiable unit during such a
    // parse.
    static Signature parseHeadingText(const QString& declaration, Unit& unit);
    static const TypeInfo* parseTypeText(const QString& text, Unit& unit);

private:
    enum class SymbolKind { GlobalVariable, LocalVariable, VarParameter, Constant, Type, Routine };
    // One record serves for each SymbolKind, so kind has to be looked at before the other fields.
    // A default Symbol is a Constant of Variant type with slot 0 and no routine; whoever declares
    // anything else must set kind itself.
    struct Symbol {
        SymbolKind kind = SymbolKind::Constant;
        int slot = 0;
        const TypeInfo* type = TypeInfo::variant();
        Value constant;
        Routine* routine = nullptr;
    };
    class NestingGuard;

    void tokenize(const QString& text);
    std::unique_ptr<Program> compileTokens();
    // No bounds check is made: m_position must stay below m_tokens.size(), and the token list must
    // not be empty.
    const Token& current() const { return m_tokens[m_position]; }
    const Token& lookAhead(int ahead) const;
    bool at(TokenKind kind) const { return current().kind == kind; }
    bool atIdentifier(const char* word) const;
    Token take();
    Token expect(TokenKind kind);
    bool accept(TokenKind kind);
    QString expectIdentifier();
    // Being noreturn, the fail functions can end a branch of a method that returns a value, with
    // no dummy return after them. failAt takes the token to blame, for errors found after the
    // cursor has moved on.
    [[noreturn]] void fail(const QString& message) const;
    [[noreturn]] void failAt(const QString& message, const Token& token) const;
    [[noreturn]] void failUnknown(const Token& token) const;
    template <typename NodeType>
    NodeType* placed(NodeType* node, const Token& token) const;

    // declarations
    void parseProgramHeader();
    void parseDeclarations(bool global);
    void parseConstSection();
    void parseVarSection(bool global);
    void parseTypeSection();
    const TypeInfo* parseClassDeclaration(const Token& nameToken);
    void parseClassMethod(ScriptClass& scriptClass, const TypeInfo* classType);
    void parseClassProperty(ScriptClass& scriptClass);
    void parseMethodImplementation(const Token& headingToken);
    ScriptClass* scriptClassOf(const TypeInfo* type) const;
    ExpressionPointer scriptMember(ExpressionPointer object, const ScriptClass& scriptClass, const Token& memberToken);
    ExpressionPointer methodCall(ExpressionPointer object, const ScriptClass::Method& method, bool dispatch,
                                 const Token& nameToken);
    ExpressionPointer parseInherited(const Token& token);
    ExpressionPointer selfExpression() const;
    const TypeInfo* parseType();
    const TypeInfo* ownType(const TypeInfo& type);
    const Signature* ownSignature(const Signature& signature);
    void parseRoutine();
    void parseNestedRoutine();
    void parseRoutineBody(Routine& routine, const Signature& signature, const Token& headingToken);
    void parseParameters(Signature& signature);
    const TypeInfo* parseParameterType();
    Signature parseHeading();
    void declare(const Token& nameToken, const Symbol& symbol);
    int addSlot(const TypeInfo* type);
    // Entries of a QHash may move when another is inserted, so a pointer into one of the symbol
    // tables must not be kept across a declaration.
    const Symbol* findSymbol(const QString& key) const;
    const TypeInfo* findTypeName(const QString& name) const;
    // This overload takes the expression over, and its tree ends with the call; the one below only
    // reads a tree that the caller keeps.
    Value constantValue(ExpressionPointer expression, const Token& token);
    Value constantValue(const Expression& expression, const Token& token);

    // statements
    StatementPointer parseStatement();
    std::unique_ptr<BlockStatement> parseCompound();
    void parseStatementList(BlockStatement& block, std::initializer_list<TokenKind> terminators);
    StatementPointer parseIf();
    StatementPointer parseWhile();
    StatementPointer parseRepeat();
    StatementPointer parseFor();
    StatementPointer parseCase();
    StatementPointer parseTry();
    StatementPointer parseRaise();
    StatementPointer parseWith();
    ExpressionPointer slotExpression(int slot, bool local, const TypeInfo* type) const;
    StatementPointer parseExit();
    StatementPointer parseSetLength(const Token& nameToken);
    StatementPointer parseAssignmentOrCall();
    StatementPointer makeAssignment(ExpressionPointer target, ExpressionPointer value, const Token& token);

    // expressions
    ExpressionPointer parseExpression();
    // Pascal's grammar has relational operators bind loosest, then additive, then multiplicative
    // ones, so a + b * c = 7 groups as (a + (b * c)) = 7. Since "and" ranks with the
    // multiplicative operators, x > 0 and y > 0 needs parentheses around each comparison.
    ExpressionPointer parseSimpleExpression();
    ExpressionPointer parseTerm();
    ExpressionPointer parseFactor();
    ExpressionPointer parseBracketList();
    ExpressionPointer parseDesignator(bool forAssignment);
    ExpressionPointer parseProceduralCall(ExpressionPointer procedure, const Token& nameToken);
    ExpressionPointer parseRoutineReference();
    ExpressionPointer parseIdentifier(const Token& nameToken, bool forAssignment);
    ExpressionPointer enclosingVariable(const QString& key, const Token& nameToken);
    ExpressionPointer parseSuffixes(ExpressionPointer expression, bool forAssignment);
    ExpressionPointer parseMember(ExpressionPointer object, const Token& memberToken);
    ExpressionPointer parseIndex(ExpressionPointer indexed, const Token& token);
    ExpressionPointer parseConstructor(const ClassInfo* classInfo, const Token& nameToken);
    ExpressionPointer parseTypeBound(bool high);
    void parseCallArguments(const Signature& signature, std::vector<ExpressionPointer>& arguments,
                            const Token& nameToken, bool requireAddressForVar);
    ExpressionPointer makeBinary(BinaryOperator op, ExpressionPointer left, ExpressionPointer right,
                                 const Token& token);
    ExpressionPointer checked(ExpressionPointer expression, const Token& token) const;
    const ClassInfo* parseClassName();

    const Unit& m_unit;
    Unit* m_hostUnit = nullptr; // set while parsing host declarations
    std::vector<ExternalSymbol> m_externals;
    std::vector<Token> m_tokens;
    size_t m_position = 0;
    int m_nesting = 0;
    std::unique_ptr<Program> m_program;
    QHash<QString, Symbol> m_globals;
    QHash<QString, Symbol> m_locals;
    QHash<QString, const TypeInfo*> m_types;
    // Labels of the routine (or main block) being compiled, and its gotos,
    // checked when it ends: a goto leaves statement lists, never enters one.
    struct LabelInfo {
        int id = 0;
        bool defined = false;
        // Starts at -1, which no list numbered upwards from m_nextList's initial 0 can have.
        int list = -1; // the statement list the label is put in
    };
    // Kept until the routine ends because a label may be defined after the goto that names it.
    // With lists 0, 3 and 5 open at the goto, a label put in list 3 can be reached by leaving list
    // 5, while one in list 7 cannot, as that would mean entering it. The token remembers where the
    // goto stood, for the error message.
    struct PendingGoto {
        QString key;
        std::vector<int> lists; // the statement lists open at the goto, outermost first
        Token token;
    };
    struct LabelScope {
        QHash<QString, LabelInfo> labels;
        std::vector<PendingGoto> gotos;
    };
    std::vector<LabelScope> m_labelScopes;
    QHash<const ClassInfo*, ScriptClass*> m_scriptClasses;
    const ScriptClass* m_methodClass = nullptr; // the class whose method is being compiled
    const ScriptClass::Method* m_currentMethod = nullptr;
    // Has the same form as PendingGoto::lists, the record of the lists open at one goto.
    std::vector<int> m_openLists;
    // A counter apart from the number of open lists lets two lists that follow each other have
    // different ids. If they shared one, a goto in the second would seem to be inside the first.
    int m_nextList = 0;
    int m_nextLabel = 0;
    void parseLabelSection();
    QString labelKey(const Token& token) const;
    bool atLabelDefinition() const;
    StatementPointer parseLabeledStatement();
    StatementPointer parseGoto();
    void checkGotos(const LabelScope& scope) const;

    // The variables of the enclosing routines while a nested one compiles, innermost last.
    std::vector<QHash<QString, Symbol>> m_enclosingScopes;
    // The object of a with statement is named by its slot, not by its expression, so members used
    // in the body can read the slot without evaluating the object again.
    struct WithScope {
        int slot;
        bool local;
        const ClassInfo* classInfo;
    };
    // Searched from the back, this gives Pascal's rule that the inner with hides members of the
    // same name in the outer one.
    std::vector<WithScope> m_withScopes; // innermost last
    Routine* m_routine = nullptr; // the routine being compiled, null in the main block
};

} // namespace script

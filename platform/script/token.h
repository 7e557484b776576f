/*
 * Defines the tokens of a script as a kind plus the fields that carry its content, so the kind has
 * to be looked at before the text or a number is read.
 */
#pragma once
// One lexical element of a script, with the position where it starts.

#include <QString>

namespace script {

enum class TokenKind {
    EndOfText,
    Identifier,
    Integer,
    Float,
    String,
    // symbols
    Plus,
    Minus,
    Star,
    Slash,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Assign,
    LeftParen,
    RightParen,
    LeftBracket,
    RightBracket,
    Comma,
    Semicolon,
    Colon,
    Dot,
    // Separate from Dot, because ranges such as 1..3 are written with it.
    DotDot,
    Caret,
    At,
    // keywords
    And,
    Array,
    Begin,
    Case,
    Class,
    Const,
    Constructor,
    Destructor,
    Div,
    Do,
    Downto,
    Else,
    End,
    Except,
    Exit,
    Finally,
    For,
    Forward,
    Function,
    If,
    In,
    Is,
    As,
    Mod,
    Nil,
    Not,
    Of,
    Or,
    Procedure,
    Program,
    Raise,
    Record,
    Repeat,
    Set,
    Shl,
    Shr,
    Then,
    To,
    Try,
    Type,
    Until,
    Uses,
    Var,
    While,
    With,
    Xor,
    Out,
    Label,
    Goto,
};

struct Token {
    TokenKind kind = TokenKind::EndOfText;
    QString text; // identifier as written, string literal decoded
    // Signed 64 bits, so it can hold up to 9223372036854775807.
    qint64 integer = 0;
    double floating = 0;
    int line = 1;
    int column = 1;
};

} // namespace script

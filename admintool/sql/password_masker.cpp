/*
 * Replaces the password in user-management statements by tokenizing them twice: first to recognise
 * the statement by its leading words, then to copy it token by token. Statements of other kinds
 * are returned unchanged.
 */
#include "admintool/sql/password_masker.h"

#include "admintool/sql/sql_tokenizer.h"

#include <QStringList>

namespace wyn {

namespace {

// The leading words of the statement, upper-cased, blanks and comments skipped.
QStringList leadingWords(const QString& statement, int count)
{
    // Collection ends at the first token that is not a word, so the result may hold fewer than
    // count words, or none.
    QStringList words;
    SqlTokenizer tokenizer(statement);
    for (SqlToken token = tokenizer.current(); token.kind != SqlTokenKind::EndOfText && words.size() < count;
         token = tokenizer.next()) {
        if (token.kind == SqlTokenKind::WhiteSpace || token.kind == SqlTokenKind::Comment)
            continue;
        if (token.kind != SqlTokenKind::Identifier)
            break;
        words.append(token.text.toUpper());
    }
    return words;
}

} // namespace

bool PasswordMasker::isUserStatement(const QString& statement)
{
    // Five words cover the longest form recognised, CREATE OR ALTER CURRENT USER.
    QStringList words = leadingWords(statement, 5);
    if (words.isEmpty() || !(words[0] == u"CREATE" || words[0] == u"ALTER" || words[0] == u"RECREATE"))
        return false;
    words.removeFirst();
    if (words.size() >= 2 && words[0] == u"OR" && words[1] == u"ALTER")
        words = words.mid(2);
    if (!words.isEmpty() && words[0] == u"CURRENT")
        words.removeFirst();
    return !words.isEmpty() && words[0] == u"USER";
}

QString PasswordMasker::mask(const QString& statement)
{
    if (!isUserStatement(statement))
        return statement;
    QString result;
    SqlTokenizer tokenizer(statement);
    bool afterPasswordKeyword = false;
    for (SqlToken token = tokenizer.current(); token.kind != SqlTokenKind::EndOfText; token = tokenizer.next()) {
        // The flag survives blanks and comments, because only an identifier changes it. The
        // replacement has a fixed width, so it does not reveal the password's length.
        if (afterPasswordKeyword && token.kind == SqlTokenKind::StringLiteral) {
            result += QStringLiteral("'********'");
            afterPasswordKeyword = false;
            continue;
        }
        // Copying the token's source text keeps spacing, comments and letter case as typed.
        result += tokenizer.source(token);
        if (token.kind == SqlTokenKind::Identifier)
            afterPasswordKeyword = token.text.compare(u"PASSWORD", Qt::CaseInsensitive) == 0;
    }
    return result;
}

} // namespace wyn

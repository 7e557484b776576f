/*
 * Translates a SET TRANSACTION statement into a list of transaction parameter names. Both
 * functions work on the statement's words, with blanks and comments dropped and identifiers in
 * upper case, so spacing and case do not matter. parameters() starts from write, wait and
 * concurrency and reads the options from left to right; a later access, wait or isolation option
 * replaces an earlier one, while the extras add up. An unknown word raises a DatabaseError, so no
 * partial list is returned.
 */
#include "admintool/sql/set_transaction_options.h"

#include "admintool/sql/sql_tokenizer.h"
#include "platform/db/database_error.h"

namespace wyn {

namespace {

QStringList words(const QString& statement)
{
    QStringList result;
    SqlTokenizer tokenizer(statement);
    for (SqlToken token = tokenizer.current(); token.kind != SqlTokenKind::EndOfText; token = tokenizer.next()) {
        if (token.kind == SqlTokenKind::WhiteSpace || token.kind == SqlTokenKind::Comment)
            continue;
        result.append(token.kind == SqlTokenKind::Identifier ? token.text.toUpper() : token.text);
    }
    return result;
}

[[noreturn]] void unsupported(const QString& option)
{
    throw db::DatabaseError(QStringLiteral("SET TRANSACTION option not supported by the SQL editor: %1").arg(option));
}

} // namespace

// Looks at the first two words only; a bad option after them still gives true and is refused by
// parameters().
bool SetTransactionOptions::isSetTransaction(const QString& statement)
{
    const QStringList all = words(statement);
    return all.size() >= 2 && all[0] == u"SET" && all[1] == u"TRANSACTION";
}

QStringList SetTransactionOptions::parameters(const QString& statement)
{
    const QStringList all = words(statement);
    QString access = QStringLiteral("write");
    QString wait = QStringLiteral("wait");
    QStringList isolation = {QStringLiteral("concurrency")};
    QStringList extra;
    // The first two words are skipped unchecked, so the caller should have tested isSetTransaction
    // first.
    qsizetype index = 2;
    // Gives an empty string past the end, so the branches can look ahead without checking bounds.
    auto at = [&](qsizetype offset) { return index + offset < all.size() ? all[index + offset] : QString(); };
    while (index < all.size()) {
        const QString word = at(0);
        if (word == u"READ" && at(1) == u"WRITE") {
            access = QStringLiteral("write");
            index += 2;
        } else if (word == u"READ" && at(1) == u"ONLY") {
            access = QStringLiteral("read");
            index += 2;
        } else if (word == u"WAIT") {
            wait = QStringLiteral("wait");
            index += 1;
        } else if (word == u"NO" && at(1) == u"WAIT") {
            wait = QStringLiteral("nowait");
            index += 2;
        } else if (word == u"NO" && at(1) == u"AUTO" && at(2) == u"UNDO") {
            extra.append(QStringLiteral("no_auto_undo"));
            index += 3;
        } else if (word == u"IGNORE" && at(1) == u"LIMBO") {
            extra.append(QStringLiteral("ignore_limbo"));
            index += 2;
        } else if (word == u"LOCK" && at(1) == u"TIMEOUT") {
            bool isNumber = false;
            const int seconds = at(2).toInt(&isNumber);
            // A missing number is refused too, since the empty string does not convert.
            if (!isNumber)
                unsupported(word + u' ' + at(1) + u' ' + at(2));
            extra.append(QStringLiteral("lock_timeout=%1").arg(seconds));
            index += 3;
        } else if (word == u"ISOLATION" && at(1) == u"LEVEL") {
            // These two words carry no value; the level itself is read by the next rounds.
            index += 2;
        } else if (word == u"SNAPSHOT" && at(1) == u"TABLE" && at(2) == u"STABILITY") {
            // Must be tested before plain SNAPSHOT, which would leave TABLE behind as an
            // unsupported word.
            isolation = {QStringLiteral("consistency")};
            index += 3;
        } else if (word == u"SNAPSHOT") {
            isolation = {QStringLiteral("concurrency")};
            index += 1;
        } else if (word == u"SERIALIZABLE") {
            isolation = {QStringLiteral("consistency")};
            index += 1;
        } else if (word == u"READ" && at(1) == u"COMMITTED") {
            index += 2;
            isolation = {QStringLiteral("read_committed"), QStringLiteral("no_rec_version")};
            if (at(0) == u"RECORD_VERSION") {
                isolation[1] = QStringLiteral("rec_version");
                index += 1;
            } else if (at(0) == u"NO" && at(1) == u"RECORD_VERSION") {
                // NO is consumed only together with RECORD_VERSION. In READ COMMITTED NO WAIT it
                // stays for the next round, which reads NO WAIT.
                index += 2;
            }
        } else {
            unsupported(word);
        }
    }
    // The order is fixed, whatever the statement's: READ COMMITTED READ ONLY gives read, wait,
    // read_committed, no_rec_version.
    return QStringList{access, wait} + isolation + extra;
}

} // namespace wyn

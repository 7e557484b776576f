/*
 * Turns a numbering mask and a date into a document number, and draws the counter that goes into
 * it from the database. The mask functions all go through evaluate, which copies plain characters
 * and hands each bracketed token to tokenText, so validity, preview and final text follow the same
 * rules. TNumberDrawer::draw repeats drawOnce while it meets update conflicts, within a time
 * limit. One pass of drawOnce advances the counter, checks the mask it got back, and only then
 * commits; its other ways out roll the counter back. The transaction and the statement are kept
 * between draws, but each draw starts and ends the transaction itself.
 */
#include "modules/sales/USalesNumbering.h"

#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringList>
#include <QThread>

#include <algorithm>

namespace sales {

namespace {

// Monday comes first because QDate::dayOfWeek() counts from 1 for Monday to 7 for Sunday, and
// tokenText indexes both day lists with that value minus 1. Reordering a list changes the printed
// day.
const QStringList ShortDayNames{QStringLiteral("lun."), QStringLiteral("mar."), QStringLiteral("mer."),
                                QStringLiteral("jeu."), QStringLiteral("ven."), QStringLiteral("sam."),
                                QStringLiteral("dim.")};
const QStringList DayNames{QStringLiteral("lundi"),   QStringLiteral("mardi"),    QStringLiteral("mercredi"),
                           QStringLiteral("jeudi"),   QStringLiteral("vendredi"), QStringLiteral("samedi"),
                           QStringLiteral("dimanche")};
// "aout" stands unaccented in both lists, as the invoices have always shown it.
const QStringList ShortMonthNames{QStringLiteral("janv."), QStringLiteral("févr."), QStringLiteral("mars"),
                                  QStringLiteral("avr."),  QStringLiteral("mai"),   QStringLiteral("juin"),
                                  QStringLiteral("juil."), QStringLiteral("aout"),  QStringLiteral("sept."),
                                  QStringLiteral("oct."),  QStringLiteral("nov."),  QStringLiteral("déc.")};
const QStringList MonthNames{QStringLiteral("janvier"), QStringLiteral("février"),  QStringLiteral("mars"),
                             QStringLiteral("avril"),   QStringLiteral("mai"),      QStringLiteral("juin"),
                             QStringLiteral("juillet"), QStringLiteral("aout"),     QStringLiteral("septembre"),
                             QStringLiteral("octobre"), QStringLiteral("novembre"), QStringLiteral("décembre")};

// Pads with a leading zero, so 7 gives "07"; a longer value would not be cut, which is why the
// year is reduced modulo 100 before it comes here.
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// One token's text; false for a token the language does not know.
bool tokenText(const QString& token, qint64 counter, const QDate& date, QString& text, bool& isCounter)
{
    isCounter = false;
    if (token.isEmpty())
        return false;
    // Only the first character marks a counter; the token's length is the minimum width. "[#####]"
    // with 42 gives "00042", and "[##]" with 1234 gives "1234", since a counter too long for its
    // token is never truncated.
    if (token.at(0) == QLatin1Char('#')) {
        isCounter = true;
        text = QString::number(counter);
        if (text.size() < token.size())
            text = QString(token.size() - text.size(), QLatin1Char('0')) + text;
        return true;
    }
    if (token == QLatin1String("AAAA"))
        text = QString::number(date.year());
    else if (token == QLatin1String("AA"))
        text = twoDigits(date.year() % 100);
    else if (token == QLatin1String("MM"))
        text = twoDigits(date.month());
    else if (token == QLatin1String("JJ"))
        text = twoDigits(date.day());
    else if (token == QLatin1String("JJJ"))
        text = ShortDayNames.at(date.dayOfWeek() - 1);
    else if (token == QLatin1String("JJJJ"))
        text = DayNames.at(date.dayOfWeek() - 1);
    else if (token == QLatin1String("MMM"))
        text = ShortMonthNames.at(date.month() - 1);
    else if (token == QLatin1String("MMMM"))
        text = MonthNames.at(date.month() - 1);
    else
        return false;
    return true;
}

// Walks the mask once; false when it is malformed.
bool evaluate(const QString& mask, qint64 counter, const QDate& date, QString* out, bool* hasCounter)
{
    // An invalid date has month and weekday 0, which would index the name lists at -1; a fixed
    // valid day takes its place.
    const QDate day = date.isValid() ? date : QDate(2000, 1, 1);
    QString result;
    bool counterSeen = false;
    qsizetype position = 0;
    while (position < mask.size()) {
        const QChar character = mask.at(position);
        // A "]" met outside a token is ordinary text, while a "[" always opens a token and so
        // cannot be printed literally.
        if (character != QLatin1Char('[')) {
            result += character;
            ++position;
            continue;
        }
        // The token runs to the first "]", so "[]" yields an empty token and "[[AA]" yields the
        // token "[AA"; tokenText rejects both.
        const qsizetype close = mask.indexOf(QLatin1Char(']'), position + 1);
        if (close < 0)
            return false;
        QString text;
        bool isCounter = false;
        if (!tokenText(mask.mid(position + 1, close - position - 1), counter, day, text, isCounter))
            return false;
        counterSeen = counterSeen || isCounter;
        result += text;
        position = close + 1;
    }
    // Reached only when the whole mask is well formed: on failure the caller's variables keep what
    // they held.
    if (out)
        *out = result;
    if (hasCounter)
        *hasCounter = counterSeen;
    return true;
}

} // namespace

// For example "F[AA][MM]-[####]" with counter 37 on 5 March 2024 gives "F2403-0037".
QString FormatNumberMask(const QString& mask, qint64 counter, const QDate& date)
{
    QString result;
    return evaluate(mask, counter, date, &result, nullptr) ? result : MaskErrorText;
}

bool NumberMaskIsValid(const QString& mask)
{
    // Whether a mask is well formed depends on its tokens alone, so any counter and any valid date
    // serve here.
    return evaluate(mask, 0, QDate(2000, 1, 1), nullptr, nullptr);
}

bool NumberMaskHasCounter(const QString& mask)
{
    bool hasCounter = false;
    // A malformed mask answers false even if a counter token comes before the error, so this
    // cannot replace NumberMaskIsValid.
    return evaluate(mask, 0, QDate(2000, 1, 1), nullptr, &hasCounter) && hasCounter;
}

QString PreviewNumberMask(const QString& mask, qint64 counter, const QDate& date)
{
    if (mask.isEmpty())
        return {};
    QString result;
    return evaluate(mask, counter, date, &result, nullptr) ? result : MaskPreviewErrorText;
}

bool DocumentMayDrawNumber(const QString& currentNumber, bool locked, bool canModify)
{
    // A number made only of spaces counts as no number.
    return currentNumber.trimmed().isEmpty() && !locked && canModify;
}

// Only the reference is kept, so the database must outlive the drawer; the transaction and the
// statement are made at the first draw.
TNumberDrawer::TNumberDrawer(db::Database& database) : m_database(database) {}

TNumberDrawer::~TNumberDrawer()
{
    // The statements go before the transaction they were made with.
    m_advance.reset();
    m_transaction.reset();
}

bool TNumberDrawer::isConflictCode(long firebirdCode)
{
    // deadlock (how Firebird reports an update conflict under wait), update
    // conflict, lock conflict (without wait).
    return firebirdCode == 335544336 || firebirdCode == 335544451 || firebirdCode == 335544345;
}

QString TNumberDrawer::draw(int typeNumber, const QDate& today)
{
    // Firebird 3 does not restart a statement that met a concurrent update:
    // the draw is run again, in a new transaction, until it goes through.
    QElapsedTimer retrying;
    retrying.start();
    for (int attempt = 1;; ++attempt) {
        try {
            return drawOnce(typeNumber, today);
        } catch (const db::DatabaseError& error) {
            // The time is looked at only after a failed attempt, so a last attempt begun just
            // under the limit still runs to its end and the call can outlast MaxRetryMilliseconds.
            // Errors that are not conflicts leave at once.
            if (!isConflictCode(error.firebirdCode()) || retrying.elapsed() >= MaxRetryMilliseconds)
                throw;
            // Counts the conflicts that lead to another attempt; the one that makes the draw give
            // up is not included.
            ++m_conflicts;
            // The other workstation goes straight on to its next draw: a
            // short, growing (up to 20 ms), random pause lets this one through
            // instead of meeting it again at once.
            const int longest = 200 + std::min(attempt, 40) * 500;
            // The pause is in microseconds, from 0 to just under longest: below 700 after the
            // first conflict, below 20200 from the fortieth on.
            QThread::usleep(static_cast<unsigned long>(QRandomGenerator::global()->bounded(longest)));
        }
    }
}

QString TNumberDrawer::drawOnce(int typeNumber, const QDate& today)
{
    if (!m_transaction) {
        m_transaction = std::make_unique<db::Transaction>(&m_database);
        // With "wait", an update of a row held by another transaction blocks until that one ends
        // instead of failing immediately.
        m_transaction->setParams({QStringLiteral("write"), QStringLiteral("read_committed"),
                                  QStringLiteral("rec_version"), QStringLiteral("wait")});
        m_advance = std::make_unique<db::Statement>(&m_database, m_transaction.get());
    }
    db::Transaction& transaction = *m_transaction;
    transaction.start();
    try {
        // One statement reads the type afresh and advances its counter under
        // the row's lock; whatever must not draw (a malformed mask, a mask
        // without counter token) is rolled back, so the counter stays.
        if (!m_advance->prepared())
            m_advance->prepare(QStringLiteral("update REF_FAC_TYP set NUM_EC_MAJ_TYP = NUM_EC_MAJ_TYP + 1 "
                                              "where NUM_TYP = ? and AUTO_MAJ_TYP = 1 and NUM_EC_MAJ_TYP is not null "
                                              "and coalesce(MASK_MAJ_TYP, '') <> '' "
                                              "returning old.NUM_EC_MAJ_TYP, old.MASK_MAJ_TYP"));
        m_advance->setParam(0, typeNumber);
        m_advance->execute();
        // The where clause matched nothing, for example an unknown type or one whose AUTO_MAJ_TYP
        // is not 1; the empty text tells the caller that no number was drawn.
        if (!m_advance->hasRow() || m_advance->isNull(0)) {
            transaction.rollback();
            return {};
        }
        // "old." returns the value from before the increment: if the row held 41, this draw uses
        // 41 and leaves 42 for the next.
        const qint64 counter = m_advance->value(0).toLongLong();
        const QString mask = m_advance->value(1).toString();
        if (!NumberMaskIsValid(mask)) {
            transaction.rollback();
            return MaskErrorText;
        }
        if (!NumberMaskHasCounter(mask)) {
            transaction.rollback();
            // Without a counter token the 0 is never printed, and successive draws can give the
            // same text: "FAC-[AAAA]" gives "FAC-2024" throughout that year.
            return FormatNumberMask(mask, 0, today);
        }
        // The commit comes before the number is returned, so a failed commit throws and hands out
        // nothing. It also releases the row to workstations waiting on it.
        transaction.commit();
        return FormatNumberMask(mask, counter, today);
    } catch (...) {
        // The exception may come from the commit or a rollback itself, hence the test. Rethrowing
        // lets draw read the error code and decide whether to try again.
        if (transaction.active())
            transaction.rollback();
        throw;
    }
}

} // namespace sales

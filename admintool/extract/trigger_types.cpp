/*
 * Translates the numeric code under which the server stores a trigger's type into SQL text, or
 * into six flags for table triggers. Two high bits select one of three layouts, and that choice is
 * made first because the low bits mean something different in each. Table codes from 1 to 6 name a
 * single event and are looked up directly; larger ones pack several actions, which the text and
 * the flags both unpack through the same slot walker. Nothing is kept between calls.
 */
#include "admintool/extract/trigger_types.h"

#include <QStringList>

#include <bit>

namespace wyn {

namespace {

// Bits 13 and 14, that is 8192 and 16384, mark the layout and are not events. The DDL name table
// therefore has null entries at both positions.
constexpr qint64 databaseTriggerFlag = qint64(1) << 13;
constexpr qint64 ddlTriggerFlag = qint64(1) << 14;
// Every DDL event bit: the server stores ANY DDL STATEMENT as all of them.
constexpr qint64 anyDdlStatement = qint64(0x7FFFFFFFFFFFFFFF) & ~databaseTriggerFlag & ~qint64(1);

// Event bit n of a DDL trigger code, in the server's numbering (bit 0 is the moment).
const char* const ddlEventNames[] = {nullptr,
                                     "CREATE TABLE",
                                     "ALTER TABLE",
                                     "DROP TABLE",
                                     "CREATE PROCEDURE",
                                     "ALTER PROCEDURE",
                                     "DROP PROCEDURE",
                                     "CREATE FUNCTION",
                                     "ALTER FUNCTION",
                                     "DROP FUNCTION",
                                     "CREATE TRIGGER",
                                     "ALTER TRIGGER",
                                     "DROP TRIGGER",
                                     nullptr,
                                     nullptr,
                                     "CREATE EXCEPTION",
                                     "ALTER EXCEPTION",
                                     "DROP EXCEPTION",
                                     "CREATE VIEW",
                                     "ALTER VIEW",
                                     "DROP VIEW",
                                     "CREATE DOMAIN",
                                     "ALTER DOMAIN",
                                     "DROP DOMAIN",
                                     "CREATE ROLE",
                                     "ALTER ROLE",
                                     "DROP ROLE",
                                     "CREATE INDEX",
                                     "ALTER INDEX",
                                     "DROP INDEX",
                                     "CREATE SEQUENCE",
                                     "ALTER SEQUENCE",
                                     "DROP SEQUENCE",
                                     "CREATE USER",
                                     "ALTER USER",
                                     "DROP USER",
                                     "CREATE COLLATION",
                                     "DROP COLLATION",
                                     "ALTER CHARACTER SET",
                                     "CREATE PACKAGE",
                                     "ALTER PACKAGE",
                                     "DROP PACKAGE",
                                     "CREATE PACKAGE BODY",
                                     "DROP PACKAGE BODY",
                                     "CREATE MAPPING",
                                     "ALTER MAPPING",
                                     "DROP MAPPING"};
// Counts the null entries too, because the array index is the bit number. A new name has to stand
// at its own bit's position, or the names after it shift to the wrong bits.
constexpr int ddlEventCount = int(sizeof(ddlEventNames) / sizeof(ddlEventNames[0]));

// Indexed by what is left of the code without its flag, from 0 for ON CONNECT to 4 for ON
// TRANSACTION ROLLBACK.
const char* const databaseEventNames[] = {"ON CONNECT", "ON DISCONNECT", "ON TRANSACTION START",
                                          "ON TRANSACTION COMMIT", "ON TRANSACTION ROLLBACK"};

// Action slot values of a multi-action code: 1 INSERT, 2 UPDATE, 3 DELETE.
template <typename Visit>
void visitActionSlots(qint64 code, Visit visit)
{
    // Adding 1 lines up the two-bit slots above the lowest bit, which holds the moment. For 17,
    // BEFORE INSERT OR UPDATE, packed is 18 (10010 in binary); shifted right it is 9 (1001),
    // giving slot 1 for INSERT and then slot 2 for UPDATE.
    const quint64 packed = quint64(code) + 1;
    // The number of set bits is an upper limit for the slots in use, not their exact number:
    // DELETE has two bits, and the moment may add one. Code 113 gives 1, 2, 3 and then 0, so a
    // visitor has to ignore 0.
    const int slotCount = std::popcount(packed);
    quint64 actionBits = packed >> 1;
    for (int slot = 0; slot < slotCount; ++slot) {
        visit(int(actionBits & 3));
        actionBits >>= 2;
    }
}

} // namespace

bool TTriggerTypeFlags::operator==(const TTriggerTypeFlags& other) const
{
    // Compared field by field, so a flag added to the type has to be added here as well.
    return BeforeInsert == other.BeforeInsert && AfterInsert == other.AfterInsert && BeforeUpdate == other.BeforeUpdate
        && AfterUpdate == other.AfterUpdate && BeforeDelete == other.BeforeDelete && AfterDelete == other.AfterDelete;
}

bool TriggerTypes::isDatabaseTrigger(qint64 code)
{
    // Both bits are tested together, so a code with both set is neither a database nor a DDL
    // trigger. The sign test comes first because a negative number has its high bits set and could
    // otherwise match.
    return code > 0 && (code & (databaseTriggerFlag | ddlTriggerFlag)) == databaseTriggerFlag;
}

bool TriggerTypes::isDdlTrigger(qint64 code)
{
    return code > 0 && (code & (databaseTriggerFlag | ddlTriggerFlag)) == ddlTriggerFlag;
}

QString TriggerTypes::GetTriggerTypeText(qint64 code)
{
    if (isDatabaseTrigger(code))
        return databaseTriggerText(code);
    if (isDdlTrigger(code))
        return ddlTriggerText(code);
    // What matches neither flag is read as a table trigger, including zero and negative codes,
    // which come out as empty text.
    return tableTriggerText(code);
}

QString TriggerTypes::tableTriggerText(qint64 code)
{
    static const char* const names[] = {
        "", "BEFORE INSERT", "AFTER INSERT", "BEFORE UPDATE", "AFTER UPDATE", "BEFORE DELETE", "AFTER DELETE"};
    // Negative codes are caught before they can be used as an index.
    if (code <= 6)
        return code < 0 ? QString() : QString::fromLatin1(names[code]);
    QString text;
    visitActionSlots(code, [&text](int action) {
        if (action == 1)
            text += QStringLiteral(" INSERT OR");
        else if (action == 2)
            text += QStringLiteral(" UPDATE OR");
        else if (action == 3)
            text += QStringLiteral(" DELETE OR");
    });
    // Removes the last " OR". For 17 the text is " INSERT OR UPDATE OR", which becomes " INSERT OR
    // UPDATE" and, with the moment in front, "BEFORE INSERT OR UPDATE".
    text.chop(3);
    // A code without any action, such as 7, stays empty instead of turning into a lone moment.
    if (!text.isEmpty())
        text.prepend(code % 2 == 1 ? QStringLiteral("BEFORE") : QStringLiteral("AFTER"));
    return text;
}

QString TriggerTypes::databaseTriggerText(qint64 code)
{
    const qint64 event = code & ~databaseTriggerFlag;
    // Guards the name table: 8194 leaves 2, ON TRANSACTION START, while 8197 leaves 5 and gives
    // empty text.
    if (event < 0 || event > 4)
        return {};
    return QString::fromLatin1(databaseEventNames[event]);
}

QString TriggerTypes::ddlTriggerText(qint64 code)
{
    // The opposite of table codes, where an odd number means BEFORE: here the lowest bit stands
    // for AFTER.
    const QString moment = (code & 1) ? QStringLiteral("AFTER") : QStringLiteral("BEFORE");
    // Tested before the single events, as the loop would otherwise list every named event. The
    // full set of bits must be present; a code with just some of them is listed by name.
    if ((code & anyDdlStatement) == anyDdlStatement)
        return moment + QStringLiteral(" ANY DDL STATEMENT");
    QStringList events;
    for (int bit = 1; bit < ddlEventCount; ++bit) {
        // The 1 is widened before the shift because the bit numbers go beyond 31. Code 16395 is
        // 16384 + 8 + 2 + 1 and reads AFTER CREATE TABLE OR DROP TABLE.
        if (ddlEventNames[bit] && (code & (qint64(1) << bit)))
            events << QString::fromLatin1(ddlEventNames[bit]);
    }
    return moment + QLatin1Char(' ') + events.join(QStringLiteral(" OR "));
}

void TriggerTypes::DecodeTriggerType(qint64 code, TTriggerTypeFlags& flags)
{
    // Reset first, so earlier values in the caller's object don't survive and the early return
    // below leaves all six flags false.
    flags = TTriggerTypeFlags();
    // Ordered like the codes 1 to 6, so a single-event code is itself the index.
    bool* const byCode[] = {nullptr,
                            &flags.BeforeInsert,
                            &flags.AfterInsert,
                            &flags.BeforeUpdate,
                            &flags.AfterUpdate,
                            &flags.BeforeDelete,
                            &flags.AfterDelete};
    if (code <= 0 || isDatabaseTrigger(code) || isDdlTrigger(code))
        return;
    if (code <= 6) {
        *byCode[code] = true;
        return;
    }
    // One moment applies to all actions of a combined code, so BEFORE and AFTER flags are never
    // mixed here.
    const bool before = code % 2 == 1;
    visitActionSlots(code, [&](int action) {
        // Turns an action back into its single-event code: DELETE with BEFORE is (3 - 1) * 2 + 1 =
        // 5, BeforeDelete. The range check is needed because an unused slot of 0 would give a
        // negative index.
        if (action >= 1 && action <= 3)
            *byCode[(action - 1) * 2 + (before ? 1 : 2)] = true;
    });
}

} // namespace wyn

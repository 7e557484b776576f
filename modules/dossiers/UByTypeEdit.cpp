/*
 * Supports editing many follow-ups of one type at once. Their locks are taken as a set, makeCopy
 * loads the rows into a memory table where every field is text, and saveCopy writes the edited
 * rows back one transaction at a time. The layout returned by makeCopy remembers the real column
 * types, which saving needs to turn the texts back into values. textOfValue and valueOfText are
 * the two directions of that conversion, so a change to one usually calls for a change to the
 * other.
 */
#include "modules/dossiers/UByTypeEdit.h"

#include "core/framework/UMainWindowInterface.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/dataset.h"
#include "platform/db/memtable.h"
#include "platform/db/query.h"
#include "platform/db/sql_quoting.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace bytype {

// Locking and unlocking both build the key here; a key built differently on one side would leave
// the lock in place.
QString lockId(int numSuiv)
{
    return QStringLiteral("AM024F") + QString::number(numSuiv);
}

QString lockRefusedText(int numSuiv, const QString& holder)
{
    return QStringLiteral("Le suivi n°") + QString::number(numSuiv) + QStringLiteral(" est utilisé par ") + holder;
}

// All or nothing. With 5, 8 and 9 asked for and 8 held elsewhere, 5 is locked and then released, 8
// is reported with its holder, and 9 is not tried.
LockOutcome lockAll(TMainWindowInterface& main, const QList<int>& numbers, const KeepGoing& keepGoing)
{
    LockOutcome outcome;
    QList<int> taken;
    taken.reserve(numbers.size());
    for (int number : numbers) {
        // An empty answer means the lock was obtained; otherwise it is the holder's name.
        const QString holder = main.Lock(lockId(number), QString(), false);
        if (!holder.isEmpty()) {
            outcome.refusedNumber = number;
            outcome.holder = holder;
            break;
        }
        taken << number;
        // Asked after the lock has been recorded, so a cancel at this point releases the latest
        // one too. The callback is optional.
        if (keepGoing && !keepGoing(int(taken.size()))) {
            outcome.cancelled = true;
            break;
        }
    }
    if (!outcome.ok()) {
        // Releases what this call obtained. The refused number is not in the list, so the other
        // holder's lock is left alone, and outcome.taken is filled on success only.
        unlockAll(main, taken);
        return outcome;
    }
    outcome.taken = taken;
    return outcome;
}

void unlockAll(TMainWindowInterface& main, const QList<int>& numbers)
{
    for (int number : numbers)
        main.UnLock(lockId(number), QString());
}

QString textOfValue(const QVariant& value, db::FieldType type)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (type) {
    // Shortest form that reads back as the same double, so an untouched value is saved unchanged.
    case db::FieldType::Float: return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case db::FieldType::Date: return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case db::FieldType::DateTime: {
        const QDateTime moment = value.toDateTime();
        // Midnight is shown as a bare date. Nothing is lost, since valueOfText reads a bare date
        // back as midnight.
        if (moment.time() == QTime(0, 0))
            return moment.date().toString(QStringLiteral("dd/MM/yyyy"));
        return moment.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case db::FieldType::Boolean: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default: return value.toString();
    }
}

namespace {

db::DatabaseError notAValue(const QString& text, const char* kind)
{
    return db::DatabaseError(QStringLiteral("\"") + text + QStringLiteral("\" n'est pas ") + QString::fromUtf8(kind)
                             + QStringLiteral(" valide."));
}

// A masked date box left blank gives its mask's separators only; a zero date
// is the day the old program's dates count from.
bool isEmptyDateText(const QString& text)
{
    // Zeros do not count as digits here, so 00/00/0000 is empty just like a blank mask.
    static const QRegularExpression digit(QStringLiteral("[1-9]"));
    return !text.contains(digit) || text.startsWith(QStringLiteral("30/12/1899"))
        || text.startsWith(QStringLiteral("30.12.1899"));
}

QDateTime readDateTime(const QString& text)
{
    // Dots become slashes so that one set of formats covers both: 05.03.2024 is read as
    // 05/03/2024. The first format that fits wins, and an invalid result tells the caller that
    // none did.
    QString normal = text.trimmed();
    normal.replace(u'.', u'/');
    for (const QString& format :
         {QStringLiteral("dd/MM/yyyy"), QStringLiteral("d/M/yyyy"), QStringLiteral("dd/MM/yyyy hh:mm:ss"),
          QStringLiteral("dd/MM/yyyy hh:mm"), QStringLiteral("yyyy-MM-dd")}) {
        const QDateTime moment = QDateTime::fromString(normal, format);
        if (moment.isValid())
            return moment;
    }
    return {};
}

} // namespace

// Blank text gives an invalid QVariant, which stands for NULL. Text that does not fit the type
// throws a DatabaseError, which saveCopy reports against the row.
QVariant valueOfText(const QString& text, db::FieldType type)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    switch (type) {
    case db::FieldType::Date: {
        if (isEmptyDateText(trimmed))
            return {};
        const QDateTime moment = readDateTime(trimmed);
        if (!moment.isValid())
            throw notAValue(trimmed, "une date");
        return moment.date();
    }
    case db::FieldType::DateTime: {
        if (isEmptyDateText(trimmed))
            return {};
        const QDateTime moment = readDateTime(trimmed);
        if (!moment.isValid())
            throw notAValue(trimmed, "une date");
        return moment;
    }
    case db::FieldType::Float:
    case db::FieldType::Decimal: {
        QString normal = trimmed;
        normal.replace(u',', u'.');
        bool ok = false;
        const double number = normal.toDouble(&ok);
        if (!ok)
            throw notAValue(trimmed, "un nombre");
        // A decimal column takes the exact text; a double its exact bits.
        return type == db::FieldType::Float ? QVariant(number) : QVariant(normal);
    }
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::BigInt: {
        bool ok = false;
        const qlonglong number = trimmed.toLongLong(&ok);
        if (!ok)
            throw notAValue(trimmed, "un nombre entier");
        return number;
    }
    case db::FieldType::Boolean:
        // Any other non-blank text counts as false, without an error.
        return trimmed == QStringLiteral("1") || trimmed.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
    // Returns the text as typed, untrimmed, so leading and trailing spaces are kept. Text made of
    // blanks alone has already become NULL above.
    default: return text;
    }
}

EditCopy makeCopy(db::DataSet& source, db::MemTable& copy)
{
    EditCopy layout;
    // The copy may still have the layout of an earlier type. Its fields are dropped from the front
    // until none is left, then rebuilt from the source.
    copy.close();
    while (copy.fieldCount() > 0)
        copy.removeField(copy.field(0));
    source.fetchAll();
    QList<db::Field*> fields;
    for (int i = 0; i < source.fieldCount(); ++i) {
        db::Field* field = source.field(i);
        if (layout.types.contains(field->fieldName()))
            continue; // a name the join gives twice is copied once
        layout.names << field->fieldName();
        layout.types.insert(field->fieldName(), field->dataType());
        fields << field;
        // Text whatever the source type, so that a half-typed or blank entry can sit in the copy;
        // it is checked when the row is saved.
        copy.addField(field->fieldName(), db::FieldType::String, 0);
    }
    copy.open();
    // The loop below moves the source's cursor, so its position is noted here and put back
    // afterwards.
    const int current = source.recNo();
    source.disableControls();
    for (source.first(); !source.eof(); source.next()) {
        copy.append();
        // Index i refers to the kept fields, not to the source's own numbering: once a duplicate
        // name has been skipped, source.field(i) would be off by one.
        for (int i = 0; i < fields.size(); ++i)
            copy.field(i)->setValue(textOfValue(fields[i]->value(), fields[i]->dataType()));
        copy.post();
    }
    if (current > 0)
        source.setRecNo(current);
    source.enableControls();
    copy.first();
    return layout;
}

// Writes all the C_ columns of the row, changed or not. For type 12 with fields NUM_SUIV, C_3 and
// C_7, the statement sets C_3 to :P0 and C_7 to :P1 in ATTR_12, where NUM_SUIV is :P2.
std::optional<BoundStatement> attributeUpdate(int type, const EditCopy& layout, const db::DataSet& copy)
{
    BoundStatement statement;
    QStringList sets;
    for (const QString& name : layout.names) {
        if (!name.startsWith(QStringLiteral("C_"), Qt::CaseInsensitive))
            continue;
        // The number is taken before the value is added, so it equals the value's index in params.
        // run binds by position and relies on this.
        const QString param = QStringLiteral(":P") + QString::number(statement.params.size());
        sets << db::quoteIdentifier(name) + QStringLiteral(" = ") + param;
        statement.params << valueOfText(copy.fieldByName(name)->asString(), layout.types.value(name));
    }
    // Without a C_ column the SET list would be empty, which is not valid SQL.
    if (sets.isEmpty())
        return std::nullopt;
    const QString param = QStringLiteral(":P") + QString::number(statement.params.size());
    statement.params << copy.fieldByName(QStringLiteral("NUM_SUIV"))->asString().toInt();
    statement.sql = QStringLiteral("UPDATE ") + db::quoteIdentifier(QStringLiteral("ATTR_") + QString::number(type))
        + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE NUM_SUIV = ") + param;
    return statement;
}

HeaderLookups HeaderLookups::read(db::Database& database)
{
    HeaderLookups lookups;
    db::Transaction transaction(&database);
    // Read-only and read committed: the lists are fetched without holding up other users' work.
    transaction.setParams({QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version")});
    db::Query query(&database, &transaction);
    query.setSql(QStringLiteral("select NUM_REF_SP, LIBELLE_REF_SP from REF_SP where NUM_CAT_REF_SP = 910"));
    query.open();
    // Keyed by label because the copy holds the displayed text, while the follow-up record stores
    // the number.
    for (; !query.eof(); query.next())
        lookups.endReasons.insert(query.field(1)->asString(), query.field(0)->asInteger());
    query.close();
    query.setSql(QStringLiteral("select NUM_CONS, FULL_NOM_CONS from V_GEN_CONSEILLER"));
    query.open();
    for (; !query.eof(); query.next())
        lookups.advisers.insert(query.field(1)->asString(), query.field(0)->asInteger());
    query.close();
    transaction.commit();
    return lookups;
}

namespace {

// Bare statements: a save of thousands of rows has no use for a dataset's rows.
void run(db::Database& database, db::Transaction& transaction, const BoundStatement& statement)
{
    db::Statement query(&database, &transaction);
    query.prepare(statement.sql);
    for (int i = 0; i < statement.params.size(); ++i)
        query.setParam(i, statement.params[i]);
    query.execute();
}

// The header fields of one row that differ from its record.
std::optional<BoundStatement> headerUpdate(db::Database& database, db::Transaction& transaction, int numSuiv,
                                           const db::DataSet& copy, const HeaderLookups& lookups)
{
    db::Statement record(&database, &transaction);
    // Read in the transaction that will do the update, so the comparison is with the record as it
    // is now and not as it was when the copy was made.
    record.prepare(QStringLiteral("select DATE_DEB_SUIV, DATE_FIN_SUIV, NUM_MOTIF_FIN_SUIV, NUM_CONS_SUIV "
                                  "from GEN_SUIVI_INDIV where NUM_SUIV = :NUM_SUIV"));
    record.setParam(0, numSuiv);
    record.execute();
    // No such follow-up record: there is no header to update.
    if (!record.fetch())
        return std::nullopt;
    // The values are taken out before the cursor is closed.
    const QVariant startWas = record.value(0), endWas = record.value(1), reasonWas = record.value(2),
                   adviserWas = record.value(3);
    record.close();
    auto text = [&copy](const char* name) {
        db::Field* field = copy.findField(QString::fromLatin1(name));
        return field ? field->asString() : QString();
    };
    BoundStatement statement;
    QStringList sets;
    // Numbers each parameter by the values gathered so far, so the sequence has no gaps whichever
    // columns turn out to have changed.
    auto set = [&](const char* column, const QVariant& value) {
        sets << QString::fromLatin1(column) + QStringLiteral(" = :P") + QString::number(statement.params.size());
        statement.params << value;
    };
    const QVariant start = valueOfText(text("DATE_DEB_SUIV"), db::FieldType::Date);
    // A start date cannot be cleared; an end date can, which reopens the follow-up.
    if (!start.isNull() && start.toDate() != startWas.toDate())
        set("DATE_DEB_SUIV", start);
    const QVariant end = valueOfText(text("DATE_FIN_SUIV"), db::FieldType::Date);
    // Two cases count as a change: one side is null and the other is not, or both are set to
    // different days. Comparing as dates leaves any time of day out.
    if (end.isNull() != endWas.isNull() || (!end.isNull() && end.toDate() != endWas.toDate()))
        set("DATE_FIN_SUIV", end);
    const auto reason = lookups.endReasons.constFind(text("LIB_MOTIF_FIN_SUIV"));
    // A label not found in the list, the empty one included, leaves the stored reason as it is.
    if (reason != lookups.endReasons.constEnd() && (reasonWas.isNull() || reasonWas.toInt() != reason.value()))
        set("NUM_MOTIF_FIN_SUIV", reason.value());
    const auto adviser = lookups.advisers.constFind(text("NOM_CONS_SUIV"));
    if (adviser != lookups.advisers.constEnd() && (adviserWas.isNull() || adviserWas.toInt() != adviser.value()))
        set("NUM_CONS_SUIV", adviser.value());
    if (sets.isEmpty())
        return std::nullopt;
    // If the end date alone changed, this sets DATE_FIN_SUIV to :P0 where NUM_SUIV is :P1. The
    // key's number is read from the size before the key itself is added.
    statement.sql = QStringLiteral("UPDATE GEN_SUIVI_INDIV SET ") + sets.join(QStringLiteral(", "))
        + QStringLiteral(" WHERE NUM_SUIV = :P") + QString::number(statement.params.size());
    statement.params << numSuiv;
    return statement;
}

} // namespace

// A row's attributes and header are committed together or not at all. The first failure ends the
// walk and leaves earlier rows saved, so the outcome gives both the count saved and the number
// that failed.
SaveOutcome saveCopy(db::Database& database, int type, const EditCopy& layout, db::DataSet& copy,
                     const HeaderLookups& lookups, const KeepGoing& keepGoing)
{
    SaveOutcome outcome;
    copy.checkBrowseMode();
    copy.disableControls();
    for (copy.first(); !copy.eof(); copy.next()) {
        const int numSuiv = copy.fieldByName(QStringLiteral("NUM_SUIV"))->asString().toInt();
        db::Transaction transaction(&database);
        try {
            transaction.start();
            // Inside the try because converting the texts can throw as well as the database; a
            // mistyped date then fails its row like a refused statement.
            if (const auto attributes = attributeUpdate(type, layout, copy))
                run(database, transaction, *attributes);
            if (const auto header = headerUpdate(database, transaction, numSuiv, copy, lookups))
                run(database, transaction, *header);
            transaction.commit();
        } catch (const db::DatabaseError& error) {
            // The error may come from start itself, in which case there is nothing to roll back.
            if (transaction.active())
                transaction.rollback();
            outcome.failedNumber = numSuiv;
            outcome.error = error.message();
            break;
        }
        ++outcome.saved;
        // Asked after the commit, so a cancel falls between two rows. If the answer is no after
        // the second of five, saved is 2 and the other three are untouched.
        if (keepGoing && !keepGoing(outcome.saved)) {
            outcome.cancelled = true;
            break;
        }
    }
    // The loop is left by break and not by return, so that a failure or a cancel also gets here
    // and the controls are enabled again.
    copy.enableControls();
    return outcome;
}

// The promise that the earlier follow-ups are saved holds because saveCopy commits row by row.
QString saveFailedText(int numSuiv, const QString& error)
{
    return QStringLiteral("L'enregistrement du suivi n°") + QString::number(numSuiv)
        + QStringLiteral(" a échoué ; les suivis précédents sont enregistrés.\r\n\r\n") + error;
}

QString saveCancelledText(int saved)
{
    return QStringLiteral("Enregistrement interrompu : ") + QString::number(saved)
        + QStringLiteral(" suivi(s) enregistré(s).");
}

} // namespace bytype

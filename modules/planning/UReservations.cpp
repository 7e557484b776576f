/*
 * Builds the statements that offer resources and find clashes, and writes a reservation under a
 * lock on its resource. The choosers, the conflict test and the count all take their period test
 * from overlapLines, so what the user is shown and what is checked at writing follow one rule.
 * reserve calls holdResource, which locks the resource's row and then counts again, before it
 * draws a number and inserts. The lock belongs to the caller's transaction and lasts until that is
 * committed or rolled back, so the transaction should be ended soon after.
 */
#include "modules/planning/UReservations.h"

#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"

namespace reservations {

// The list is built at the first call and kept, so the reference stays valid afterwards.
const QStringList& writtenColumns()
{
    static const QStringList columns{QStringLiteral("NUM_PLAN_RES"),
                                     QStringLiteral("NUM_PLAN_INDIV_RES"),
                                     QStringLiteral("NUM_GEN_RES"),
                                     QStringLiteral("OBS_PLAN_RES"),
                                     QStringLiteral("DATE_DEB_PLAN_RES"),
                                     QStringLiteral("DATE_FIN_PLAN_RES"),
                                     QStringLiteral("NUM_CONS_RES"),
                                     QStringLiteral("NUM_INDIV_RES"),
                                     QStringLiteral("SEQ_INDIV_RES"),
                                     QStringLiteral("NUM_CONS_MODIF_RES"),
                                     QStringLiteral("DATE_CRE_RES"),
                                     QStringLiteral("DATE_MOD_RES"),
                                     QStringLiteral("NUM_TYPE_RES"),
                                     QStringLiteral("NUM_STATUT_RESERVATION_RES"),
                                     QStringLiteral("SHOW_INFO_RESERVATION_RES")};
    return columns;
}

void setReservationStatements(db::UpdateSQL& update)
{
    // Writes go to the table, while the refresh reads the view by the same key.
    update.setTableStatements(QStringLiteral("GEN_PLAN_RESSOURCE"), {QStringLiteral("NUM_PLAN_RES")}, writtenColumns());
    update.setRefreshSQL(QStringLiteral("select * from V_GEN_PLAN_RESSOURCE where NUM_PLAN_RES = :NUM_PLAN_RES"));
}

namespace {

// Firebird's lock conflict and update conflict: another transaction holds the row.
bool heldByAnother(const db::DatabaseError& error)
{
    return error.firebirdCode() == 335544345 || error.firebirdCode() == 335544336 || error.firebirdCode() == 335544878;
}

// Zero stands for "none" in a Booking and is written as a typed null rather than as the number 0.
QVariant orNull(int value)
{
    return value ? QVariant(value) : QVariant(QMetaType::fromType<int>());
}

// The link must be the subquery's first condition, since the lines of overlapLines start with
// "and"; it ties the count to the resource of the outer row. With an empty order the statement
// ends on its where clause, so the caller can still add conditions.
QStringList chooser(const QString& from, const QString& link, const QString& order)
{
    QStringList lines{QStringLiteral("select"),
                      QStringLiteral("NUM_RES,"),
                      QStringLiteral("LIB_TYPE_RES,"),
                      QStringLiteral("LIBELLE_RES,"),
                      QStringLiteral("case"),
                      QStringLiteral("when"),
                      QStringLiteral("(select Count(*)"),
                      QStringLiteral("from GEN_PLAN_RESSOURCE"),
                      link};
    lines << overlapLines();
    lines << QStringLiteral(") >0 then 'Réservation en cours'") << QStringLiteral("else")
          << QStringLiteral("'Disponible'") << QStringLiteral("end DISPO_RES") << from
          << QStringLiteral("where DATE_FIN_RES IS NULL ");
    if (!order.isEmpty())
        lines << order;
    return lines;
}

} // namespace

ReservationTaken::ReservationTaken() : std::runtime_error(TakenMessage.toStdString()) {}

// Bounds count as overlapping: a reservation ending at 10:00 clashes with a period starting at
// 10:00. The text starts with "and", so it needs a condition before it, and the outer brackets
// keep the "or" tests from escaping that condition.
QStringList overlapLines()
{
    return {QStringLiteral("and ((DATE_DEB_PLAN_RES BETWEEN :pDATE_DEB and :pDATE_FIN )"),
            QStringLiteral("or (DATE_FIN_PLAN_RES BETWEEN :pDATE_DEB and :pDATE_FIN)"),
            QStringLiteral("or (DATE_DEB_PLAN_RES = :pDATE_DEB)"),
            QStringLiteral("or (DATE_FIN_PLAN_RES = :pDATE_FIN)"),
            QStringLiteral("or (DATE_DEB_PLAN_RES <= :pDATE_DEB AND DATE_FIN_PLAN_RES >= :pDATE_FIN) )")};
}

QStringList resourceChooserSql(int site, int type)
{
    // No order is passed here, because the site and type filters have to come before the "order
    // by" added last.
    QStringList lines = chooser(QStringLiteral("from V_GEN_RESSOURCE  RES"),
                                QStringLiteral("where NUM_GEN_RES=RES.num_res"), QString());
    // Numbers only enter the statement.
    if (site != -1)
        lines << QStringLiteral("and RES.NUM_ANTENNE_RES=") + QString::number(site);
    if (type != -1)
        lines << QStringLiteral("and RES.TYPE_RES=") + QString::number(type);
    lines << QStringLiteral("order by LIB_TYPE_RES,LIBELLE_RES");
    return lines;
}

QStringList vehicleChooserSql()
{
    return chooser(QStringLiteral("from V_GEN_VEHICULE  VEH"), QStringLiteral("where NUM_GEN_RES=VEH.num_res"),
                   QStringLiteral("order by LIBELLE_RES"));
}

QStringList conflictSql()
{
    QStringList lines{QStringLiteral("select *"), QStringLiteral("from V_GEN_PLAN_RESSOURCE"),
                      QStringLiteral("where NUM_GEN_RES=:PNUM_RES")};
    lines << overlapLines() << QStringLiteral("and NUM_CONS_RES != :pNUM_CONS");
    return lines;
}

// Counted in the caller's transaction, so reservations it has written but not yet committed are
// included.
int overlapping(db::Transaction& transaction, int resource, const QDateTime& start, const QDateTime& end)
{
    transaction.ensureStarted();
    db::Query count(transaction.database(), &transaction);
    QStringList lines{QStringLiteral("select count(*) as NB from GEN_PLAN_RESSOURCE"),
                      QStringLiteral("where NUM_GEN_RES=:PNUM_RES")};
    lines << overlapLines();
    count.setSql(lines);
    count.setParam(QStringLiteral("PNUM_RES"), resource);
    count.setParam(QStringLiteral("pDATE_DEB"), start);
    count.setParam(QStringLiteral("pDATE_FIN"), end);
    count.open();
    const int result = count.fieldByName(QStringLiteral("NB"))->asInteger();
    count.close();
    return result;
}

// Two users are served in turn only when both writers take this lock before they insert.
void holdResource(db::Transaction& transaction, int resource, const QDateTime& start, const QDateTime& end,
                  int knownOverlaps)
{
    transaction.ensureStarted();
    db::Query lock(transaction.database(), &transaction);
    // The row of GEN_RESSOURCE is locked, not the reservations, because a reservation another user
    // is about to insert has no row to lock yet. Closing the query does not release the lock.
    lock.setSql(QStringLiteral("select NUM_RES from GEN_RESSOURCE where NUM_RES = :PNUM_RES with lock"));
    lock.setParam(QStringLiteral("PNUM_RES"), resource);
    try {
        lock.open();
        lock.close();
    } catch (const db::DatabaseError& error) {
        // A row held by someone else is reported like a lost reservation; other database errors go
        // up unchanged.
        if (heldByAnother(error))
            throw ReservationTaken();
        throw;
    }
    // The count must come after the lock, or another writer could insert between the two. If the
    // user accepted 1 overlap, finding 2 raises the exception, while 1 or 0 lets the writing go
    // on.
    if (overlapping(transaction, resource, start, end) > knownOverlaps)
        throw ReservationTaken();
}

int reserve(db::Transaction& transaction, const Booking& booking, int knownOverlaps)
{
    holdResource(transaction, booking.resource, booking.start, booking.end, knownOverlaps);
    db::Query next(transaction.database(), &transaction);
    // The number is drawn before the insert so that it can be returned. A generator does not
    // follow a rollback, so an abandoned reservation leaves a gap in the numbers.
    next.setSql(QStringLiteral("select next value for INC_NUM_PLAN_RES as N from RDB$DATABASE"));
    next.open();
    const int number = next.fieldByName(QStringLiteral("N"))->asInteger();
    next.close();
    db::Query insert(transaction.database(), &transaction);
    insert.setSql(QStringLiteral(
        "insert into GEN_PLAN_RESSOURCE (NUM_PLAN_RES, NUM_GEN_RES, DATE_DEB_PLAN_RES, DATE_FIN_PLAN_RES, "
        "NUM_CONS_RES, NUM_INDIV_RES, SEQ_INDIV_RES, NUM_PLAN_INDIV_RES, NUM_TYPE_RES, OBS_PLAN_RES, "
        "NUM_CONS_MODIF_RES, DATE_CRE_RES) values (:NUM, :RES, :DEB, :FIN, :CONS, :INDIV, :SEQ, :PLAN, :USAGE, :OBS, "
        ":MODIF, current_timestamp)"));
    insert.setParam(QStringLiteral("NUM"), number);
    insert.setParam(QStringLiteral("RES"), booking.resource);
    insert.setParam(QStringLiteral("DEB"), booking.start);
    insert.setParam(QStringLiteral("FIN"), booking.end);
    insert.setParam(QStringLiteral("CONS"), orNull(booking.adviser));
    insert.setParam(QStringLiteral("INDIV"), orNull(booking.contact));
    // The sequence only has a meaning with a contact: 0 for its live record, null when there is no
    // contact.
    insert.setParam(QStringLiteral("SEQ"), booking.contact ? QVariant(0) : QVariant(QMetaType::fromType<int>()));
    insert.setParam(QStringLiteral("PLAN"), orNull(booking.element));
    insert.setParam(QStringLiteral("USAGE"), booking.use);
    // An empty observation is stored as null, not as an empty text.
    insert.setParam(QStringLiteral("OBS"),
                    booking.observation.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                                  : QVariant(booking.observation));
    // At creation the adviser is also recorded as the one who last changed the reservation.
    insert.setParam(QStringLiteral("MODIF"), orNull(booking.adviser));
    insert.execSQL();
    return number;
}

} // namespace reservations

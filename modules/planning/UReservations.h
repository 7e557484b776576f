#pragma once
// Reservations of resources as the element editor and the planning's
// resource page make them: the statements of the resource and vehicle
// choosers and of the conflict test (one overlap rule, bounds inclusive), and
// the writing of a reservation that cannot double-book a resource behind
// another user's back.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace db {
class Transaction;
class UpdateSQL;
} // namespace db

namespace reservations {

// An existing reservation overlaps :pDATE_DEB to :pDATE_FIN when it starts or
// ends within it, starts at its start, ends at its end or spans it.
QStringList overlapLines();

// The resources offered for reservation (none withdrawn), each with DISPO_RES
// "Réservation en cours" or "Disponible" over :pDATE_DEB to :pDATE_FIN; a site
// or a type of -1 does not filter.
QStringList resourceChooserSql(int site, int type);
// The same for the vehicles, without filters.
QStringList vehicleChooserSql();
// Every reservation of :PNUM_RES overlapping the period, whoever made it
// (:pNUM_CONS 0).
QStringList conflictSql();

// The columns of GEN_PLAN_RESSOURCE a window writes for a reservation, its
// number first.
const QStringList& writtenColumns();
// The insert, update and delete of a reservation by its number, writing those
// columns; the names and rules the view joins are read back after each write.
void setReservationStatements(db::UpdateSQL& update);

// The reservations of a resource overlapping a period, read in transaction.
int overlapping(db::Transaction& transaction, int resource, const QDateTime& start, const QDateTime& end);

struct Booking {
    int resource = 0;
    QDateTime start;
    QDateTime end;
    int adviser = 0; // 0: none
    int contact = 0; // 0: none; its live record
    int element = 0; // the planning element, 0: none
    int use = 928001;
    QString observation;
};

// Another user reserved the resource over the period between the conflict
// test and the writing.
class ReservationTaken : public std::runtime_error {
public:
    ReservationTaken();
};

inline const QString TakenMessage = QStringLiteral(
    "Cette ressource vient d'être réservée par un autre utilisateur pour cette période : la réservation n'a pas été "
    "enregistrée.");

// Writes the reservation in transaction (started, left to the caller to
// commit or roll back) once it holds the resource's row, so that two users
// reserving at once are served one after the other: when the overlapping
// reservations are no longer the knownOverlaps the user was told of, nothing
// is written and ReservationTaken is raised. Returns the new number.
int reserve(db::Transaction& transaction, const Booking& booking, int knownOverlaps);

// The first half of reserve, for writers of their own statement (a paste):
// holds the resource's row in transaction and raises ReservationTaken when
// the overlapping reservations are no longer the knownOverlaps.
void holdResource(db::Transaction& transaction, int resource, const QDateTime& start, const QDateTime& end,
                  int knownOverlaps);

} // namespace reservations

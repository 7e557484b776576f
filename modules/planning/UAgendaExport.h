#pragma once
// The agenda export's texts and its file: what each element's event says,
// the elements of the user's period, and the calendar file written on a
// connection of its own, into a temporary file moved in place only once
// complete.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace db {
class DataSet;
class Database;
} // namespace db

namespace job {
class Progress;
}

namespace planning {

// The element's fields the event is built from.
struct AgendaElement {
    QString observations, absence, personName, personFirstName, postalCode, commune, followUp, followUpAction,
        programmeTask, place, vehicle, action, label;
};
AgendaElement agendaElement(db::DataSet& data);

// The description, part by part, accents removed; "Sunbird" indents the
// postal line by eleven more blanks than "Outlook". Lines end with real line
// breaks, which the calendar file writes as its escaped line break.
QString agendaDescription(const AgendaElement& element, bool sunbird);
QString agendaSummary(const AgendaElement& element);

QStringList agendaExportSql();

struct AgendaExport {
    QString path;
    int adviser = -1;
    QDateTime from;
    QDateTime to;
    bool leaveWorksOut = true;
    bool sunbird = true;
    // Names the database in the events' identifiers, so that importing again
    // updates them.
    QString databaseIdentity;
};

// Reads the elements through the given attachment and writes the file;
// raises with a French message when the file cannot be written, and leaves
// no partial file on a failure or a cancel. Returns the number of events.
int writeAgendaFile(db::Database& database, const AgendaExport& request, job::Progress& progress);

} // namespace planning

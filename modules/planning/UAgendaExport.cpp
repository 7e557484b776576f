/*
 * Exports one adviser's planning elements over a period as a calendar file. writeAgendaFile reads
 * the rows in a transaction of its own, and each row passes through agendaElement into plain
 * texts, from which agendaSummary and agendaDescription make the event. The events gather in
 * memory, and the target is opened only after the reading has ended, so a cancel or a database
 * error up to then leaves an existing file untouched.
 */
#include "modules/planning/UAgendaExport.h"

#include "core/framework/UStringClean.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/job/progress.h"
#include "platform/text/icalendar_writer.h"

#include <QCryptographicHash>
#include <QSaveFile>

#include <stdexcept>

namespace planning {

namespace {

// Action number left out of the export when leaveWorksOut is set; otherwise 0 is bound in its
// place.
constexpr int WorksAction = 920006;

// A missing field and a null both give an empty text, which agendaDescription takes as "leave this
// part out".
QString textOf(db::DataSet& data, const char* name)
{
    db::Field* field = data.findField(QLatin1String(name));
    return field && !field->isNull() ? field->asString() : QString();
}

} // namespace

AgendaElement agendaElement(db::DataSet& data)
{
    // The values are matched to AgendaElement's members by position. All are strings, so a changed
    // order would still compile and put texts under the wrong heading.
    return {textOf(data, "OBS_PLAN"),
            textOf(data, "LIB_TYP_ABSENT_PLAN"),
            textOf(data, "NOM_INDIV_PLAN"),
            textOf(data, "PNOM_INDIV_PLAN"),
            textOf(data, "CODE_POSTAL_INDIV_PLAN"),
            textOf(data, "LIB_COMMUNE_INDIV_PLAN"),
            textOf(data, "LIB_SUIV_TPS_PLAN"),
            textOf(data, "LIB_ACT_TPS_PLAN"),
            textOf(data, "LIB_TAC_TPS_PLAN"),
            textOf(data, "RDV_EXT_LIEU_PLAN"),
            textOf(data, "FULL_NOM_VEH_PLAN"),
            textOf(data, "LIB_ACTION_PLAN"),
            textOf(data, "LIBELLE_PLAN")};
}

QString agendaDescription(const AgendaElement& e, bool sunbird)
{
    const QString S = QStringLiteral("\n");
    // The postal line starts with 20 blanks, or 31 for Sunbird, to sit under the name on the line
    // above.
    const QString I = sunbird ? QString(11, QLatin1Char(' ')) : QString();
    QString text;
    if (!e.observations.isEmpty())
        text += QStringLiteral("Observations : ") + e.observations + S;
    if (!e.absence.isEmpty())
        text += QStringLiteral("Absence : ") + e.absence + S;
    // The address and the follow-up belong to the person: without a name neither is written, even
    // if filled in.
    if (!e.personName.isEmpty()) {
        text += QStringLiteral("Individu concerne : ") + e.personName + QLatin1Char(' ') + e.personFirstName + S;
        text += QString(20, QLatin1Char(' ')) + I + e.postalCode + QLatin1Char(' ') + e.commune + S;
        if (!e.followUp.isEmpty())
            text += QStringLiteral("Suivi de l'individu concerne : ") + e.followUp + S;
    }
    if (!e.followUpAction.isEmpty())
        text += QStringLiteral("Action/Tache au sein du suivi : ") + e.followUpAction + S;
    if (!e.programmeTask.isEmpty())
        text += QStringLiteral("Action/Tache au sein d'un programme : ") + e.programmeTask + S;
    if (!e.place.isEmpty()) {
        text += QStringLiteral("Déplacement :") + S + QStringLiteral("Lieu :") + e.place + S;
        // A vehicle name of "()" is a pair of brackets with nothing inside, so no vehicle line is
        // written for it.
        if (e.vehicle != QLatin1String("()"))
            text += QStringLiteral("Vehicule utilise : ") + e.vehicle + S;
    }
    // Accents go at the very end, so the fixed headings such as "Déplacement" lose theirs as well
    // as the data.
    return strRemoveAccents(text);
}

QString agendaSummary(const AgendaElement& e)
{
    return strRemoveAccents(e.action + QStringLiteral(" : ") + e.label);
}

QStringList agendaExportSql()
{
    // An element must lie wholly within the period: one that starts before pDEBUT or ends after
    // pFIN is not exported. NUM_PLAN settles the order of elements starting at the same time.
    return {QStringLiteral("select *"),
            QStringLiteral("from V_GEN_PLANNING"),
            QStringLiteral("where NUM_CONS_PLAN=:pNUM_CONS"),
            QStringLiteral("and DATE_TIME_DEB_PLAN >= :pDEBUT"),
            QStringLiteral("and DATE_TIME_FIN_PLAN <= :pFIN"),
            QStringLiteral("and NUM_ACTION_PLAN <> :pNUM_ACTION"),
            QStringLiteral("order by DATE_TIME_DEB_PLAN, NUM_PLAN")};
}

int writeAgendaFile(db::Database& database, const AgendaExport& request, job::Progress& progress)
{
    // The first 12 hexadecimal digits of the hash end each event identifier. The same identity
    // text gives the same digits on every run, which is what lets a later import recognise its
    // events.
    const QString identity = QString::fromLatin1(
        QCryptographicHash::hash(request.databaseIdentity.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
    text::ICalendarWriter calendar;
    {
        db::Transaction transaction(&database);
        // Read only, and seeing the last committed version of each row, so that another user's
        // unfinished change neither blocks the export nor enters it.
        transaction.setParams(
            {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
        transaction.start();
        db::Query elements(&database, &transaction);
        elements.setSql(agendaExportSql());
        elements.setParam(QStringLiteral("pNUM_CONS"), request.adviser);
        elements.setParam(QStringLiteral("pDEBUT"), request.from);
        elements.setParam(QStringLiteral("pFIN"), request.to);
        elements.setParam(QStringLiteral("pNUM_ACTION"), request.leaveWorksOut ? WorksAction : 0);
        elements.open();
        // All rows are fetched before counting, so that the total given to the progress display
        // covers the whole result.
        elements.fetchAll();
        const int total = elements.recordCount();
        int done = 0;
        for (elements.first(); !elements.eof(); elements.next()) {
            progress.checkCancelled();
            const AgendaElement element = agendaElement(elements);
            calendar.addEvent({elements.fieldByName(QStringLiteral("DATE_TIME_DEB_PLAN"))->asDateTime(),
                               elements.fieldByName(QStringLiteral("DATE_TIME_FIN_PLAN"))->asDateTime(),
                               agendaSummary(element), agendaDescription(element, request.sunbird),
                               QStringLiteral("tamro-plan-%1-%2@tamro")
                                   .arg(elements.fieldByName(QStringLiteral("NUM_PLAN"))->asString(), identity)});
            progress.setProgress(++done, total);
        }
        // Nothing was changed, so a rollback is enough to end the reading.
        transaction.rollback();
    }
    // Last point at which a cancel is noticed; from here the file is written through to the end.
    progress.checkCancelled();
    // Written beside the target and moved in place once whole.
    QSaveFile file(request.path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("Impossible d'écrire le fichier %1 : %2")
                                     .arg(request.path, file.errorString())
                                     .toStdString());
    const QByteArray data = calendar.toByteArray();
    // A short write counts as a failure, like a failed commit. Leaving by the exception before a
    // successful commit makes QSaveFile discard its temporary file.
    if (file.write(data) != data.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("L'écriture du fichier %1 n'a pas abouti : %2")
                                     .arg(request.path, file.errorString())
                                     .toStdString());
    return int(calendar.events().size());
}

} // namespace planning

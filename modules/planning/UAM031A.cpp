/*
 * Lists expense notes in a grid, with one tab for the user's own and another for those to
 * validate. FormShow decides at each showing whether the second tab is visible and what it is
 * called. The tabs and the toggle both lead to refreshNotes, which rebuilds the statement. New
 * notes come from a drop-down menu: its month entries compute a period with monthNote and pass it
 * to createNote, which opens the record window and fills it in.
 */
#include "modules/planning/UAM031A.h"

#include "core/framework/Session.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UMainDetData.h"
#include "core/framework/UReportFunctions.h"
#include "modules/planning/UPlanningLists.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// Pairs of field name and heading. The two amounts are named again in the afterOpen handler, which
// gives them their format.
const std::pair<const char*, const char*> Columns[] = {
    {"NUM_NFR", "N°"},
    {"FULL_NOM_CONS_NFR", "Agent"},
    {"LIBELLE_NFR", "Libellé"},
    {"DATE_DEBUT_NFR", "Période début"},
    {"DATE_FIN_NFR", "Période fin"},
    {"MONTANT_DEMANDE_NFR", "Montant demandé"},
    {"REGLE_MONTANT_NFR", "Montant réglé"},
    {"APPROB_DATE_NFR", "Approuvé le"},
    {"APPROB_FULL_NOM_CONS_NFR", "Approuvé par"},
    {"REGLE_DATE_NFR", "Réglé le"},
    {"REGLE_FULL_NOM_CONS_NFR", "Réglé par"},
    {"DATE_CREATION_NFR", "Créé le"},
    {"FULL_NOM_CONS_CREATION_NFR", "Créé par"},
};

} // namespace

TFAM031A::TFAM031A(QWidget* parent) : TFMainLstData(parent)
{
    QData->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_PLANNING_FRAIS_NOTES"),
                              QStringLiteral("order by DATE_DEBUT_NFR DESC")});
    QData->setKeyFields(QStringLiteral("NUM_NFR"));
    planning::showListColumns(*this, Columns);
    // The format is set after each opening, so it also holds for the rows refreshNotes reads from
    // the other view. findField gives null for a missing field, which is then passed over.
    TFormKit::addHandler(QData->events.afterOpen, [](db::DataSet& rows) {
        for (const char* name : {"MONTANT_DEMANDE_NFR", "REGLE_MONTANT_NFR"})
            if (db::Field* field = rows.findField(QLatin1String(name)))
                field->setDisplayFormat(QStringLiteral("# ##0.00 €"));
    });

    // The doubled "&&" shows as a single "&"; Qt would take a lone one as a shortcut mark.
    tabNotes = planning::addListTabs(*this, QStringLiteral("tabNotes"),
                                     {QStringLiteral("Mes notes de frais"), QStringLiteral("Validation && Paiement")},
                                     [this] { refreshNotes(); });
    btVoirEnCours = planning::addListToggle(*this, QStringLiteral("btVoirEnCours"),
                                            QStringLiteral("Voir uniquement les") + QStringLiteral(" \"En cours\""),
                                            [this] { refreshNotes(); });

    // "Créer" drops down its three kinds of new note.
    popCreer = own(new QMenu(this));
    popCreer->setObjectName(QStringLiteral("popCreer"));
    acMoisEnCours = popCreer->addAction(QStringLiteral("Créer une note de frais sur le mois en cours"));
    acMoisPrecedent = popCreer->addAction(QStringLiteral("Créer une note de frais sur le mois précédent"));
    acNouvelle = popCreer->addAction(QStringLiteral("Créer une nouvelle note de frais"));
    // The month is worked out at the click, so a window left open into a new month still proposes
    // the right one. createNote uses the pointer only during the call, so a local is enough.
    connect(acMoisEnCours, &QAction::triggered, this, [this] {
        const MonthNote month = monthNote(QDate::currentDate(), false);
        createNote(&month);
    });
    connect(acMoisPrecedent, &QAction::triggered, this, [this] {
        const MonthNote month = monthNote(QDate::currentDate(), true);
        createNote(&month);
    });
    // With null no period is filled in, and the note opens without dates or label from here.
    connect(acNouvelle, &QAction::triggered, this, [this] { createNote(nullptr); });
    btAdd->setMenu(popCreer);
    // With InstantPopup a press opens the menu at once, so the user creates notes through the
    // three actions above.
    btAdd->setPopupMode(QToolButton::InstantPopup);
}

void TFAM031A::ApplyModules()
{
    // The base runs first, so that both items end up hidden whatever it made visible.
    TFMainLstData::ApplyModules();
    cbActiviteAction->setVisible(false);
    AdvToolBarSeparator1->setVisible(false);
}

void TFAM031A::FormShow()
{
    TFMainLstData::FormShow();
    ReportPath = Session::current().resourcesFolder + QStringLiteral("Etats/NotesDeFrais/");
    ParamName = QStringLiteral("V_NUM_NOTE_FRAIS");
    ParamFieldName = QStringLiteral("NUM_NFR");
    TFormServices* s = TFormKit::services();
    // Without services or without this right, the count below decides instead. Both branches set
    // text and visibility, so a change of rights shows at the next opening.
    if (s && s->AllowAccess(QStringLiteral("FIC_FRAIS_VALID"), 2)) {
        tabNotes->setTabText(1, QStringLiteral("Validation && Paiement"));
        tabNotes->setTabVisible(1, true);
    } else {
        // Those who answer for advisers validate their notes.
        trData->ensureStarted();
        // A temporary query in the list's own transaction, which is why that is started
        // beforehand. count(*) returns one row even when nothing matches, so the field can be read
        // straight away: 0 hides the tab, 3 shows it as "Validation".
        db::Query count(QData->database(), trData);
        count.setSql(QStringList{QStringLiteral("select count(*) as NB_SUB_RESP"),
                                 QStringLiteral("from V_GEN_PLANNING_FRAIS_NOTES_RESP")});
        count.open();
        const bool answers = count.fieldByName(QStringLiteral("NB_SUB_RESP"))->asInteger() > 0;
        count.close();
        tabNotes->setTabText(1, QStringLiteral("Validation"));
        tabNotes->setTabVisible(1, answers);
    }
}

// "In progress" means that REGLE_MONTANT_NFR is null, so a note approved but without a settled
// amount still counts. With the button up the condition is empty and both kinds are listed.
void TFAM031A::refreshNotes()
{
    // Pressed, the button shows only the notes in progress, as it says.
    planning::reloadList(*this,
                         {QStringLiteral("select * from "),
                          tabNotes->currentIndex() == 0 ? QStringLiteral("V_GEN_PLANNING_FRAIS_NOTES")
                                                        : QStringLiteral("V_GEN_PLANNING_FRAIS_NOTES_ALL"),
                          QStringLiteral("Order by DATE_DEBUT_NFR DESC,DATE_CREATION_NFR DESC")},
                         btVoirEnCours->isChecked() ? QStringLiteral("REGLE_MONTANT_NFR is null") : QString(),
                         edSearch->text());
}

// Gives the first and last day of the month and a label. For 31 March 2024 with previous set, the
// start goes from 1 March to 1 February, and the end is 1 March less a day, 29 February. Counting
// from the first avoids the shortening of day numbers that addMonths applies. In January the
// previous month falls in the year before, and the label takes its year from start.
TFAM031A::MonthNote TFAM031A::monthNote(const QDate& today, bool previous)
{
    QDate start(today.year(), today.month(), 1);
    if (previous)
        start = start.addMonths(-1);
    const QDate end = start.addMonths(1).addDays(-1);
    return {start, end,
            QStringLiteral("Note de frais du mois de ") + TReportFunctions::NameOfTheMonth(start.month()) + u' '
                + QString::number(start.year())};
}

TFMainMDI* TFAM031A::createNote(const MonthNote* month)
{
    TFMainMDI* window = OpenRecord(QStringLiteral("TFAM031B"), TRecordKey::newRecord(QStringLiteral("NUM_NFR")),
                                   QStringLiteral("AM031B"), QStringLiteral("AM031-B:Nouvelle note de frais"), kImage);
    // The cast gives null for a null window or one of another class. The window is then returned
    // as it is, without values filled in.
    auto* note = qobject_cast<TFMainDetData*>(window);
    if (!note || !month)
        return window;
    db::Query* record = note->QDetail;
    // A record merely being viewed has to enter edit mode before its fields can be set; in another
    // state it is left as it is. The values are not posted here, so they still have to be saved in
    // the record window.
    if (record->state() == db::DataSetState::Browse)
        record->edit();
    record->fieldByName(QStringLiteral("DATE_DEBUT_NFR"))->setValue(month->start);
    record->fieldByName(QStringLiteral("DATE_FIN_NFR"))->setValue(month->end);
    record->fieldByName(QStringLiteral("LIBELLE_NFR"))->setValue(month->label);
    return window;
}

void TFAM031A::btDetailClick()
{
    planning::openCurrentRow(*this, QStringLiteral("TFAM031B"), QStringLiteral("NUM_NFR"), QStringLiteral("AM031B"),
                             QStringLiteral("AM031-B:Note de frais N°"), kNoteImage);
}

void TFAM031A::btDelClick()
{
    // The list reads views, but the deletion goes to the table that holds the notes, by NUM_NFR.
    planning::deleteCurrentRow(*this, DeleteQuestion, QStringLiteral("GEN_PLANNING_FRAIS_NOTES"),
                               QStringLiteral("NUM_NFR"));
}

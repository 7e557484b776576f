/*
 * Opens window classes one at a time and records for each attempt the problems and notes it met.
 * run() looks up the base of the class in the class list and passes the class to the matching
 * opening method, which works under an OpeningWatch bound to the lists of its Opening. Back in
 * run(), the windows still open are closed under a second watch that adds to the last Opening.
 * Open windows are shared state held by the TFormFactory singleton, hence this closing between
 * classes. An empty problem list means success, for Outcome::opened() as for the report.
 */
#include "tools/smoke/SmokeRunner.h"

#include "tools/smoke/OpeningWatch.h"

#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UMainWindowInterface.h"
#include "core/framework/UMainLstData.h"

#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>

#include <memory>

namespace {

bool isOfClass(const TFMainMDI* form, const QString& className)
{
    // A null form matches nothing, so callers need no check of their own. Case is ignored, as in
    // baseOf.
    return form && form->formClassName().compare(className, Qt::CaseInsensitive) == 0;
}

// Runs what the opening left queued: deferred start-ups, layouts, deletions.
void settle()
{
    // Handling one batch can queue another, such as a start-up that asks for a deletion, so short
    // chains get three rounds to finish.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        // Qt holds deferred deletions back until control returns to an event loop, unless they are
        // asked for by type. Without this line a window released with deleteLater could outlive
        // the call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The window name the menu gives a list: its class name without the T.
QString windowName(const QString& className)
{
    // Drops the first character without looking at it: "TFSmokeList" gives "FSmokeList".
    return className.mid(1);
}

TFMainMDI* openAsFromTheMenu(const QString& className)
{
    return TFormFactory::instance().CreateLstData(className, windowName(className), windowName(className), 0, true,
                                                  true, false);
}

void closeEveryWindow()
{
    TFormFactory::instance().CloseAllMDIForm();
    // Deletions put off by the closing happen here, under the caller's watch, and not during the
    // next class.
    settle();
}

} // namespace

bool SmokeRunner::Outcome::opened() const
{
    // A class for which nothing was tried must not pass as opened.
    if (openings.isEmpty())
        return false;
    // Notes are left out of the verdict: one failed opening fails the class, any number of notes
    // does not.
    for (const Opening& opening : openings)
        if (!opening.problems.isEmpty())
            return false;
    return true;
}

SmokeRunner::SmokeRunner(TModuleForms forms, QList<TFormClassList::Entry> classList)
    : mForms(std::move(forms)),
      mClassList(std::move(classList))
{}

// The first entry that matches wins, whatever its case. No match gives nullopt, which run() turns
// into a failure.
std::optional<TFormClassList::Base> SmokeRunner::baseOf(const QString& className) const
{
    for (const TFormClassList::Entry& entry : mClassList)
        if (className.compare(QLatin1String(entry.className), Qt::CaseInsensitive) == 0)
            return entry.base;
    return std::nullopt;
}

QList<SmokeRunner::Outcome> SmokeRunner::runAll()
{
    QList<Outcome> outcomes;
    // Classes the registry does not hold are passed over without an outcome, so the result can be
    // shorter than the list of names.
    for (const QString& className : mForms.classNames())
        if (TClassRegistry::instance().IsRegistered(className))
            outcomes << run(className);
    return outcomes;
}

SmokeRunner::Outcome SmokeRunner::run(const QString& className)
{
    Outcome outcome{className, {}};
    const std::optional<TFormClassList::Base> base = baseOf(className);
    // Without a base there is no way to choose how to open the class. It is reported as a failed
    // opening, not skipped, and the closing step is left out because nothing was opened.
    if (!base) {
        outcome.openings << Opening{className, {QStringLiteral("absente de la liste des classes")}, {}, {}};
        return outcome;
    }
    // Each case adds at least one opening, and openings.last() below relies on that. A new case
    // has to keep to it.
    switch (*base) {
    case TFormClassList::Base::ListWindow:
    case TFormClassList::Base::MdiWindow: outcome.openings << openFromMenu(className); break;
    case TFormClassList::Base::RecordWindow: outcome.openings << openRecords(className); break;
    case TFormClassList::Base::Dialog: outcome.openings << openModal(className); break;
    case TFormClassList::Base::ScriptObject: outcome.openings << makeObject(className); break;
    }
    {
        // What closing the windows shows or raises counts against the class too.
        Opening& last = outcome.openings.last();
        // The reference stays valid because nothing is added to openings while the watch lives.
        // For a record window the last opening is the new record, so that is where trouble at
        // closing is told.
        OpeningWatch watch(last.problems, last.notes);
        watch.guard(closeEveryWindow);
    }
    return outcome;
}

SmokeRunner::Opening SmokeRunner::openFromMenu(const QString& className)
{
    Opening opening{className, {}, {}, {}};
    {
        // The inner block ends the watch before the opening is returned, while the lists it was
        // given are still in place.
        OpeningWatch watch(opening.problems, opening.notes);
        watch.guard([&] {
            // The QPointer becomes null if the window is deleted while settling, so the test below
            // covers a window that was never made, one already gone and one left hidden.
            QPointer<TFMainMDI> form = openAsFromTheMenu(className);
            settle();
            if (!form || !form->isVisible()) {
                opening.problems << QStringLiteral("fenêtre introuvable une fois ouverte");
                return;
            }
            // The picture comes after settle(), once queued layouts have run. Closing stays inside
            // the guard so that an exception raised there is recorded as well.
            takePicture(form, className, opening);
            form->closeWindow();
            settle();
        });
    }
    return opening;
}

SmokeRunner::Opening SmokeRunner::openModal(const QString& className)
{
    Opening opening{className, {}, {}, {}};
    {
        OpeningWatch watch(opening.problems, opening.notes);
        // The expectation must be in place before CreateModal, which holds control while the
        // dialog is up. The picture is therefore taken from this callback and not after the call.
        watch.expectDialog(className, [&](QDialog& dialog) { takePicture(&dialog, className, opening); });
        watch.guard([&] { TFormFactory::instance().CreateModal(className); });
        // Added when nothing else went wrong: a dialog that raised while being built already has
        // its problem, and a second one would hide the cause.
        if (!watch.expectedDialogShown() && opening.problems.isEmpty())
            opening.problems << QStringLiteral("dialogue jamais montré");
    }
    return opening;
}

SmokeRunner::Opening SmokeRunner::makeObject(const QString& className)
{
    Opening opening{className, {}, {}, {}};
    {
        OpeningWatch watch(opening.problems, opening.notes);
        // There is no window to look for here: the object is built without a parent and destroyed
        // at once by the unique_ptr, both under the watch.
        watch.guard([&] { std::unique_ptr<QObject> made(TClassRegistry::instance().Create(className, nullptr)); });
    }
    return opening;
}

QList<SmokeRunner::Opening> SmokeRunner::openRecords(const QString& className)
{
    const TModuleForms::Form* form = mForms.find(className);
    // A class unknown to the forms and a class registered without a list end up alike, with an
    // empty name and the problem below.
    const QString listClassName = form ? form->listClassName : QString();
    Opening listOpening{className, {}, {}, {}};
    if (listClassName.isEmpty()) {
        listOpening.problems << QStringLiteral("fiche sans liste d'origine donnée par son module");
        return {listOpening};
    }
    // The follow-up window's list is not built yet: the follow-up opens as
    // the main window's opener opens it from the other lists.
    if (className == QLatin1String("TFAM024F") && !TClassRegistry::instance().IsRegistered(listClassName))
        return openFollowUps(className);
    QPointer<TFMainLstData> list;
    {
        OpeningWatch watch(listOpening.problems, listOpening.notes);
        // If opening the list raises, list keeps its null value and the exception is among the
        // problems.
        watch.guard([&] { list = openList(listClassName, listOpening); });
    }
    // The record is not tried when its list failed: the list's problems are returned under the
    // record's class name. When the list is fine, listOpening is dropped and the two record
    // openings take its place.
    if (!list || !listOpening.problems.isEmpty())
        return {listOpening};
    QList<Opening> openings{openFromList(list, className, false)};
    // The first opening runs the list's own code and may take the list down with it. The second is
    // then left out, since openFromList uses the pointer without a check.
    if (list)
        openings << openFromList(list, className, true);
    return openings;
}

TFMainLstData* SmokeRunner::openList(const QString& listClassName, Opening& opening)
{
    // Checked first so that the report names the missing list instead of calling it a window of
    // the wrong kind.
    if (!TClassRegistry::instance().IsRegistered(listClassName)) {
        opening.problems << QStringLiteral("sa liste %1 n'est pas enregistrée").arg(listClassName);
        return nullptr;
    }
    // The cast gives null when no window came back as well as when it is not a list, and both get
    // the same problem.
    auto* list = qobject_cast<TFMainLstData*>(openAsFromTheMenu(listClassName));
    settle();
    if (!list)
        opening.problems << QStringLiteral("%1 n'est pas une fenêtre de liste").arg(listClassName);
    return list;
}

QList<SmokeRunner::Opening> SmokeRunner::openFollowUps(const QString& className)
{
    QList<Opening> openings;
    // The existing follow-up comes first, then the new one. A return inside the lambda leaves the
    // lambda alone, so both openings reach the result.
    for (const bool newRecord : {false, true}) {
        Opening opening{className
                            + (newRecord ? QStringLiteral(" (nouvelle fiche)") : QStringLiteral(" (premier suivi)")),
                        {},
                        {},
                        {}};
        OpeningWatch watch(opening.problems, opening.notes);
        watch.guard([&] {
            TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
            db::Database* database = TFormKit::runDatabase();
            if (!main || !database) {
                opening.problems << QStringLiteral("pas de fenêtre principale");
                return;
            }
            db::Transaction reading(database);
            db::Statement first(database, &reading);
            // min() yields one row even on an empty table, with a null value, and the isNull test
            // below catches it. For a new record the number read is a kind of follow-up, not a
            // follow-up.
            first.prepare(newRecord ? QStringLiteral("select min(NUM_REF_SP) from REF_SP where NUM_CAT_REF_SP = 900")
                                    : QStringLiteral("select min(NUM_SUIV) from GEN_SUIVI_INDIV"));
            first.execute();
            const QVariant number = first.fetch() ? first.value(0) : QVariant();
            // Ends the reading before the window opens, so that the window does not work alongside
            // this transaction.
            reading.commit();
            if (number.isNull()) {
                opening.notes << QStringLiteral("aucun suivi ni type de suivi");
                return;
            }
            // The two numbers trade places: with 12 read, an existing follow-up passes 12 first
            // and -1 last, a new one -1 first and 12 last. No parent list is given because none
            // was opened.
            QPointer<TFMainMDI> record = newRecord
                ? main->CreateUAM024F(-1, nullptr, QStringLiteral("Nouveau"), number.toInt())
                : main->CreateUAM024F(number.toInt(), nullptr, number.toString(), -1);
            settle();
            if (!record || !record->isVisible()) {
                opening.problems << QStringLiteral("fenêtre introuvable une fois ouverte");
                return;
            }
            takePicture(record, className + (newRecord ? QStringLiteral("-nouvelle") : QString()), opening);
            record->closeWindow();
            settle();
        });
        openings << opening;
    }
    return openings;
}

SmokeRunner::Opening SmokeRunner::openFromList(TFMainLstData* list, const QString& className, bool newRecord)
{
    Opening opening{className + (newRecord ? QStringLiteral(" (nouvelle fiche)") : QStringLiteral(" (première ligne)")),
                    {},
                    {},
                    {}};
    // Copied before any click, so the messages can still name the list if it has gone by then.
    const QString listClassName = list->formClassName();
    {
        OpeningWatch watch(opening.problems, opening.notes);
        watch.guard([&] {
            if (!newRecord) {
                if (!list->QData->active() || list->QData->isEmpty()) {
                    // Missing data is a note, not a problem: the opening still counts as a
                    // success.
                    opening.notes << QStringLiteral("la liste %1 est vide : aucune fiche existante").arg(listClassName);
                    return;
                }
                // The detail button acts on the current row, so the cursor has to be placed before
                // the click.
                list->QData->first();
            }
            // A read-only list (its "Ajouter" disabled) has no new record to open.
            if (newRecord && !list->btAdd->isEnabled()) {
                opening.notes << QStringLiteral("la liste %1 n'offre pas de nouvelle fiche").arg(listClassName);
                return;
            }
            // Windows open before the click are remembered so that one of the same class is not
            // taken for the new record.
            const QList<TFMainMDI*> before = TFormFactory::instance().MDIChildren();
            if (newRecord)
                list->btAddClick();
            else
                list->btDetailClick();
            settle();
            QPointer<TFMainMDI> record;
            // A new window of another class does not count. If several match, the last one is
            // kept.
            for (TFMainMDI* child : TFormFactory::instance().MDIChildren())
                if (!before.contains(child) && isOfClass(child, className))
                    record = child;
            if (!record) {
                opening.problems << QStringLiteral("la liste %1 n'a ouvert aucune fiche").arg(listClassName);
                return;
            }
            takePicture(record, className + (newRecord ? QStringLiteral("-nouvelle") : QString()), opening);
            record->closeWindow();
            settle();
        });
    }
    return opening;
}

void SmokeRunner::takePicture(QWidget* window, const QString& fileName, Opening& opening) const
{
    if (mPictureFolder.isEmpty() || !window)
        return;
    const QString path = QDir(mPictureFolder).filePath(fileName + QStringLiteral(".png"));
    // Saving does not create the folder, which must exist beforehand. A picture that cannot be
    // written is a note and leaves the verdict alone.
    if (window->grab().save(path, "PNG"))
        opening.picture = path;
    else
        opening.notes << QStringLiteral("image non écrite : ") + path;
}

bool SmokeRunner::allOpened(const QList<Outcome>& outcomes)
{
    // An empty list of outcomes passes, whereas an outcome without openings fails.
    for (const Outcome& outcome : outcomes)
        if (!outcome.opened())
            return false;
    return true;
}

QStringList SmokeRunner::reportLines(const QList<Outcome>& outcomes)
{
    QStringList lines;
    int failed = 0;
    for (const Outcome& outcome : outcomes) {
        // Classes are counted, not openings: of three classes, one record window failing on both
        // its records gives 2 opened and 1 failed.
        if (!outcome.opened())
            ++failed;
        for (const Opening& opening : outcome.openings) {
            // Both prefixes are seven characters wide, like the indent of the notes and pictures
            // below, so the columns line up.
            lines << (opening.problems.isEmpty() ? QStringLiteral("ok     ") : QStringLiteral("ÉCHEC  ")) + opening.what
                    + (opening.problems.isEmpty()
                           ? QString()
                           : QStringLiteral(" : ") + opening.problems.join(QStringLiteral(" ; ")));
            for (const QString& note : opening.notes)
                lines << QStringLiteral("       ") + note;
            if (!opening.picture.isEmpty())
                lines << QStringLiteral("       image : ") + opening.picture;
        }
    }
    lines << QStringLiteral("%1 classe(s) ouverte(s), %2 en échec").arg(outcomes.size() - failed).arg(failed);
    return lines;
}

/*
 * Opens the windows that modules share and hands them their data. Record and list windows come
 * from the form factory, which may return one that is already open; AlreadyOpen tells the cases
 * apart, and several openers fill in only a fresh window. Dialogs come straight from the class
 * registry, run modally and are destroyed when their opener returns. Data reaches a window through
 * a role interface found by roleOf, so the concrete window classes are not needed here.
 * CreateUAM022A also holds a shared lock, which it must give back when no window results.
 */
#include "shell/UModuleOpeners.h"

#include "core/framework/UBatchEditRole.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UContactCardRole.h"
#include "core/framework/UDocumentChooserRole.h"
#include "core/framework/UDossierListRole.h"
#include "core/framework/UDossierRole.h"
#include "core/framework/UFollowUpDataListRole.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UMailRecordRole.h"
#include "core/framework/UMainMDI.h"
#include "core/framework/UMainWindowInterface.h"
#include "core/framework/UPlanningRole.h"
#include "core/framework/UReportDesignerRole.h"
#include "core/framework/URecordWindow.h"
#include "core/framework/UResourceRecordRole.h"

#include "platform/os/soft_assert.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QFileInfo>
#include <QMdiSubWindow>

#include <memory>

namespace {

TFormFactory& factory()
{
    return TFormFactory::instance();
}

// A window registered under a class name without the role that name stands
// for is a programming error: logged, the window stays open as it is.
template <class Role>
Role* roleOf(QObject* window, const char* className)
{
    if (!window)
        return nullptr;
    // A dynamic_cast can cross from QObject to a role that does not itself derive from QObject,
    // which qobject_cast could not do without a declared interface.
    auto* role = dynamic_cast<Role*>(window);
    TAMRO_ASSERT(role, qCritical() << className << "lacks its role"; return nullptr);
    return role;
}

bool freshlyOpened(TFMainMDI* window)
{
    // A null window counts as not fresh, so callers return it as it is without a test of their
    // own.
    return window && !window->AlreadyOpen;
}

// Dialogs the main window owns for the time they are shown.
template <class Role>
std::pair<std::unique_ptr<QObject>, Role*> createDialog(TMainWindowInterface& main, const char* className)
{
    std::unique_ptr<QObject> made(TClassRegistry::instance().Create(QString::fromLatin1(className), main.mainWidget()));
    // std::move only casts here: ownership passes inside the pair's constructor, after both
    // arguments are evaluated, so made.get() still gives the object. The pointer to the role stays
    // valid only as long as the first member lives.
    return {std::move(made), roleOf<Role>(made.get(), className)};
}

} // namespace

int TModuleOpeners::contactTabImage(int mTypIndiv)
{
    switch (mTypIndiv) {
    case 0: return 3;
    case 1: return 7;
    case 2: return 145;
    }
    // An unknown kind is logged and gets the image of kind 0, so the window still opens.
    TAMRO_ASSERT(false, qCritical() << "contact of unknown kind" << mTypIndiv; return 3);
    return 3;
}

TFMainMDI* TModuleOpeners::CreateUAM009C(int mNumIndiv, int mTypIndiv, TFMainLstData* mParentForm,
                                         const QString& mCaption, int mSEQ_INDIV)
{
    const QString keyField = QStringLiteral("NUM_INDIV");
    const QString seqField = QStringLiteral("SEQ_INDIV");
    TFMainMDI* card =
        factory().CreateDetData(QStringLiteral("TFAM009C"), mNumIndiv, keyField, mParentForm, QStringLiteral("AM009C"),
                                mCaption, contactTabImage(mTypIndiv), false, true, mSEQ_INDIV, seqField);
    // An open card is returned untouched; calling SetData on it again would replace what the user
    // is working on.
    if (!freshlyOpened(card))
        return card;
    if (auto* role = roleOf<TContactCardRole>(card, "TFAM009C")) {
        // -1 stands for a contact not yet recorded: the role is told to append with key "-1".
        // Another number, such as 42, is passed as "42" in edit mode.
        if (mNumIndiv == -1)
            role->SetData(ruAppend, QStringLiteral("-1"), mTypIndiv, keyField, mParentForm, mSEQ_INDIV, seqField);
        else
            role->SetData(ruEdit, QString::number(mNumIndiv), mTypIndiv, keyField, mParentForm, mSEQ_INDIV, seqField);
    }
    return card;
}

TFMainMDI* TModuleOpeners::CreateUAM024F(int mNumSuivi, TFMainLstData* mParentForm, const QString& mCaption,
                                         int mActivite)
{
    const QString keyField = QStringLiteral("NUM_SUIV");
    TFMainMDI* dossier =
        factory().CreateDetData(QStringLiteral("TFAM024F"), mNumSuivi, keyField, mParentForm, QStringLiteral("AM024F"),
                                QStringLiteral("AM024-F:Suivi N°") + mCaption, 18, false, true, 0, QString());
    if (!freshlyOpened(dossier))
        return dossier;
    // The window is asked for two roles: the activity goes in through the first, before the record
    // is loaded or appended through the second.
    if (auto* role = roleOf<TDossierRole>(dossier, "TFAM024F"))
        role->setNUM_ACTIVITE(mActivite);
    if (auto* record = roleOf<TRecordWindow>(dossier, "TFAM024F")) {
        if (mNumSuivi == -1)
            record->SetData(ruAppend, TRecordKey::newRecord(keyField), mParentForm);
        else
            record->SetData(ruEdit, TRecordKey(keyField, mNumSuivi), mParentForm);
    }
    return dossier;
}

TFMainMDI* TModuleOpeners::CreateUAM024E(const QString& mACT, int mActNum)
{
    TFMainMDI* list = factory().CreateLstData(QStringLiteral("TFAM024E"), QStringLiteral("FAM024E"),
                                              QStringLiteral("AM024-E:Dossiers"), 15, true, false, false);
    // With neither filter given the list is only opened or brought back, with its present content.
    if (mACT.isEmpty() && mActNum == 0)
        return list;
    auto* role = roleOf<TDossierListRole>(list, "TFAM024E");
    if (!role)
        return list;
    // Unlike the record openers, this one also filters a list that was already open. The two
    // filters are independent: an empty mACT with mActNum 12 skips ChangeACT, sets activity 12 and
    // searches; a given mACT with 0 only changes the ACT.
    if (!mACT.isEmpty())
        role->ChangeACT(mACT);
    if (mActNum != 0) {
        role->setActivite(mActNum);
        role->Search(QString(), true);
    }
    return list;
}

TFMainMDI* TModuleOpeners::CreateUAM024H(const QString& mACT)
{
    TFMainMDI* list = factory().CreateLstData(QStringLiteral("TFAM024H"), QStringLiteral("FAM024H"),
                                              QStringLiteral("AM024-H:Données attributaires"), 15, true, true, false);
    if (freshlyOpened(list))
        if (auto* role = roleOf<TFollowUpDataListRole>(list, "TFAM024H"))
            role->ChangeAct(mACT);
    return list;
}

void TModuleOpeners::CreateUAM024M(int mACT, const QStringList& list, const QString& view, const QString& mWhere)
{
    // The pair owns the dialog, so it is destroyed at the end of this method. The same object is
    // needed both as a role and as a QDialog; if either is lacking, nothing is shown.
    auto [dialog, role] = createDialog<TBatchEditRole>(m_main, "TFAM024M");
    auto* box = qobject_cast<QDialog*>(dialog.get());
    if (!role || !box)
        return;
    role->SetParam(mACT, list, view, mWhere);
    box->exec();
}

TFMainMDI* TModuleOpeners::CreateUAM006B(int mNumCou, TFMainLstData* mParentForm, const QString& mCaption,
                                         const QString& mTypeCourrier, int mNumCarnet)
{
    TFMainMDI* mail = factory().CreateDetData(QStringLiteral("TFAM006B"), mNumCou, QStringLiteral("NUM_COU"),
                                              mParentForm, QStringLiteral("AM006B"),
                                              QStringLiteral("AM006-B:") + mCaption, 27, true, true, 0, QString());
    if (freshlyOpened(mail))
        if (auto* role = roleOf<TMailRecordRole>(mail, "TFAM006B")) {
            // SetTypCou takes no argument, so the type and the logbook number are set before it is
            // called.
            role->setTYPE_COURRIER(mTypeCourrier);
            role->setNUM_CARNET(mNumCarnet);
            role->SetTypCou();
        }
    return mail;
}

TFMainMDI* TModuleOpeners::CreateUAM038B(int mNumRes, TFMainLstData* mParentForm, const QString& mCaption, bool mCarnet)
{
    TFMainMDI* resource = factory().CreateDetData(QStringLiteral("TFAM038B"), mNumRes, QStringLiteral("NUM_RES"),
                                                  mParentForm, QStringLiteral("AM038B"),
                                                  QStringLiteral("AM038-B: ") + mCaption, 81, true, true, 0, QString());
    // The logbook page is shown only in a fresh window; one already open stays on the page the
    // user left it on.
    if (mCarnet && freshlyOpened(resource))
        if (auto* role = roleOf<TResourceRecordRole>(resource, "TFAM038B"))
            role->showLogbookPage();
    return resource;
}

TFMainMDI* TModuleOpeners::CreateUAM030A()
{
    TFMainMDI* planning = factory().CreateLstData(QStringLiteral("TFAM030A"), QStringLiteral("FAM030A"),
                                                  QStringLiteral("AM030-A:Planning"), 80, true, true, false);
    // The plan is refreshed at each call, even when the window was already open.
    if (auto* role = roleOf<TPlanningRole>(planning, "TFAM030A"))
        role->RefreshPlan();
    return planning;
}

TFMainMDI* TModuleOpeners::CreateUAM001A(const QString& mReportName)
{
    // Only the file name goes into the caption: "reports/list.frd" gives "AM001-A:FRD-list.frd",
    // and an empty name gives "AM001-A:FRD-Nouveau".
    const QString caption = QStringLiteral("AM001-A:FRD-")
        + (mReportName.isEmpty() ? QStringLiteral("Nouveau") : QFileInfo(mReportName).fileName());
    // Several designers may be open: each request makes a new one.
    TFMainMDI* designer = factory().CreateLstData(
        QStringLiteral("TFAM001A"), QStringLiteral("FAM001A") + factory().NewFen(), caption, 24, true, true, true);
    if (auto* role = roleOf<TReportDesignerRole>(designer, "TFAM001A"))
        role->StartDesigner(mReportName);
    return designer;
}

int TModuleOpeners::CreateUAM002E(const QString& mType)
{
    auto [dialog, role] = createDialog<TDocumentChooserRole>(m_main, "TFAM002E");
    auto* box = qobject_cast<QDialog*>(dialog.get());
    if (!role || !box)
        return 0;
    role->SetType(mType);
    box->exec();
    // The number is read while the dialog still exists; its owner destroys it on return. 0 is also
    // the answer when the dialog could not be made.
    return role->NUM_SELECT_COM();
}

QString TModuleOpeners::analyserBusyMessage(const QString& holder)
{
    return QStringLiteral("Ce module est déjà utilisé par ") + holder + QStringLiteral("\r\n")
        + QStringLiteral("veuillez réessayer plus tard.");
}

// Opens the one window that is guarded by a lock. A window already open here is brought forward
// without asking for the lock again. Otherwise the lock is taken first, and each way out without a
// window, by exception or by a null result, gives it back. AnalyserLock serves both as the lock's
// name and as the window's name.
void TModuleOpeners::CreateUAM022A()
{
    const QString className = QStringLiteral("TFAM022A");
    for (TFMainMDI* form : factory().MDIChildren())
        if (form->formClassName() == className) {
            // Already the user's: brought forward by the factory's own rule.
            factory().CreateLstData(className, AnalyserLock, QStringLiteral("AM022-A:Temps"), 101, true, true, false);
            return;
        }
    // An unknown class is refused before the lock is taken, so no lock is left behind.
    TClassRegistry::instance().RequireClass(className);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString holder;
    try {
        // Lock returns the name of the present holder; an empty name means the lock is now ours.
        holder = m_main.Lock(AnalyserLock, QString(), false);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    // The normal cursor is back before the message box opens, so the user does not answer it under
    // an hourglass.
    QApplication::restoreOverrideCursor();
    if (!holder.isEmpty()) {
        ui::messages().information(analyserBusyMessage(holder));
        return;
    }
    // The lock is the window's from here: a window that fails to open never
    // closes normally, so its half-built remains go and the lock is given back
    // now, or the module would stay barred to the whole organisation.
    const QList<TFMainMDI*> before = factory().MDIChildren();
    TFMainMDI* form = nullptr;
    try {
        form =
            factory().CreateLstData(className, AnalyserLock, QStringLiteral("AM022-A:Temps"), 101, true, true, false);
    } catch (...) {
        for (TFMainMDI* open : factory().MDIChildren())
            if (!before.contains(open)) {
                // Deleting the MDI sub-window takes the form inside it along; deleting only the
                // form would leave an empty frame.
                if (QMdiSubWindow* sub = open->subWindow())
                    delete sub;
                else
                    delete open;
            }
        m_main.UnLock(AnalyserLock, QString());
        throw;
    }
    if (!form)
        m_main.UnLock(AnalyserLock, QString());
}

TFMainMDI* TModuleOpeners::ShowHomePage()
{
    const QString className = QStringLiteral("TFStart");
    if (!TClassRegistry::instance().IsRegistered(className))
        return nullptr;
    // m_homePage is a QPointer, so homePage() goes back to null by itself once the window is
    // destroyed.
    m_homePage =
        factory().CreateLstData(className, QStringLiteral("FStart"), QStringLiteral("Accueil"), 165, true, true, false);
    return m_homePage;
}

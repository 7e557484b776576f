/*
 * Turns a class name into an object from the class registry, checks its real type with a cast and
 * shows it in the MDI area or as a dialog. Where a window may be reused, findOpen or a scan of
 * MDIChildren looks for it first; otherwise createWindow builds and shows one, SetParam names it
 * and bringToFront activates it. FormCreate must run before SetParam, and SetParam before SetData
 * or the web window's invoked methods. The modal paths bypass the MDI area and destroy their
 * object once exec returns. No list of windows is kept here: the MDI area is asked each time, and
 * mNewFen is the factory's only state.
 */
#include "core/framework/UFormFactory.h"

#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UFormTabs.h"
#include "core/framework/UMainMDI.h"
#include "core/framework/UMainWindowInterface.h"
#include "core/framework/URecordWindow.h"
#include "platform/os/soft_assert.h"

#include <QApplication>
#include <QDebug>
#include <QFileInfo>
#include <QMetaObject>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

#include <memory>

namespace {

TMainWindowInterface* mainWindow()
{
    return TFormEnvironment::current().mainWindow;
}

// Null when no main window is set or it has no area; callers test for it, and createWindow then
// shows the form on its own.
QMdiArea* mdiArea()
{
    TMainWindowInterface* main = mainWindow();
    return main ? main->mdiArea() : nullptr;
}

// A class registered under the wrong kind is a programming error: it is
// logged and the window opens without its record, the session going on.
TRecordWindow* asRecordWindow(TFMainMDI* form, const QString& className)
{
    // A null form gives a null record, so showRecordModal can pass the result of its own failed
    // cast straight in.
    auto* record = dynamic_cast<TRecordWindow*>(form);
    TAMRO_ASSERT(record, qCritical() << "not a record window:" << className; return nullptr);
    return record;
}

} // namespace

TFormFactory& TFormFactory::instance()
{
    static TFormFactory factory;
    return factory;
}

// Builds a new list at each call, without the sub-windows whose widget is not a TFMainMDI. An
// index in it may therefore differ from the one in subWindowList.
QList<TFMainMDI*> TFormFactory::MDIChildren() const
{
    QList<TFMainMDI*> children;
    if (QMdiArea* area = mdiArea())
        for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder))
            if (auto* form = qobject_cast<TFMainMDI*>(sub->widget()))
                children << form;
    return children;
}

// A null windowName matches on the class alone, and the oldest such window wins. With a name, both
// the class and the objectName must be equal, case included.
TFMainMDI* TFormFactory::findOpen(const QString& mClassName, const QString* windowName) const
{
    for (TFMainMDI* form : MDIChildren())
        if (form->formClassName() == mClassName && (!windowName || form->objectName() == *windowName))
            return form;
    return nullptr;
}

// Returns the form it was given so that the openers can end with this call; form must not be null.
// A form outside the MDI area is just raised.
TFMainMDI* TFormFactory::bringToFront(TFMainMDI* form) const
{
    if (QMdiSubWindow* sub = form->subWindow()) {
        sub->show();
        if (QMdiArea* area = mdiArea())
            area->setActiveSubWindow(sub);
        sub->raise();
    }
    form->raise();
    return form;
}

// Builds, prepares and shows a window, but leaves it unnamed: the caller must follow with
// SetParam. Returns null when the registry's object is not a TFMainMDI, after deleting that
// object.
TFMainMDI* TFormFactory::createWindow(const QString& mClassName)
{
    TMainWindowInterface* main = mainWindow();
    QObject* made = TClassRegistry::instance().Create(mClassName, main ? main->mainWidget() : nullptr);
    auto* form = qobject_cast<TFMainMDI*>(made);
    TAMRO_ASSERT(form, qCritical() << "not an MDI window:" << mClassName; delete made; return nullptr);
    // The form prepares itself before it is put into a sub-window, so nothing is shown half built.
    form->FormCreate();
    if (QMdiArea* area = mdiArea()) {
        QMdiSubWindow* sub = area->addSubWindow(form);
        // Closing the sub-window destroys it together with the form inside, so a form pointer is
        // good only until its window closes.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->showMaximized();
    } else {
        form->show();
    }
    return form;
}

TFMainMDI* TFormFactory::CreateLstData(const QString& mClassName, const QString& mName, const QString& mCaption,
                                       int mImgIndex, bool mApplyStyle, bool DoRefreshData, bool AllowMultipleForm)
{
    TClassRegistry::instance().RequireClass(mClassName);
    // The search goes by class alone, so a window found here keeps its own name, caption and data:
    // the other arguments count only for a new window. AlreadyOpen tells the caller which of the
    // two it received.
    if (!AllowMultipleForm)
        if (TFMainMDI* open = findOpen(mClassName, nullptr)) {
            open->AlreadyOpen = true;
            return bringToFront(open);
        }
    TFMainMDI* form = createWindow(mClassName);
    if (!form)
        return nullptr;
    form->SetParam(mName, mCaption, mImgIndex, mApplyStyle, DoRefreshData);
    return bringToFront(form);
}

TFMainMDI* TFormFactory::CreateDetData(const QString& mClassName, const TRecordKey& mKey, TFMainLstData* mParentForm,
                                       const QString& mName, const QString& mCaption, int mImgIndex, bool DoSetData,
                                       bool mApplyStyle, bool mModal)
{
    TClassRegistry::instance().RequireClass(mClassName);
    // The same key and mName give the same name, which is how a second request for a record finds
    // the first window. The search comes before the mModal test, so a record already open is
    // brought forward instead of being shown twice, and a modal request then returns that window.
    const QString searchName = mKey.windowName(mName);
    if (TFMainMDI* open = findOpen(mClassName, &searchName)) {
        open->AlreadyOpen = true;
        return bringToFront(open);
    }
    if (mModal) {
        showRecordModal(mClassName, mKey, mParentForm);
        return nullptr;
    }
    TFMainMDI* form = createWindow(mClassName);
    if (!form)
        return nullptr;
    // A new-record window is never found again: each request opens one.
    const QString windowName = mKey.isNew() ? mName + u'N' + NewFen() : searchName;
    // With mName "FAM", session 12 and a counter going from 4 to 5, a new record's window is named
    // "FAMN12N5". An existing record's window gets searchName, the text findOpen compares next
    // time.
    form->SetParam(windowName, mCaption, mImgIndex, mApplyStyle, true);
    if (DoSetData) {
        TRecordWindow* record = asRecordWindow(form, mClassName);
        if (!record)
            return bringToFront(form);
        // A new record is appended under the key that asNewRecord gives, while an existing one is
        // opened for editing under the key as it came.
        if (mKey.isNew())
            record->SetData(ruAppend, mKey.asNewRecord(), mParentForm);
        else
            record->SetData(ruEdit, mKey, mParentForm);
    }
    return bringToFront(form);
}

void TFormFactory::showRecordModal(const QString& mClassName, const TRecordKey& mKey, TFMainLstData* mParentForm)
{
    // Created without a parent, so the unique_ptr is the sole owner and destroys the form on each
    // way out, after exec as well as after a failed cast.
    std::unique_ptr<QObject> made(TClassRegistry::instance().Create(mClassName, nullptr));
    auto* form = qobject_cast<TFMainMDI*>(made.get());
    TRecordWindow* record = asRecordWindow(form, mClassName);
    if (!record)
        return;
    form->FormCreate();
    // Loaded as it is, also for "-1".
    record->SetData(ruEdit, mKey, mParentForm);
    // Changing the flags hides a widget that is already shown, so this has to come before exec.
    form->setWindowFlags(Qt::Dialog);
    form->resize(700, 380);
    // Centres the form by subtracting its own middle from the screen's. On an available area of
    // 1920 by 1040 at the origin, (959, 519) less (349, 189) puts the corner at (610, 330). The
    // resize must come first, as the form's middle depends on it.
    if (QScreen* screen = QApplication::primaryScreen())
        form->move(screen->availableGeometry().center() - form->rect().center());
    form->exec();
}

// Packs one or two number fields into a TRecordKey and leaves mModal at its default, so no dialog
// is opened from here.
TFMainMDI* TFormFactory::CreateDetData(const QString& mClassName, int mNum, const QString& mKeyField,
                                       TFMainLstData* mParentForm, const QString& mName, const QString& mCaption,
                                       int mImgIndex, bool DoSetData, bool mApplyStyle, int mKeyValue2,
                                       const QString& mKeyField2)
{
    return CreateDetData(mClassName, TRecordKey(mKeyField, mNum, mKeyField2, mKeyValue2), mParentForm, mName, mCaption,
                         mImgIndex, DoSetData, mApplyStyle);
}

// DoSetData and mApplyStyle are fixed to true: a text key always asks for its record to be loaded.
TFMainMDI* TFormFactory::CreateUAM002G(const QString& mClassName, const QString& mNum, const QString& mKeyField,
                                       TFMainLstData* mParentForm, const QString& mName, const QString& mCaption,
                                       int mImgIndex, bool mModal)
{
    return CreateDetData(mClassName, TRecordKey(mKeyField, mNum), mParentForm, mName, mCaption, mImgIndex, true, true,
                         mModal);
}

// A class that is not a dialog yields Rejected, which the caller cannot tell from a cancelled
// dialog. FormCreate is run just for a TRUOForm; other dialogs are executed as constructed.
int TFormFactory::CreateModal(const QString& mClassName)
{
    std::unique_ptr<QObject> made(TClassRegistry::instance().Create(mClassName, nullptr));
    auto* dialog = qobject_cast<QDialog*>(made.get());
    TAMRO_ASSERT(dialog, qCritical() << "not a dialog:" << mClassName; return QDialog::Rejected);
    if (auto* form = qobject_cast<TRUOForm*>(dialog))
        form->FormCreate();
    return dialog->exec();
}

namespace {

// Runs an invokable method of a window; a window class without it is a
// programming error that must not end the user's session.
void invoke(TFMainMDI* form, const char* method, QGenericArgument argument)
{
    // The direct connection runs the method inside this call, so CreateUAM015A can rely on the
    // order of its calls. The result is false when no method has this name and argument type.
    if (!QMetaObject::invokeMethod(form, method, Qt::DirectConnection, argument))
        qWarning("%s has no invokable %s", form->metaObject()->className(), method);
}

struct WebLocation {
    QString caption;
    int image;
};

// Compares whole keywords, case included; the rest, among them HOME, FAVORIS and plain addresses,
// falls through to the Internet caption. mNewWindow changes the extranet caption alone.
WebLocation webLocation(const QString& mLocation, bool mNewWindow)
{
    if (mLocation == QStringLiteral("EXTRANET"))
        return {mNewWindow ? QStringLiteral("AM015-A: Extranet ") : QStringLiteral("AM015-A: GIE PELMOR "), 93};
    if (mLocation == QStringLiteral("DOC_CENTER") || mLocation == QStringLiteral("PB_INTERNET"))
        return {QStringLiteral("AM015-A: Information "), 10};
    if (mLocation == QStringLiteral("RUO_CENTER"))
        return {QStringLiteral("AM015-A: RUO-Center "), 117};
    return {QStringLiteral("AM015-A: Internet "), 83};
}

// Keeps keywords from being opened as addresses. HOME and FAVORIS must stay listed although
// webLocation has no case for them.
bool isWebKeyword(const QString& mLocation)
{
    static const QStringList keywords{QStringLiteral("EXTRANET"),    QStringLiteral("DOC_CENTER"),
                                      QStringLiteral("PB_INTERNET"), QStringLiteral("RUO_CENTER"),
                                      QStringLiteral("HOME"),        QStringLiteral("FAVORIS")};
    return keywords.contains(mLocation);
}

} // namespace

TFMainMDI* TFormFactory::CreateUAM015A(bool mNewWindow, const QString& mLocation, int mNumFav)
{
    const QString webClass = QStringLiteral("TFAM015A");
    TClassRegistry::instance().RequireClass(webClass);
    // inherits also accepts classes derived from TFAM015A, and the name is not compared, so a
    // window opened earlier with mNewWindow can be reused too.
    if (!mNewWindow)
        for (TFMainMDI* form : MDIChildren())
            if (form->inherits("TFAM015A"))
                return bringToFront(form);
    TFMainMDI* form = createWindow(webClass);
    if (!form)
        return nullptr;
    const QString name = mNewWindow ? QStringLiteral("FAM015A") + NewFen() : QStringLiteral("FAM015A");
    const WebLocation location = webLocation(mLocation, mNewWindow);
    form->SetParam(name, location.caption, location.image, true, true);
    // "FAVORIS" with mNumFav 7 runs GoToFavorite(7) and then Login; "HOME" runs Login alone; text
    // that is no keyword goes to GoToAddress first. Login receives mLocation in each case.
    if (mLocation == QStringLiteral("FAVORIS"))
        invoke(form, "GoToFavorite", Q_ARG(int, mNumFav));
    else if (!isWebKeyword(mLocation))
        invoke(form, "GoToAddress", Q_ARG(QString, mLocation));
    invoke(form, "Login", Q_ARG(QString, mLocation));
    return bringToFront(form);
}

TFMainMDI* TFormFactory::CreateUAM015B(const QString& Fichier)
{
    TFMainMDI* form = createWindow(QStringLiteral("TFAM015B"));
    if (!form)
        return nullptr;
    // Drops the four characters of an extension such as ".pdf": "report.pdf" gives the caption
    // "report". chopped must not be asked for more characters than there are, hence qMin: a name
    // of three characters gives an empty caption.
    form->SetParam(QString(),
                   QFileInfo(Fichier).fileName().chopped(qMin<qsizetype>(4, QFileInfo(Fichier).fileName().size())), 9,
                   true, true);
    invoke(form, "OpenFile", Q_ARG(QString, Fichier));
    return bringToFront(form);
}

// The counter rises before it is used, so the first name of a run ends in 1. The "N" between the
// numbers keeps them apart: session 1 with count 23 gives "1N23", session 12 with count 3 gives
// "12N3". Without services the session counts as 0.
QString TFormFactory::NewFen()
{
    ++mNewFen;
    TFormServices* s = TFormEnvironment::current().services;
    const qint64 session = s ? s->sessionNumber() : 0;
    return QString::number(session) + u'N' + QString::number(mNewFen);
}

QString TFormFactory::TabText(const QString& mCaption)
{
    return TFormTabs::TabText(mCaption);
}

void TFormFactory::CreateTabForm(TFMainMDI* Sender, const QString& mCaption, int mImg)
{
    TFormTabs::instance().CreateTabForm(Sender, mCaption, mImg);
}

void TFormFactory::SetTabImage(TFMainMDI* form, int mImg)
{
    TFormTabs::instance().SetTabImage(form, mImg);
}

int TFormFactory::TabImage(TFMainMDI* form) const
{
    return TFormTabs::instance().TabImage(form);
}

int TFormFactory::TabIndex(TFMainMDI* form) const
{
    return TFormTabs::instance().TabIndex(form);
}

// Walks a list taken beforehand from its end, so the newest window closes first and a closing
// window does not shift the indexes still to come.
void TFormFactory::CloseAllMDIForm()
{
    const QList<TFMainMDI*> children = MDIChildren();
    for (int i = int(children.size()) - 1; i >= 0; --i)
        children.at(i)->closeWindow();
    if (TMainWindowInterface* main = mainWindow())
        if (QWidget* widget = main->mainWidget())
            widget->update();
}

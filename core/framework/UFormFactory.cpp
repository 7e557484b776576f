#include "core/framework/UFormFactory.h"

#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UMainDetData.h"
#include "core/framework/UMainLstData.h"
#include "core/framework/UMainWindowInterface.h"
#include "platform/os/soft_assert.h"
#include "platform/ui/menu_images.h"

#include <QApplication>
#include <QDebug>
#include <QFileInfo>
#include <QMetaObject>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTabBar>

#include <memory>

namespace {

TMainWindowInterface* mainWindow()
{
    return TFormEnvironment::current().mainWindow;
}

QMdiArea* mdiArea()
{
    TMainWindowInterface* main = mainWindow();
    return main ? main->mdiArea() : nullptr;
}

QTabBar* tabBar()
{
    TMainWindowInterface* main = mainWindow();
    return main ? main->MDITabSet() : nullptr;
}

// A class registered under the wrong kind is a programming error: it is
// logged and the window opens without its record, the session going on.
TFMainDetData* asRecordWindow(TFMainMDI* form, const QString& className)
{
    auto* record = qobject_cast<TFMainDetData*>(form);
    TAMRO_ASSERT(record, qCritical() << "not a record window:" << className; return nullptr);
    return record;
}

} // namespace

TFormFactory& TFormFactory::instance()
{
    static TFormFactory factory;
    return factory;
}

QList<TFMainMDI*> TFormFactory::MDIChildren() const
{
    QList<TFMainMDI*> children;
    if (QMdiArea* area = mdiArea())
        for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder))
            if (auto* form = qobject_cast<TFMainMDI*>(sub->widget()))
                children << form;
    return children;
}

TFMainMDI* TFormFactory::findOpen(const QString& mClassName, const QString* windowName) const
{
    for (TFMainMDI* form : MDIChildren())
        if (form->formClassName() == mClassName && (!windowName || form->objectName() == *windowName))
            return form;
    return nullptr;
}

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

TFMainMDI* TFormFactory::createWindow(const QString& mClassName)
{
    TMainWindowInterface* main = mainWindow();
    QObject* made = TClassRegistry::instance().Create(mClassName, main ? main->mainWidget() : nullptr);
    auto* form = qobject_cast<TFMainMDI*>(made);
    TAMRO_ASSERT(form, qCritical() << "not an MDI window:" << mClassName; delete made; return nullptr);
    form->FormCreate();
    if (QMdiArea* area = mdiArea()) {
        QMdiSubWindow* sub = area->addSubWindow(form);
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

TFMainMDI* TFormFactory::CreateDetData(const QString& mClassName, int mNum, const QString& mKeyField,
                                       TFMainLstData* mParentForm, const QString& mName, const QString& mCaption,
                                       int mImgIndex, bool DoSetData, bool mApplyStyle, int mKeyValue2,
                                       const QString& mKeyField2)
{
    TClassRegistry::instance().RequireClass(mClassName);
    QString searchName = mName + QString::number(mNum);
    if (mKeyValue2 != 0)
        searchName += u'S' + QString::number(mKeyValue2);
    if (TFMainMDI* open = findOpen(mClassName, &searchName)) {
        open->AlreadyOpen = true;
        return bringToFront(open);
    }
    TFMainMDI* form = createWindow(mClassName);
    if (!form)
        return nullptr;
    const QString windowName = mNum == -1 ? mName + u'N' + NewFen() : searchName;
    form->SetParam(windowName, mCaption, mImgIndex, mApplyStyle, true);
    if (DoSetData) {
        TFMainDetData* record = asRecordWindow(form, mClassName);
        if (!record)
            return bringToFront(form);
        if (mNum == -1)
            record->SetData(ruAppend, QStringLiteral("-1"), mKeyField, mParentForm, mKeyValue2, mKeyField2);
        else
            record->SetData(ruEdit, mNum, mKeyField, mParentForm, mKeyValue2, mKeyField2);
    }
    return bringToFront(form);
}

TFMainMDI* TFormFactory::CreateUAM002G(const QString& mClassName, const QString& mNum, const QString& mKeyField,
                                       TFMainLstData* mParentForm, const QString& mName, const QString& mCaption,
                                       int mImgIndex, bool mModal)
{
    TClassRegistry::instance().RequireClass(mClassName);
    QString key = mNum;
    key.remove(u'-');
    const QString searchName = mName + key;
    if (TFMainMDI* open = findOpen(mClassName, &searchName)) {
        open->AlreadyOpen = true;
        return bringToFront(open);
    }
    if (mModal) {
        std::unique_ptr<QObject> made(TClassRegistry::instance().Create(mClassName, nullptr));
        TFMainDetData* record = asRecordWindow(qobject_cast<TFMainMDI*>(made.get()), mClassName);
        if (!record)
            return nullptr;
        record->FormCreate();
        record->SetData(ruEdit, mNum, mKeyField, mParentForm, 0, QString());
        record->setWindowFlags(Qt::Dialog);
        record->resize(700, 380);
        if (QScreen* screen = QApplication::primaryScreen())
            record->move(screen->availableGeometry().center() - record->rect().center());
        record->exec();
        return nullptr;
    }
    TFMainMDI* form = createWindow(mClassName);
    if (!form)
        return nullptr;
    const QString windowName = mNum == QStringLiteral("-1") ? mName + u'N' + NewFen() : searchName;
    form->SetParam(windowName, mCaption, mImgIndex, true, true);
    TFMainDetData* record = asRecordWindow(form, mClassName);
    if (!record)
        return bringToFront(form);
    if (mNum == QStringLiteral("-1"))
        record->SetData(ruAppend, QStringLiteral("-1"), mKeyField, mParentForm, 0, QString());
    else
        record->SetData(ruEdit, mNum, mKeyField, mParentForm, 0, QString());
    form->setVisible(true);
    return bringToFront(form);
}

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
    if (!QMetaObject::invokeMethod(form, method, Qt::DirectConnection, argument))
        qWarning("%s has no invokable %s", form->metaObject()->className(), method);
}

struct WebLocation {
    QString caption;
    int image;
};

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

bool isWebKeyword(const QString& mLocation)
{
    static const QStringList keywords{QStringLiteral("EXTRANET"),   QStringLiteral("DOC_CENTER"),
                                      QStringLiteral("PB_INTERNET"), QStringLiteral("RUO_CENTER"),
                                      QStringLiteral("HOME"),        QStringLiteral("FAVORIS")};
    return keywords.contains(mLocation);
}

} // namespace

TFMainMDI* TFormFactory::CreateUAM015A(bool mNewWindow, const QString& mLocation, int mNumFav)
{
    const QString webClass = QStringLiteral("TFAM015A");
    TClassRegistry::instance().RequireClass(webClass);
    if (!mNewWindow)
        for (TFMainMDI* form : MDIChildren())
            if (form->inherits("TFAM015A"))
                return bringToFront(form);
    TFMainMDI* form = createWindow(webClass);
    const QString name = mNewWindow ? QStringLiteral("FAM015A") + NewFen() : QStringLiteral("FAM015A");
    const WebLocation location = webLocation(mLocation, mNewWindow);
    form->SetParam(name, location.caption, location.image, true, true);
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
    form->SetParam(QString(), QFileInfo(Fichier).fileName().chopped(qMin<qsizetype>(4, QFileInfo(Fichier).fileName().size())),
                   9, true, true);
    invoke(form, "OpenFile", Q_ARG(QString, Fichier));
    return bringToFront(form);
}

QString TFormFactory::NewFen()
{
    ++mNewFen;
    TFormServices* s = TFormEnvironment::current().services;
    const qint64 session = s ? s->sessionNumber() : 0;
    return QString::number(session) + u'N' + QString::number(mNewFen);
}

QString TFormFactory::TabText(const QString& mCaption)
{
    return mCaption.size() < 18 ? mCaption : mCaption.left(17) + QStringLiteral("...");
}

int TFormFactory::TabIndex(TFMainMDI* form) const
{
    QTabBar* tabs = tabBar();
    if (!tabs)
        return -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabData(i).value<quintptr>() == quintptr(form))
            return i;
    return -1;
}

void TFormFactory::wireTabBar()
{
    QTabBar* tabs = tabBar();
    if (!tabs || tabs->property("tamroTabsWired").toBool())
        return;
    tabs->setProperty("tamroTabsWired", true);
    connect(tabs, &QTabBar::tabBarClicked, this, [this, tabs](int index) {
        const quintptr target = tabs->tabData(index).value<quintptr>();
        for (TFMainMDI* form : MDIChildren())
            if (quintptr(form) == target)
                bringToFront(form);
    });
}

void TFormFactory::CreateTabForm(TFMainMDI* Sender, const QString& mCaption, int mImg)
{
    QTabBar* tabs = tabBar();
    if (!tabs || !Sender)
        return;
    wireTabBar();
    int index = TabIndex(Sender);
    if (index < 0) {
        index = tabs->addTab(TabText(mCaption));
        tabs->setTabData(index, QVariant::fromValue(quintptr(Sender)));
        const quintptr key = quintptr(Sender);
        connect(Sender, &QObject::destroyed, tabs, [this, tabs, key] {
            m_tabImages.remove(key);
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabData(i).value<quintptr>() == key) {
                    tabs->removeTab(i);
                    return;
                }
        });
    } else {
        tabs->setTabText(index, TabText(mCaption));
    }
    tabs->setTabToolTip(index, mCaption);
    tabs->setTabIcon(index, ui::MenuImages::instance().icon(mImg));
    m_tabImages.insert(quintptr(Sender), mImg);
}

void TFormFactory::SetTabImage(TFMainMDI* form, int mImg)
{
    const int index = TabIndex(form);
    if (index < 0)
        return;
    m_tabImages.insert(quintptr(form), mImg);
    tabBar()->setTabIcon(index, ui::MenuImages::instance().icon(mImg));
}

void TFormFactory::CloseAllMDIForm()
{
    const QList<TFMainMDI*> children = MDIChildren();
    for (int i = int(children.size()) - 1; i >= 0; --i)
        children.at(i)->closeWindow();
    if (TMainWindowInterface* main = mainWindow())
        if (QWidget* widget = main->mainWidget())
            widget->update();
}

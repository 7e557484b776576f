/*
 * Builds the program's long-lived objects in order of dependence, runs the event loop and takes
 * the objects down again. A QApplication must exist beforehand, since widgets are created here.
 */
#include "shell/UMainBlock.h"

#include "core/framework/ProductIdentity.h"
#include "core/framework/UGlobalData.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/UMainData.h"
#include "shell/UAutomationRun.h"
#include "shell/UMainRUO.h"
#include "shell/USplash.h"
#include "modules/contacts/ContactsModule.h"
#include "platform/db/engine_root.h"

#include "platform/script/formatsettings.h"

#include <QApplication>
#include <QProgressDialog>

TMainBlock::TMainBlock()
{
    // Comes first, so that the objects created below already find the process-wide formats set.
    setProcessFormats();
    // Before the first attachment: the installation's engine configuration
    // lets a second copy and RUO_Maintenance open the same database.
    db::EngineRoot::useRootBeside(QCoreApplication::applicationDirPath());
    mGlobalFunction = std::make_unique<TGlobalFunction>();
    // Receives a plain pointer to the function module, which must therefore be created earlier and
    // destroyed later.
    mGlobalData = std::make_unique<TGlobalData>(mGlobalFunction.get());
    mMainWindow = std::make_unique<TFMainRUO>();
    mMainWindow->setIndivFrame(ContactsModule::createPersonSearchPanel());
    mMainWindow->setCalendarFrame(ContactsModule::createCalendarPanel());
    ProductIdentity::applyToApplication();
    QApplication::setApplicationDisplayName(ProductIdentity::Application);
    mMainData = std::make_unique<TMainData>(mGlobalFunction.get());
    mSplash = std::make_unique<TFSplash>(mMainWindow.get());
    mMainWindow->setSplash(mSplash.get());
    // FProgress: the progress of long operations (zip compression...).
    mProgress = std::make_unique<QProgressDialog>(mMainWindow.get());
    // TMainBackup finds the window by this name.
    mProgress->setObjectName(QStringLiteral("FProgress"));
    // A new QProgressDialog shows itself after a few seconds even when unused; reset() stops that
    // timer.
    mProgress->reset();
    mProgress->hide();
    TAutomationRun::attachIfRequested(mMainWindow.get());
}

// The progress window is also a Qt child of the main window, so it must go first or it would be
// deleted twice.
TMainBlock::~TMainBlock()
{
    // The windows go before the data modules they use.
    mProgress.reset();
    mSplash.reset();
    mMainData.reset();
    mMainWindow.reset();
    mGlobalData.reset();
    mGlobalFunction.reset();
}

// French formats, except that one and a half is written 1.5, not 1,5.
void TMainBlock::setProcessFormats()
{
    script::FormatSettings formats = script::FormatSettings::french();
    formats.decimalSeparator = QLatin1Char('.');
    script::FormatSettings::setProcessDefaults(formats);
}

// Blocks until the application quits and returns its exit code.
int TMainBlock::run()
{
    mMainWindow->showMaximized();
    return QApplication::exec();
}

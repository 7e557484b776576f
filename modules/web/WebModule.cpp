#include "modules/web/WebModule.h"

#include "core/framework/UModuleForms.h"
#include "modules/web/UAM015A.h"
#include "modules/web/UAM015B.h"
#include "modules/web/UAM015C.h"
#include "modules/web/UAM015D.h"

#include <QCoreApplication>

#include <unistd.h>

namespace {

// Every program with the web windows (the application, the smoke run, the
// shell's tests) must ask for shared OpenGL contexts before its application
// object exists: done when the program loads. Chromium's sandbox refuses to
// start as root; a desktop user is never root, but containers and CI run so.
const bool kProcessPrepared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return true;
}();

} // namespace

void WebModule::registerForms(TModuleForms& forms)
{
    (void)kProcessPrepared;
    forms.addWindow<TFAM015A>(QStringLiteral("TFAM015A"));
    forms.addWindow<TFAM015B>(QStringLiteral("TFAM015B"));
    forms.addWindow<TFAM015C>(QStringLiteral("TFAM015C"));
    forms.addWindow<TFAM015D>(QStringLiteral("TFAM015D"));
}

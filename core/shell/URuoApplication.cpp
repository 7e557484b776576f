#include "core/shell/URuoApplication.h"

#include "core/framework/ProductIdentity.h"
#include "core/shell/UExceptionHandler.h"

TRuoApplication::TRuoApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    ProductIdentity::applyToApplication();
    // Major, minor, release and build, as the About box shows them.
    setApplicationVersion(QStringLiteral("4.2.0.0"));
}

bool TRuoApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        TExceptionHandler::handle(std::current_exception());
    }
    return false;
}

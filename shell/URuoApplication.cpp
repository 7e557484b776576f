#include "shell/URuoApplication.h"

#include "core/framework/ProductIdentity.h"
#include "shell/UExceptionHandler.h"
#include "platform/os/french_translations.h"
#include "platform/ui/dialog_title_fitter.h"
#include "platform/ui/menu_images.h"

#include <QIcon>

namespace {

// The icon of every window that shows no picture of its own (the main window,
// dialogs): the theme's office application, never the toolkit's logo.
const QString kApplicationIconName = QStringLiteral("applications-office");

} // namespace

TRuoApplication::TRuoApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    ProductIdentity::applyToApplication();
    // Major, minor, release and build, as the About box shows them.
    setApplicationVersion(QStringLiteral("4.2.0.0"));
    os::installFrenchTranslations(*this);
    ui::DialogTitleFitter::install();
    ui::MenuImages::instance().useFallbackTheme(ui::MenuImages::FallbackTheme);
    setWindowIcon(QIcon::fromTheme(kApplicationIconName));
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

#include "admintool/shell/wyn_application.h"

#include "admintool/common/platform_error_text.h"

#include "admintool/common/message_boxes.h"
#include "admintool/common/wyn_error.h"

namespace wyn {

WynApplication::WynApplication(int& argc, char** argv) : QApplication(argc, argv) {}

QString WynApplication::messageOf(const std::exception& error)
{
    // The database layer's own refusals in WYN's English; the server's as it gave them.
    return PlatformErrorText::of(error);
}

bool WynApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ErrorDlg(messageOf(error));
    }
    return false;
}

} // namespace wyn

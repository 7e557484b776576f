#include "admintool/shell/wyn_application.h"

#include "admintool/common/message_boxes.h"
#include "admintool/common/wyn_error.h"

namespace wyn {

WynApplication::WynApplication(int& argc, char** argv) : QApplication(argc, argv) {}

QString WynApplication::messageOf(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const WynError*>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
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

#include "platform/ui/dialog_title_fitter.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>

#include <algorithm>

namespace ui {

namespace {

// What a title bar takes beside its text: the window's icon and its buttons.
constexpr int kTitleFrameAllowance = 160;

} // namespace

void DialogTitleFitter::install()
{
    static DialogTitleFitter* fitter = nullptr;
    if (fitter || !qApp)
        return;
    fitter = new DialogTitleFitter(qApp);
    qApp->installEventFilter(fitter);
}

int DialogTitleFitter::titleWidth(const QDialog& dialog)
{
    // The title bar's font is the desktop's; the application's font is the best guess of it here.
    return QFontMetrics(QApplication::font()).horizontalAdvance(dialog.windowTitle()) + kTitleFrameAllowance;
}

bool DialogTitleFitter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow() && !dialog->windowTitle().isEmpty()) {
            const int wanted = std::min(titleWidth(*dialog), dialog->maximumWidth());
            if (dialog->width() < wanted)
                dialog->resize(wanted, dialog->height());
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ui

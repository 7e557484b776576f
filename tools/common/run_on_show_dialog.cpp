#include "tools/common/run_on_show_dialog.h"

#include <QTimer>

TRunOnShowDialog::TRunOnShowDialog(const QString& objectName, const QString& caption, std::function<int()> work,
                                   QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags),
      mWork(std::move(work))
{
    setObjectName(objectName);
    setWindowTitle(caption);
}

void TRunOnShowDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Once: the window is shown again when it is restored from the task bar
    // while the work runs, and a second run beside the first would do it twice.
    if (mStarted)
        return;
    mStarted = true;
    QTimer::singleShot(0, this, [this] { done(mWork()); });
}

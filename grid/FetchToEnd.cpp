#include "grid/FetchToEnd.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// Removes the wait cursor however the fetch ends, by an error included.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Input that would act on the window while the fetch holds it. Closing it
// is refused too: the fetch still runs in one of its handlers. Releases go
// through, so that a scroll bar whose thumb started the jump lets it go.
bool isHeldBack(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::Close: return true;
    default: return false;
    }
}

} // namespace

TFetchToEnd::TFetchToEnd(db::DataSet* dataSet) : m_dataSet(dataSet) {}

bool TFetchToEnd::Run()
{
    const WaitCursor waitCursor;
    qApp->installEventFilter(this);
    try {
        // A handler run between blocks may close the dataset, or destroy it.
        while (m_dataSet && m_dataSet->active() && !m_dataSet->allRowsFetched() && !m_stopped) {
            m_dataSet->ensureRows(m_dataSet->recordCount() + kBlockRows);
            QCoreApplication::processEvents();
        }
    } catch (...) {
        qApp->removeEventFilter(this);
        throw;
    }
    qApp->removeEventFilter(this);
    return m_dataSet && m_dataSet->active() && m_dataSet->allRowsFetched();
}

bool TFetchToEnd::eventFilter(QObject* watched, QEvent* event)
{
    // Esc reaches the window first as a shortcut override: accepted here, it
    // can start no shortcut (a dialog's Cancel) in the fetch's place.
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (key && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_stopped = true;
        event->accept();
        return true;
    }
    if (isHeldBack(event->type())) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

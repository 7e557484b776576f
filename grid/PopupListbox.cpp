/*
 * Shows a drop-down list that never takes the focus, so its keys arrive through HandleKey.
 * Printable characters go to the type-ahead search, which picks the current row, and a mouse
 * release reports back to the editor through CloseUp. The list has no Qt parent, and the editor
 * pointer must stay valid while the list can receive clicks.
 */
#include "grid/PopupListbox.h"

#include "grid/DBGridInplaceEdit.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>

TPopupListbox::TPopupListbox(TDBGridInplaceEdit* editor, TPickListSearch::Clock clock)
    : QListWidget(nullptr),
      m_editor(editor),
      m_search(std::move(clock))
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

int TPopupListbox::itemHeight(const QFont& font)
{
    return qMax(kItemHeight, QFontMetrics(font).height() + 1);
}

void TPopupListbox::HandleKey(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Escape) {
        // Both keys only reset the search; the base list does not see them.
        m_search.clear();
        return;
    }
    const QString text = event->text();
    // Control characters such as Return (13) fail this test and reach the base list with the arrow
    // keys.
    if (!text.isEmpty() && text.at(0).unicode() >= 32 && text.at(0).unicode() <= 255 && text.at(0).isPrint()) {
        QStringList items;
        for (int i = 0; i < count(); ++i)
            items << item(i)->text();
        const int found = m_search.type(text.at(0), items);
        if (found >= 0)
            setCurrentRow(found);
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TPopupListbox::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    // The argument is true only when the button was released inside the list.
    m_editor->CloseUp(rect().contains(event->position().toPoint()));
}

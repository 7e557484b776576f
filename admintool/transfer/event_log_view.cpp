/*
 * Sets up the list widget that shows a log's lines through its own delegate and keeps the colours
 * that delegate reads. The log is held by reference and must outlive the view.
 */
#include "admintool/transfer/event_log_view.h"

#include "admintool/shell/object_images.h"
#include "admintool/transfer/event_log_delegate.h"

namespace wyn {

EventLogView::EventLogView(const TEventLog& log, QWidget* parent)
    : QListWidget(parent),
      m_log(log),
      m_icons([](TEventLogType type) { return ObjectImages::instance().eventImage(type); })
{
    setObjectName(QStringLiteral("ELBox"));
    setItemDelegate(new EventLogDelegate(*this));
    // Every line has the same size hint, so Qt need not measure each item of a long log.
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setColours(m_colours);
}

void EventLogView::setColours(const EventLogColours& colours)
{
    m_colours = colours;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, colours.background);
    palette.setColor(QPalette::Text, colours.text);
    setPalette(palette);
    // The time and rule colours are not part of the palette, so a change to them alone needs this
    // explicit repaint.
    viewport()->update();
}

} // namespace wyn

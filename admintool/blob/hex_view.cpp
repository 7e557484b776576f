#include "admintool/blob/hex_view.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace wyn {

namespace {

// Offset, a blank, the digit pairs each followed by a blank, a blank, the characters.
constexpr int kOffsetColumns = 9;
constexpr int kDigitsColumn = kOffsetColumns;
constexpr int kTextColumn = kDigitsColumn + THexView::kBytesPerLine * 3 + 1;

QChar shown(char byte)
{
    const uchar value = uchar(byte);
    return value >= 0x20 && value < 0x7F ? QChar(value) : QChar(u'.');
}

int digitValue(const QString& text)
{
    if (text.size() != 1)
        return -1;
    const char16_t character = text.at(0).toLower().unicode();
    if (character >= u'0' && character <= u'9')
        return character - u'0';
    if (character >= u'a' && character <= u'f')
        return character - u'a' + 10;
    return -1;
}

} // namespace

THexView::THexView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
    updateScrollBar();
}

void THexView::setData(const QByteArray& data)
{
    m_data = data;
    m_caret = 0;
    m_lowNibble = false;
    updateScrollBar();
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void THexView::setCaretPosition(qsizetype position)
{
    m_lowNibble = false;
    moveCaret(position);
}

QString THexView::lineText(int line) const
{
    const qsizetype start = qsizetype(line) * kBytesPerLine;
    QString text = QStringLiteral("%1 ").arg(start, 8, 16, QChar(u'0')).toUpper();
    QString characters;
    for (int column = 0; column < kBytesPerLine; ++column) {
        const qsizetype position = start + column;
        if (position < m_data.size()) {
            text += QStringLiteral("%1 ").arg(uchar(m_data.at(position)), 2, 16, QChar(u'0')).toUpper();
            characters += shown(m_data.at(position));
        } else {
            text += QStringLiteral("   ");
        }
    }
    return text + u' ' + characters;
}

int THexView::lineCount() const
{
    // The caret may stand after the last byte, on a line of its own.
    return int(m_data.size() / kBytesPerLine) + 1;
}

int THexView::lineHeight() const
{
    return fontMetrics().height();
}

int THexView::charWidth() const
{
    return fontMetrics().horizontalAdvance(QLatin1Char('0'));
}

void THexView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setFont(font());
    const int height = lineHeight();
    const int width = charWidth();
    const int ascent = fontMetrics().ascent();
    const int firstLine = verticalScrollBar()->value();
    const int visibleLines = viewport()->height() / height + 1;
    const int caretLine = int(m_caret / kBytesPerLine);
    const QColor colours[] = {QColor(Qt::blue), QColor(0, 0, 128)};
    for (int index = 0; index < visibleLines && firstLine + index < lineCount(); ++index) {
        const int line = firstLine + index;
        const int y = index * height;
        if (line == caretLine)
            painter.fillRect(QRect(0, y, viewport()->width(), height), palette().color(QPalette::ToolTipBase));
        const qsizetype start = qsizetype(line) * kBytesPerLine;
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(0, y + ascent, QStringLiteral("%1").arg(start, 8, 16, QChar(u'0')).toUpper());
        for (int column = 0; column < kBytesPerLine && start + column < m_data.size(); ++column) {
            const char byte = m_data.at(start + column);
            painter.setPen(colours[column % 2]);
            painter.drawText((kDigitsColumn + column * 3) * width, y + ascent,
                             QStringLiteral("%1").arg(uchar(byte), 2, 16, QChar(u'0')).toUpper());
            painter.setPen(palette().color(QPalette::Text));
            painter.drawText((kTextColumn + column) * width, y + ascent, QString(shown(byte)));
        }
        if (line == caretLine && hasFocus()) {
            const int column = int(m_caret % kBytesPerLine);
            const int x = (kDigitsColumn + column * 3 + (m_lowNibble ? 1 : 0)) * width;
            if (m_overwrite)
                painter.drawRect(x, y, width - 1, height - 1);
            else
                painter.fillRect(x, y, 2, height, palette().color(QPalette::Text));
        }
    }
}

void THexView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left: moveCaret(m_caret - 1); return;
    case Qt::Key_Right: moveCaret(m_caret + 1); return;
    case Qt::Key_Up: moveCaret(m_caret - kBytesPerLine); return;
    case Qt::Key_Down: moveCaret(m_caret + kBytesPerLine); return;
    case Qt::Key_Home:
        moveCaret(event->modifiers() & Qt::ControlModifier ? 0 : m_caret - m_caret % kBytesPerLine);
        return;
    case Qt::Key_End:
        moveCaret(event->modifiers() & Qt::ControlModifier ? m_data.size()
                                                           : m_caret - m_caret % kBytesPerLine + kBytesPerLine - 1);
        return;
    case Qt::Key_Insert:
        m_overwrite = !m_overwrite;
        viewport()->update();
        return;
    case Qt::Key_Delete: removeAt(m_caret); return;
    case Qt::Key_Backspace:
        if (m_caret > 0) {
            m_lowNibble = false;
            removeAt(m_caret - 1);
            moveCaret(m_caret - 1);
        }
        return;
    default: break;
    }
    const int digit = digitValue(event->text());
    if (digit < 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    typeDigit(digit);
}

void THexView::typeDigit(int digit)
{
    const bool atEnd = m_caret >= m_data.size();
    if (!m_lowNibble && (atEnd || !m_overwrite))
        m_data.insert(m_caret, char(0));
    uchar byte = uchar(m_data.at(m_caret));
    byte = m_lowNibble ? uchar((byte & 0xF0) | digit) : uchar((byte & 0x0F) | (digit << 4));
    m_data[m_caret] = char(byte);
    if (m_lowNibble) {
        m_lowNibble = false;
        moveCaret(m_caret + 1);
    } else {
        m_lowNibble = true;
    }
    edited();
}

void THexView::removeAt(qsizetype position)
{
    if (position < 0 || position >= m_data.size())
        return;
    m_data.remove(position, 1);
    edited();
}

void THexView::moveCaret(qsizetype position)
{
    m_caret = std::clamp<qsizetype>(position, 0, m_data.size());
    if (m_caret == m_data.size())
        m_lowNibble = false;
    ensureCaretVisible();
    viewport()->update();
}

void THexView::mousePressEvent(QMouseEvent* event)
{
    const int line = verticalScrollBar()->value() + int(event->position().y()) / lineHeight();
    const int x = int(event->position().x()) / charWidth();
    int column = 0;
    if (x >= kTextColumn)
        column = x - kTextColumn;
    else if (x >= kDigitsColumn)
        column = (x - kDigitsColumn) / 3;
    m_lowNibble = false;
    moveCaret(qsizetype(line) * kBytesPerLine + std::min(column, kBytesPerLine - 1));
}

void THexView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBar();
}

void THexView::ensureCaretVisible()
{
    const int line = int(m_caret / kBytesPerLine);
    const int visible = std::max(1, viewport()->height() / lineHeight());
    QScrollBar* bar = verticalScrollBar();
    if (line < bar->value())
        bar->setValue(line);
    else if (line >= bar->value() + visible)
        bar->setValue(line - visible + 1);
}

void THexView::updateScrollBar()
{
    const int visible = std::max(1, viewport()->height() / lineHeight());
    verticalScrollBar()->setRange(0, std::max(0, lineCount() - visible));
    verticalScrollBar()->setPageStep(visible);
}

void THexView::edited()
{
    updateScrollBar();
    viewport()->update();
    emit changed();
}

} // namespace wyn

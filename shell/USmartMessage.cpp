/*
 * Builds a frameless label that stays on top, places it 10 pixels inside the bottom right corner
 * of the primary screen and closes it by timer. The label deletes itself on closing, so the
 * pointer showMessage returns must not be used after that.
 */
#include "shell/USmartMessage.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

TSmartMessage::TSmartMessage(const QString& html) : QLabel(html)
{
    setObjectName(QStringLiteral("SmartMsg"));
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setFixedWidth(280);
    setMargin(6);
    setWindowOpacity(230.0 / 255.0);
    setStyleSheet(QStringLiteral("QLabel#SmartMsg { font-family: Tahoma; font-size: 8pt; border: 1px solid #4C535C; "
                                 "border-radius: 6px; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                 "stop:0 #FFC6AA, stop:1 #FF8040); }"));
}

TSmartMessage* TSmartMessage::showMessage(const QString& html, int maximumMilliseconds)
{
    auto* message = new TSmartMessage(html);
    // The size has to be final before the move, which subtracts width and height from the corner.
    message->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        message->move(area.right() - message->width() - 10, area.bottom() - message->height() - 10);
    }
    message->show();
    // With the message as context object, the timer does nothing if the label is already gone.
    QTimer::singleShot(maximumMilliseconds, message, &QWidget::close);
    return message;
}

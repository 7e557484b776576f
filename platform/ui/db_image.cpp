/*
 * Decodes the field's bytes on a data change into m_picture and scales from that full-size copy on
 * each resize, so repeated resizing does not degrade the image.
 */
#include "platform/ui/db_image.h"

#include "platform/db/field.h"

namespace ui {

DBImage::DBImage(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    m_link.onDataChange = [this] { showField(); };
    m_link.onActiveChange = [this] { showField(); };
}

void DBImage::showField()
{
    // Reset first, so that a NULL field leaves a null pixmap and showScaled() clears the label.
    m_picture = QPixmap();
    db::Field* f = m_link.field();
    if (f && !f->isNull())
        m_picture.loadFromData(f->value().toByteArray());
    showScaled();
}

void DBImage::showScaled()
{
    if (m_picture.isNull())
        clear();
    else
        setPixmap(m_picture.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void DBImage::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    showScaled();
}

} // namespace ui

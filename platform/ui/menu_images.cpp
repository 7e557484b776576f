#include "platform/ui/menu_images.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPixmap>

namespace ui {

MenuImages& MenuImages::instance()
{
    static MenuImages images;
    return images;
}

QString MenuImages::resourcePath(int index)
{
    return QStringLiteral(":/ImgMenuV3/%1.png").arg(index, 3, 10, QLatin1Char('0'));
}

void MenuImages::setImageFolder(const QString& folder)
{
    m_folder = folder;
    m_cache.clear();
}

QString MenuImages::filePath(int index) const
{
    if (QFile::exists(resourcePath(index)))
        return resourcePath(index);
    if (!m_folder.isEmpty()) {
        const QString onDisk = QDir(m_folder).filePath(QStringLiteral("%1.png").arg(index, 3, 10, QLatin1Char('0')));
        if (QFile::exists(onDisk))
            return onDisk;
    }
    return {};
}

bool MenuImages::hasPicture(int index) const
{
    return !filePath(index).isEmpty();
}

QIcon MenuImages::standIn(int index)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // A colour per index, so that neighbouring buttons stay apart.
    painter.setBrush(QColor::fromHsv((index * 47) % 360, 90, 200));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
    painter.end();
    return QIcon(picture);
}

QIcon MenuImages::icon(int index)
{
    if (index < 0)
        return {};
    const auto cached = m_cache.constFind(index);
    if (cached != m_cache.constEnd())
        return cached.value();
    const QString path = filePath(index);
    const QIcon made = path.isEmpty() ? standIn(index) : QIcon(path);
    m_cache.insert(index, made);
    return made;
}

void MenuImages::apply(QObject* root)
{
    if (!root)
        return;
    const auto give = [this](QObject* object) {
        const QVariant index = object->property("imageIndex");
        if (!index.isValid())
            return;
        if (auto* button = qobject_cast<QAbstractButton*>(object))
            button->setIcon(icon(index.toInt()));
        else if (auto* action = qobject_cast<QAction*>(object))
            action->setIcon(icon(index.toInt()));
    };
    give(root);
    for (QObject* child : root->findChildren<QObject*>())
        give(child);
}

} // namespace ui

/*
 * Maps file extensions to type names and icon indexes, posts a form's pending edits and tests
 * person drags. An icon's index is its position in ImgSys, with m_indexes remembering it by type
 * name, so entries must not be removed or reordered.
 */
#include "shell/UMainServices.h"

#include "modules/contacts/UPersonDrag.h"

#include "platform/db/query.h"
#include "platform/ui/component_list.h"

#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QMimeData>
#include <QMimeDatabase>

namespace {

constexpr int kTypeNameLength = 80;

QIcon themeIcon(const QMimeType& type)
{
    // Tries the exact type, its generic family, then plain text; the result is still null if the
    // theme lacks all three.
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
    return icon;
}

} // namespace

int TMainServices::cache(const QString& key, const QIcon& icon)
{
    const auto found = m_indexes.constFind(key);
    if (found != m_indexes.constEnd())
        return *found;
    // Taken before the append: the first icon gets 0, the next 1.
    const int index = int(ImgSys.size());
    ImgSys << icon;
    m_indexes.insert(key, index);
    return index;
}

void TMainServices::LoadSystemIcons()
{
    cache(QStringLiteral("application/octet-stream"), QIcon::fromTheme(QStringLiteral("text-x-generic")));
}

int TMainServices::GetIconIndex(const QString& Extension, unsigned Attribus, QString& TypeFichier)
{
    Q_UNUSED(Attribus);
    // "pdf" and ".pdf" both become "file.pdf"; only the name is matched, so no file need exist.
    const QString extension = Extension.startsWith(u'.') ? Extension : QLatin1Char('.') + Extension;
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("file") + extension, QMimeDatabase::MatchExtension);
    TypeFichier = type.comment().left(kTypeNameLength);
    return cache(type.name(), themeIcon(type));
}

void TMainServices::PostAllQuery(QObject* mForm)
{
    // A null form, or one that owns no component list, is left alone.
    auto* owner = dynamic_cast<ui::ComponentOwner*>(mForm);
    if (!owner)
        return;
    for (QObject* component : owner->components().owned())
        if (auto* query = dynamic_cast<db::Query*>(component))
            if (query->state() == db::DataSetState::Insert || query->state() == db::DataSetState::Edit)
                query->post();
}

bool TMainServices::DragAcceptIndiv(const QDropEvent* event)
{
    return TPersonDrag::fromSearchGrid(event);
}

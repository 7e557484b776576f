/*
 * Keeps a short list of aliases, newest first, and moves it to and from numbered placement
 * entries.
 */
#include "admintool/shell/recent_connections.h"

#include "admintool/shell/window_placement.h"

namespace wyn {

namespace {

QString keyOf(int index)
{
    return QStringLiteral("MRU%1").arg(index);
}

} // namespace

void RecentConnections::add(const QString& alias)
{
    if (alias.trimmed().isEmpty())
        return;
    // Runs backwards so that a removal does not shift the entries still to be checked.
    for (qsizetype i = m_aliases.size() - 1; i >= 0; --i)
        if (m_aliases[i].compare(alias, Qt::CaseInsensitive) == 0)
            m_aliases.removeAt(i);
    m_aliases.prepend(alias);
    while (m_aliases.size() > kMaxCount)
        m_aliases.removeLast();
}

QString RecentConnections::menuText(int index, const QString& alias)
{
    QString escaped = alias;
    // A single & would mark an accelerator: "R&D" at index 0 becomes "&0 R&&D".
    escaped.replace(u'&', QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index).arg(escaped);
}

void RecentConnections::load(const WindowPlacement& placement)
{
    m_aliases.clear();
    for (int i = 0; i < kMaxCount; ++i) {
        const QString alias = placement.extra(keyOf(i));
        if (!alias.isEmpty() && !m_aliases.contains(alias, Qt::CaseInsensitive))
            m_aliases.append(alias);
    }
}

void RecentConnections::store(WindowPlacement& placement) const
{
    // Writes all ten keys; past the end value() gives an empty string, which overwrites an older
    // entry and which load skips.
    for (int i = 0; i < kMaxCount; ++i)
        placement.setExtra(keyOf(i), m_aliases.value(i));
}

} // namespace wyn

#pragma once
// The recent-connections list of the Session menu: at most ten aliases, the
// most recent first, each once (ignoring case).

#include <QString>
#include <QStringList>

namespace wyn {

class WindowPlacement;

class RecentConnections {
public:
    static constexpr int kMaxCount = 10;

    void add(const QString& alias);
    const QStringList& aliases() const { return m_aliases; }
    // "&0 alias", "&1 alias"...: the menu texts with their accelerators.
    static QString menuText(int index, const QString& alias);

    // Kept among the main window's placement extras ("MRU0".."MRU9").
    void load(const WindowPlacement& placement);
    void store(WindowPlacement& placement) const;

private:
    QStringList m_aliases;
};

} // namespace wyn

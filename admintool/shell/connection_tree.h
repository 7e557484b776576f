#pragma once
// The connection manager's tree: one node per stored connection, sorted by
// alias ignoring case, with the database path after the alias in small blue
// type, the active alias in bold. Double click, or Enter without modifiers,
// asks to connect.

#include <QTreeWidget>

#include <functional>

namespace wyn {

class TIBConnections;

class TConnectionTree : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int kPositionRole = Qt::UserRole;
    static constexpr int kStaticTextRole = Qt::UserRole + 1;

    explicit TConnectionTree(QWidget* parent = nullptr);

    // One node per stored connection; the node keeps the connection's store position.
    void rebuild(const TIBConnections& store);
    // Painted bold; compared case-sensitively.
    void setActiveAlias(const QString& alias);
    QString activeAlias() const { return m_activeAlias; }
    // The focused node's store position, or -1.
    int focusedPosition() const;
    QString focusedAlias() const;

    std::function<void(const QString& alias)> onConnectRequest;

protected:
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QString m_activeAlias;
};

} // namespace wyn

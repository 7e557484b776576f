#pragma once
// One zone of the tool region ("Lignes", "Colonnes", "Mesures", "Filtres"):
// its fields as buttons in order, a drop target that marks where a dragged
// field would go.

#include "platform/cube/widgets/field_drag.h"

#include <QFrame>

#include <vector>

class QHBoxLayout;
class QLabel;

namespace cube {

class FieldButton;

class FieldZone : public QFrame {
    Q_OBJECT
public:
    FieldZone(FieldZoneKind kind, const QString& title, QWidget* parent = nullptr);

    FieldZoneKind kind() const { return m_kind; }
    QString title() const;
    // Each field by key and caption, in order.
    void setFields(const std::vector<std::pair<QString, QString>>& fields);
    const std::vector<FieldButton*>& buttons() const { return m_buttons; }
    // Where a drop at the point would insert, -1 while nothing is dragged over.
    int dropIndex() const { return m_dropIndex; }
    int insertIndexAt(const QPoint& position) const;

signals:
    void fieldDropped(const FieldDrag& field, FieldZoneKind to, int index);
    void fieldClicked(FieldButton* button);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    FieldZoneKind m_kind;
    QLabel* m_title = nullptr;
    QHBoxLayout* m_layout = nullptr;
    std::vector<FieldButton*> m_buttons;
    int m_dropIndex = -1;
};

} // namespace cube

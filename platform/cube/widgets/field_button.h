#pragma once
// A field shown in a zone of the tool region: a small button that starts a
// drag when moved, and on a click opens the field's filter or, for a
// measure, the choice of its aggregate.

#include "platform/cube/widgets/field_drag.h"

#include <QPoint>
#include <QToolButton>

namespace cube {

class FieldButton : public QToolButton {
    Q_OBJECT
public:
    FieldButton(const FieldDrag& field, const QString& caption, QWidget* parent = nullptr);

    const FieldDrag& field() const { return m_field; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    FieldDrag m_field;
    QPoint m_pressPosition;
};

} // namespace cube

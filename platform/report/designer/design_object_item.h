#pragma once
// An object on the designer's canvas, drawn by the page painter as it
// prints (a memo with its expressions as written), or, for a kind the engine
// does not know, as a hatched rectangle with the kind's name. Selected, it
// shows handles to resize it; it moves with the others of the selection.

#include "platform/report/opaque_xml.h"
#include "platform/report/prepared_item.h"
#include "platform/report/report_object.h"

#include <QGraphicsItem>

namespace report {

class DesignPageScene;

class DesignObjectItem : public QGraphicsItem {
public:
    enum { Type = UserType + 2 };

    explicit DesignObjectItem(const QString& name, QGraphicsItem* parent = nullptr);

    void setObject(const ReportObject& object);
    void setOpaque(const OpaqueElement& element);
    QString name() const { return m_name; }
    // Its place and size on its band, as the canvas shows it now.
    QRectF bandRect() const { return QRectF(pos(), m_size); }
    void setBandRect(const QRectF& rect);

    static PreparedItem preparedItem(const ReportObject& object);

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    enum Handle { NoHandle = -1, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };
    QRectF handleRect(int handle, double scale) const;
    int handleAt(QPointF position) const;
    double viewScale() const;
    DesignPageScene* pageScene() const;

    QString m_name;
    QSizeF m_size;
    PreparedItem m_prepared;
    QString m_opaqueKind; // set for an element kept as XML
    int m_resizing = NoHandle;
    QRectF m_resizeStart;
};

} // namespace report

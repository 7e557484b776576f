#pragma once
// A band on the designer's canvas: its area across the printable width, its
// caption above it ("MasterData1: QSuivi"), and its lower edge, which a
// drag moves to change its height. Its objects are its children, so that
// they follow it when the bands above it grow or shrink.

#include "platform/report/report_band.h"

#include <QGraphicsItem>

namespace report {

class DesignPageScene;

class DesignBandItem : public QGraphicsItem {
public:
    enum { Type = UserType + 1 };
    static constexpr double captionHeight = 16;

    DesignBandItem(int index, double width, QGraphicsItem* parent = nullptr);

    void setBand(const ReportBand& band, double width);
    int index() const { return m_index; }
    double height() const { return m_height; }
    QString caption() const { return m_caption; }
    static QString captionOf(const ReportBand& band);

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    bool isOnLowerEdge(QPointF position) const;

    int m_index;
    double m_width;
    double m_height = 0;
    QString m_caption;
    bool m_resizing = false;
};

} // namespace report

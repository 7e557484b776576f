#pragma once
// One page of the edited template on the canvas: the paper with its margins
// and grid, the bands in the order they print, their objects, and the guides
// of the page. It follows the document's changes in place, and gives the
// document one command for each drag, resize or drawn object.

#include "platform/report/designer/snap_rules.h"
#include "platform/report/report_object.h"

#include <QGraphicsScene>
#include <QHash>

#include <optional>

class QGraphicsRectItem;

namespace report {

class DesignBandItem;
class DesignDocument;
class DesignObjectItem;

class DesignPageScene : public QGraphicsScene {
    Q_OBJECT
public:
    DesignPageScene(DesignDocument& document, int page, QObject* parent = nullptr);
    ~DesignPageScene() override;

    int page() const { return m_page; }
    // Brings the items in line with the document's page.
    void refresh();
    void showSelection(const QStringList& names);
    DesignObjectItem* itemNamed(const QString& name) const { return m_objects.value(name); }
    DesignBandItem* bandItem(int index) const;
    QPointF printableOrigin() const;

    const SnapRules& snapRules() const { return m_snap; }
    void setGrid(double size, bool snap);
    void addGuide(Qt::Orientation orientation, double position);
    void clearGuides();
    void setGuidesVisible(bool visible);
    bool isDragging() const { return m_dragging; }
    void setDragging(bool dragging) { m_dragging = dragging; }

    // The next click or drawn rectangle on a band makes an object of that kind.
    void setInsertTool(std::optional<ObjectKind> kind) { m_tool = kind; }
    std::optional<ObjectKind> insertTool() const { return m_tool; }
    static QSizeF defaultSize(ObjectKind kind);

    // Called by the items when a mouse gesture ends.
    void commitGeometry(const QString& text);
    // The other members of its group follow a resized object, scaled as one.
    void commitResize(const QString& name);
    void commitBandHeight(int band, double height);

signals:
    void insertFinished();
    void objectDoubleClicked(const QString& name);

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void refreshBands();
    void refreshObjects();
    QSizeF paperSize() const;
    int bandAt(QPointF scenePosition) const;
    void finishInsert(QPointF scenePosition);
    void selectionToDocument();

    DesignDocument& m_document;
    int m_page;
    SnapRules m_snap;
    bool m_guidesVisible = true;
    bool m_dragging = false;
    bool m_syncingSelection = false;
    std::vector<DesignBandItem*> m_bands;
    QGraphicsRectItem* m_pageArea = nullptr; // parent of the page's own objects
    QHash<QString, DesignObjectItem*> m_objects;
    std::optional<ObjectKind> m_tool;
    int m_insertBand = -1;
    QPointF m_insertStart; // on the band
    QGraphicsRectItem* m_insertFrame = nullptr;
};

} // namespace report

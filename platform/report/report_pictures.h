#pragma once
// The pictures a window publishes for the objects of its reports that show
// its own widgets (an analysis cube's grid or chart), by name, as datasets
// are published. The objects cannot paint a live widget while the pages are
// prepared, often on a thread of their own: as a preparation starts, each such
// object's picture is drawn once at its size, on the GUI thread, and every
// pass prints that drawing, so that the pages show the cube as it stood when
// the report started.

#include "platform/report/report_template.h"

#include <QByteArray>
#include <QHash>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>

class QPainter;

namespace report {

class ReportPictures {
public:
    // Paints the published picture into the rectangle; always called on the
    // GUI thread. A painter whose source went away paints nothing.
    using Painter = std::function<void(QPainter& painter, const QRectF& rect)>;

    void publish(const QString& name, Painter painter);
    void clear() { m_painters.clear(); }
    bool contains(const QString& name) const { return m_painters.contains(name.toUpper()); }
    bool isEmpty() const { return m_painters.isEmpty(); }

    // The drawings of the template's cube objects, by object name (upper
    // case), each at its object's size; an object whose name nobody
    // published is left out and named in missing. Drawn on the GUI thread,
    // the calling thread waiting (a preparation that gives up waiting, see
    // ChartRenderer::setGiveUpTest, gets no drawing and the reason).
    QHash<QString, QByteArray> draw(const ReportTemplate& reportTemplate, QStringList& missing) const;

    // The published name an object prints.
    static QString sourceOf(const ReportObject& object);
    static bool isCubeObject(const ReportObject& object);

private:
    QHash<QString, Painter> m_painters; // by upper-case name
};

} // namespace report

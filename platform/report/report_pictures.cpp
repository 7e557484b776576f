/*
 * Turns an analysis cube's live grid or chart into recorded drawings that a report can print.
 * Painters are registered by upper-case name; draw matches them with the cube objects of a
 * template, on its pages and in its bands, and records each match at the object's size. The
 * recording runs on the GUI thread while the calling thread waits on a semaphore, and both share
 * one heap-held result.
 */
#include "platform/report/report_pictures.h"

#include "platform/report/chart_renderer.h"
#include "platform/report/drawing_picture.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPainter>
#include <QSemaphore>
#include <QThread>

#include <memory>
#include <utility>
#include <vector>

namespace report {

namespace {

struct Wanted {
    QString objectName;
    QString source;
    QSizeF size;
};

// Both names are upper-cased here, so that the source matches the keys made by publish whatever
// case the template uses.
void collect(const std::vector<ReportObject>& objects, std::vector<Wanted>& wanted)
{
    for (const ReportObject& object : objects)
        if (ReportPictures::isCubeObject(object))
            wanted.push_back({object.name.toUpper(), ReportPictures::sourceOf(object).toUpper(),
                              QSizeF(object.width, object.height)});
}

// Shared with the GUI thread's call, which may run after the caller gave up.
struct GuiDrawings {
    // Released once, after the last picture is stored; the waiting thread reads the hash only
    // after acquiring it.
    QSemaphore done;
    QHash<QString, QByteArray> pictures;
};

} // namespace

void ReportPictures::publish(const QString& name, Painter painter)
{
    m_painters.insert(name.toUpper(), std::move(painter));
}

QString ReportPictures::sourceOf(const ReportObject& object)
{
    return object.pictureSource.isEmpty() ? object.name : object.pictureSource;
}

bool ReportPictures::isCubeObject(const ReportObject& object)
{
    return object.kind == ObjectKind::CubeGrid || object.kind == ObjectKind::CubeChart;
}

QHash<QString, QByteArray> ReportPictures::draw(const ReportTemplate& reportTemplate, QStringList& missing) const
{
    std::vector<Wanted> wanted;
    for (const ReportPage& page : reportTemplate.pages) {
        collect(page.objects, wanted);
        for (const ReportBand& band : page.bands)
            collect(band.objects, wanted);
    }
    std::vector<std::pair<Wanted, Painter>> jobs;
    for (const Wanted& object : wanted) {
        const auto painter = m_painters.constFind(object.source);
        // An object with no width or no height counts as missing too, even when its name is
        // published.
        if (painter == m_painters.constEnd() || object.size.isEmpty())
            missing << object.objectName;
        else
            jobs.emplace_back(object, *painter);
    }
    if (jobs.empty())
        return {};

    auto drawings = std::make_shared<GuiDrawings>();
    // The jobs are captured by value: the queued call may run after draw has returned and its
    // locals are gone.
    auto drawAll = [drawings, jobs] {
        for (const auto& [object, painter] : jobs)
            drawings->pictures.insert(object.objectName, DrawingPicture::record(object.size, [&](QPainter& target) {
                                          painter(target, QRectF(QPointF(0, 0), object.size));
                                      }));
        drawings->done.release();
    };
    QCoreApplication* application = QCoreApplication::instance();
    // On the GUI thread itself a queued call could not run while this function waited, so the
    // drawing is done directly.
    if (!application || QThread::currentThread() == application->thread()) {
        drawAll();
        return drawings->pictures;
    }
    // A blocking queued call would never end if the GUI thread waited for
    // this one: the wait polls the preparation's give-up test instead.
    QMetaObject::invokeMethod(application, drawAll, Qt::QueuedConnection);
    while (!drawings->done.tryAcquire(1, 20)) {
        if (ChartRenderer::givingUp()) {
            for (const auto& [object, painter] : jobs)
                missing << object.objectName;
            return {};
        }
    }
    return drawings->pictures;
}

} // namespace report

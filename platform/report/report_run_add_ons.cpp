// The run's cross-tab, chart and barcode objects: their values read from the
// report's datasets and expressions, drawn by their renderers; and the cube
// objects, which print the pictures drawn as the preparation started.

#include "platform/report/barcode_renderer.h"
#include "platform/report/chart_renderer.h"
#include "platform/report/cross_tab_data.h"
#include "platform/report/cross_tab_layout.h"
#include "platform/report/expression.h"
#include "platform/report/expression_value.h"
#include "platform/report/report_datasets.h"
#include "platform/report/report_error.h"
#include "platform/report/report_pictures.h"
#include "platform/report/report_run.h"
#include "platform/report/report_script.h"

#include "platform/db/dataset.h"

namespace report {

namespace {

// A series source as templates write it: bare, or in <> or [].
QString bareExpression(QString source)
{
    // Only one outer pair of delimiters comes off, with the blanks on both sides of it: " [ Amount
    // ] " becomes "Amount". Text without a matching pair is only trimmed.
    source = source.trimmed();
    if ((source.startsWith('<') && source.endsWith('>')) || (source.startsWith('[') && source.endsWith(']')))
        source = source.mid(1, source.size() - 2).trimmed();
    return source;
}

// Takes the object's place when a barcode, chart or cube object has nothing to draw, so the spot
// stays visible on the page. The rectangle keeps the object's own coordinates, relative to its
// band.
PreparedItem emptyFrame(const ReportObject& object)
{
    PreparedItem frame;
    frame.kind = PreparedItem::Kind::Shape;
    frame.shape = ShapeKind::Rectangle;
    frame.rect = QRectF(object.left, object.top, object.width, object.height);
    frame.frame.width = 1;
    frame.frame.color = QColor(Qt::black);
    return frame;
}

} // namespace

void ReportRun::warn(const QString& warning)
{
    // Compared by full text: a barcode that fails with the same value on fifty rows warns once,
    // while two different bad values give two warnings.
    if (!m_warnings.contains(warning))
        m_warnings << warning;
}

bool ReportRun::holdsCrossTab(const ReportBand& band)
{
    // A hidden cross-tab does not count, so a band holding only hidden ones answers false.
    for (const ReportObject& object : band.objects)
        if (object.kind == ObjectKind::CrossTab && object.visible)
            return true;
    return false;
}

double ReportRun::roomBelow(double objectTop) const
{
    // m_y is where the band goes on the page and objectTop is measured inside the band, so both
    // are taken off. With a printable height of 1000, footers of 40 and 20, m_y at 300 and
    // objectTop at 10, 630 remain. Absent or hidden footers count as 0, and the result is not
    // clamped, so it can be negative.
    return printableHeight() - bandHeightOf(m_pageFooter) - bandHeightOf(m_columnFooter) - m_y - objectTop;
}

double ReportRun::roomOnNextPage() const
{
    // Counts from this page's content top, taking the next page's headers to be as high as the
    // current ones.
    return printableHeight() - bandHeightOf(m_pageFooter) - bandHeightOf(m_columnFooter) - m_contentTop;
}

void ReportRun::renderBarcode(const ReportObject& object, std::vector<PreparedItem>& items)
{
    const QString value = memoText(object).trimmed();
    QString reason;
    if (!BarcodeRenderer::render(object, value, items, reason)) {
        items.push_back(emptyFrame(object));
        warn(QStringLiteral("Code-barres \"%1\" : la valeur \"%2\" ne peut être codée (%3)")
                 .arg(object.name, value, reason));
    }
}

// Each point evaluates both expressions with this run as their context while the dataset moves row
// by row, so the scan must hand the dataset back on the row where it found it.
std::vector<ChartPoint> ReportRun::chartPoints(const ChartSeries& series)
{
    if (series.dataKind == ChartDataKind::Fixed)
        return ChartRenderer::fixedPoints(series);
    std::vector<ChartPoint> points;
    db::DataSet* dataSet = m_dataSets.find(series.dataSetName);
    if (!dataSet)
        throw ReportError(QStringLiteral("Jeu de données \"%1\" inconnu").arg(series.dataSetName));
    // A dataset opened here stays open when the method returns.
    if (!dataSet->active())
        dataSet->open();
    // Both sources are parsed before the controls are disabled, so a parse error thrown here
    // leaves nothing to restore.
    const Expression category(bareExpression(series.categorySource));
    const Expression value(bareExpression(series.valueSource));
    const db::Bookmark position = dataSet->bookmark();
    dataSet->disableControls();
    try {
        for (dataSet->first(); !dataSet->eof(); dataSet->next()) {
            // Tested before adding, so exactly maximumRows points are accepted and the next row
            // throws. The throw passes through the catch below, which puts the row back.
            if (points.size() >= size_t(CrossTabData::maximumRows))
                throw ReportError(QStringLiteral("Trop de valeurs pour la série \"%1\"").arg(series.name));
            points.push_back(
                {ExpressionValue::toText(category.evaluate(*this)), ExpressionValue::toNumber(value.evaluate(*this))});
        }
    } catch (...) {
        // The row is restored before the controls come back on, so that attached views do not show
        // the scan's last position. The normal exit keeps the same order.
        dataSet->gotoBookmark(position);
        dataSet->enableControls();
        throw;
    }
    dataSet->gotoBookmark(position);
    dataSet->enableControls();
    return points;
}

void ReportRun::renderChart(const ReportObject& object, std::vector<PreparedItem>& items)
{
    std::vector<ChartPoints> series;
    try {
        for (const ChartSeries& definition : object.chart.series) {
            // Every series is read and ordered before drawing starts. A ReportError from any of
            // them stops the chart and is thrown again with the object's name added; other
            // exceptions pass unchanged.
            ChartPoints points = chartPoints(definition);
            ChartRenderer::order(definition, points);
            series.push_back(std::move(points));
        }
    } catch (const ReportError& error) {
        throw ReportError(QStringLiteral("%1 dans le graphique \"%2\"").arg(error.message(), object.name));
    }
    QString reason;
    if (auto picture = ChartRenderer::render(object, series, reason)) {
        items.push_back(std::move(*picture));
        return;
    }
    items.push_back(emptyFrame(object));
    warn(QStringLiteral("Graphique \"%1\" non dessiné : %2").arg(object.name, reason));
}

void ReportRun::renderCubePicture(const ReportObject& object, std::vector<PreparedItem>& items)
{
    // Names are looked up in upper case, as the map is keyed. No map, an unknown name and an empty
    // picture all end in the same frame and warning.
    const QByteArray picture = m_cubePictures ? m_cubePictures->value(object.name.toUpper()) : QByteArray();
    if (picture.isEmpty()) {
        items.push_back(emptyFrame(object));
        warn(QStringLiteral("Objet \"%1\" vide : aucune fenêtre ne publie \"%2\"")
                 .arg(object.name, ReportPictures::sourceOf(object)));
        return;
    }
    PreparedItem item;
    item.kind = PreparedItem::Kind::Picture;
    item.rect = QRectF(object.left, object.top, object.width, object.height);
    item.frame = object.frame;
    // The picture fills the object's rectangle exactly, even if that changes its proportions.
    item.stretchPicture = true;
    item.keepAspectRatio = false;
    item.picture = picture;
    items.push_back(std::move(item));
}

void ReportRun::renderCrossTab(const ReportObject& object, std::vector<PreparedItem>& items)
{
    CrossTabData data(object.crossTab);
    try {
        if (object.crossTab.fromScript) {
            // Without a script no values are added, and the layout is still made from the empty
            // data.
            if (m_script)
                for (const CrossTabValues& values : m_script->crossTabValues(object.name))
                    data.add(values.rows, values.columns, values.cells);
        } else {
            db::DataSet* dataSet = m_dataSets.find(object.dataSetName);
            if (!dataSet)
                throw ReportError(QStringLiteral("Jeu de données \"%1\" inconnu").arg(object.dataSetName));
            data.addDataSet(*dataSet);
        }
    } catch (const ReportError& error) {
        throw ReportError(QStringLiteral("%1 dans le tableau croisé \"%2\"").arg(error.message(), object.name));
    }
    const cube::SliceResult result = data.compute();
    const CrossTabLayout layout(object, result);
    // The first piece must fit in what is left of this page below the object, the later ones in
    // the room of a following page. The code below relies on getting at least one piece.
    std::vector<CrossTabPiece> pieces =
        layout.pieces(printableWidth() - object.left, roomBelow(object.top), roomOnNextPage());
    // Every piece moves right by the object's left, but only the first moves down by its top,
    // since the others do not start below the object's place in this band. With left 20 and top
    // 50, an item at (0, 0) lands at (20, 50) in the first piece and at (20, 0) in the second.
    for (CrossTabPiece& piece : pieces)
        for (PreparedItem& item : piece.items)
            item.rect.translate(object.left, 0);
    for (PreparedItem& item : pieces.front().items) {
        item.rect.translate(0, object.top);
        items.push_back(std::move(item));
    }
    // Added to the list rather than replacing it, so that two cross-tabs in one band both keep
    // their remaining pieces.
    m_continuations.insert(m_continuations.end(), std::make_move_iterator(pieces.begin() + 1),
                           std::make_move_iterator(pieces.end()));
}

} // namespace report

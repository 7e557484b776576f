/*
 * Turns designer objects into clipboard data and back by wrapping them in a small report template.
 * Both directions must agree on its shape, one page with one band, since reading refuses anything
 * else.
 */
#include "platform/report/designer/design_clipboard.h"

#include "platform/report/fr3_reader.h"
#include "platform/report/fr3_writer.h"
#include "platform/report/report_error.h"

#include <QMimeData>

namespace report {

namespace {

const QString kFragmentBand = QStringLiteral("Fragment");

} // namespace

// The fragment is a template of one band holding the objects: the reader
// and writer of templates serve it unchanged.
std::unique_ptr<QMimeData> DesignClipboard::toMimeData(const DesignFragment& fragment)
{
    ReportTemplate holder;
    ReportPage page;
    page.name = kFragmentBand;
    ReportBand band;
    band.kind = BandKind::Child;
    band.name = kFragmentBand;
    band.objects = fragment.objects;
    band.opaque.elements = fragment.opaque;
    // Positions from the original container mean nothing here, so the elements are placed after
    // the known objects: with three objects, position 3.
    for (OpaqueElement& element : band.opaque.elements)
        element.position = int(band.objects.size());
    page.bands.push_back(band);
    holder.pages.push_back(page);
    const QByteArray xml = Fr3Writer().write(holder);
    auto data = std::make_unique<QMimeData>();
    data->setData(mimeType(), xml);
    data->setText(QString::fromUtf8(xml));
    return data;
}

std::optional<DesignFragment> DesignClipboard::fromMimeData(const QMimeData* data)
{
    if (!data)
        return std::nullopt;
    QByteArray xml = data->data(mimeType());
    // Our own type wins; plain text is tried only if it contains the report tag, which spares
    // parsing ordinary text.
    if (xml.isEmpty() && data->hasText() && data->text().contains(QLatin1String("<TfrxReport")))
        xml = data->text().toUtf8();
    if (xml.isEmpty())
        return std::nullopt;
    ReportTemplate holder;
    try {
        holder = Fr3Reader().readBytes(xml, QStringLiteral("presse-papiers"));
    } catch (const ReportError&) {
        return std::nullopt; // text that only looks like ours
    }
    // A report with several pages or bands, copied as text, is not a fragment and is refused.
    if (holder.pages.size() != 1 || holder.pages[0].bands.size() != 1)
        return std::nullopt;
    const ReportBand& band = holder.pages[0].bands[0];
    return DesignFragment{band.objects, band.opaque.elements};
}

} // namespace report

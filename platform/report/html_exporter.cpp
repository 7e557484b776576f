/*
 * Turns prepared pages into a single HTML string, which can also be saved to a file. Each page
 * becomes a relatively positioned box, and its items become absolutely positioned elements inside
 * it, in the order the page holds them. Pictures are embedded as base64 data, so the result refers
 * to no image file beside it. An item with nothing to show yields an empty string, which the page
 * loop skips.
 */
#include "platform/report/html_exporter.h"

#include "platform/report/drawing_picture.h"

#include "platform/report/report_error.h"

#include <QSaveFile>

namespace report {

namespace {

// The C locale of QString::number keeps the decimal point a dot, as CSS needs: 12.34 gives
// "12.3px".
QString px(double units)
{
    return QString::number(units, 'f', 1) + QLatin1String("px");
}

QString alignment(HorizontalAlign align)
{
    switch (align) {
    case HorizontalAlign::Right: return QStringLiteral("right");
    case HorizontalAlign::Center: return QStringLiteral("center");
    case HorizontalAlign::Justify: return QStringLiteral("justify");
    // Left leaves the switch for the final return, which also serves as the default.
    case HorizontalAlign::Left: break;
    }
    return QStringLiteral("left");
}

QString itemHtml(const PreparedItem& item)
{
    QString style = QStringLiteral("position:absolute;left:%1;top:%2;width:%3;height:%4;")
                        .arg(px(item.rect.left()), px(item.rect.top()), px(item.rect.width()), px(item.rect.height()));
    if (item.kind == PreparedItem::Kind::Line && !item.frame.color.isValid())
        return {}; // a line without a colour draws nothing
    // The line is the top border of an empty box. The later "height:0" overrides the height
    // already in the style, so only the width counts.
    if (item.kind == PreparedItem::Kind::Line)
        return QStringLiteral("<div style=\"%1border-top:1px solid %2;height:0\"></div>")
            .arg(style, item.frame.color.name());
    // A picture item without data falls through to the kind test below and gives nothing.
    if (item.kind == PreparedItem::Kind::Picture && !item.picture.isEmpty())
        return QStringLiteral("<img style=\"%1\" src=\"data:image;base64,%2\">")
            .arg(style, QString::fromLatin1(DrawingPicture::toEncodedImage(item.picture, item.rect.size()).toBase64()));
    if (item.kind != PreparedItem::Kind::Text && item.kind != PreparedItem::Kind::RichText)
        return {};
    // The font size is in points, while the position and size are in pixels.
    style += QStringLiteral("font-family:'%1';font-size:%2pt;color:%3;text-align:%4;overflow:hidden;")
                 .arg(item.font.name.toHtmlEscaped(), QString::number(item.font.size), item.font.color.name(),
                      alignment(item.horizontalAlign));
    if (item.font.bold)
        style += QLatin1String("font-weight:bold;");
    if (item.font.italic)
        style += QLatin1String("font-style:italic;");
    if (item.fill.isValid())
        style += QStringLiteral("background:%1;").arg(item.fill.name());
    if (!item.wordWrap)
        style += QLatin1String("white-space:nowrap;");
    // CSS turns clockwise for positive angles, so the minus makes a rotation of 90 a quarter turn
    // counter-clockwise.
    if (item.rotation != 0)
        style += QStringLiteral("transform:rotate(-%1deg);").arg(item.rotation);
    // Escaping comes before the line breaks are replaced, or the "<br>" tags would be escaped too:
    // "a<b" and "c" on two lines give "a&lt;b<br>c".
    const QString content = item.kind == PreparedItem::Kind::RichText
        ? item.text
        : item.text.toHtmlEscaped().replace(QLatin1String("\n"), QLatin1String("<br>"));
    // One arg call with both values fills the places in a single pass, so a "%1" inside the text
    // stays as it is.
    return QStringLiteral("<div style=\"%1\">%2</div>").arg(style, content);
}

} // namespace

QString HtmlExporter::toHtml(const PreparedReport& report, const QString& title) const
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head>\n"
                                  "<body style=\"background:#888\">\n")
                       .arg(title.toHtmlEscaped());
    for (const PreparedPage& page : report.pages()) {
        html += QStringLiteral("<div class=\"page\" style=\"position:relative;background:white;margin:10px "
                               "auto;width:%1;height:%2\">\n")
                    .arg(px(page.widthUnits()), px(page.heightUnits()));
        for (const PreparedItem& item : page.items) {
            const QString element = itemHtml(item);
            if (!element.isEmpty())
                html += element + QLatin1Char('\n');
        }
        html += QLatin1String("</div>\n");
    }
    html += QLatin1String("</body></html>\n");
    return html;
}

void HtmlExporter::exportToFile(const PreparedReport& report, const QString& path, const QString& title) const
{
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a failed open or write leaves an existing
    // file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(toHtml(report, title).toUtf8()) < 0 || !file.commit())
        throw ReportError(QStringLiteral("Export impossible vers \"%1\" : %2").arg(path, file.errorString()));
}

} // namespace report

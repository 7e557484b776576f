/*
 * Encodes a barcode value with zint and turns the vector result into filled rectangles and texts
 * for the report. render looks up the symbology, encodes, works out the scale from modules to
 * template units, has zint lay out linear bars again for the wanted height, then converts each
 * rectangle and string. Positions are computed in the unrotated symbol, turned by rotated and then
 * moved to the object's corner. Items are added only after the last step that can fail, so a false
 * return leaves the list as it was.
 */
#include "platform/report/barcode_renderer.h"

#include <QHash>

#include <memory>
#include <zint.h>

namespace report {

namespace {

// Frees the symbol on each way out of render, and its vector output with it, so pointers into the
// vector must not be kept.
struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

// Keys are in lower case, so a bar type must be lowered before the lookup. Several names share one
// symbology, such as EAN-8 and EAN-13, so the number does not lead back to the name.
const QHash<QString, int>& symbologies()
{
    static const QHash<QString, int> table{
        {QStringLiteral("bccode_2_5_interleaved"), BARCODE_C25INTER},
        {QStringLiteral("bccode_2_5_industrial"), BARCODE_C25IND},
        {QStringLiteral("bccode_2_5_matrix"), BARCODE_C25STANDARD},
        {QStringLiteral("bccode39"), BARCODE_CODE39},
        {QStringLiteral("bccode39extended"), BARCODE_EXCODE39},
        {QStringLiteral("bccode128"), BARCODE_CODE128},
        {QStringLiteral("bccode128a"), BARCODE_CODE128},
        {QStringLiteral("bccode128b"), BARCODE_CODE128B},
        {QStringLiteral("bccode128c"), BARCODE_CODE128},
        {QStringLiteral("bccode93"), BARCODE_CODE93},
        {QStringLiteral("bccode93extended"), BARCODE_CODE93},
        {QStringLiteral("bccodemsi"), BARCODE_MSI_PLESSEY},
        {QStringLiteral("bccodepostnet"), BARCODE_POSTNET},
        {QStringLiteral("bccodecodabar"), BARCODE_CODABAR},
        {QStringLiteral("bccodeean8"), BARCODE_EANX},
        {QStringLiteral("bccodeean13"), BARCODE_EANX},
        {QStringLiteral("bccodeupc_a"), BARCODE_UPCA},
        {QStringLiteral("bccodeupc_e0"), BARCODE_UPCE},
        {QStringLiteral("bccodeupc_e1"), BARCODE_UPCE},
        {QStringLiteral("bccodeean128"), BARCODE_GS1_128},
        {QStringLiteral("bccodeean128a"), BARCODE_GS1_128},
        {QStringLiteral("bccodeean128b"), BARCODE_GS1_128},
        {QStringLiteral("bccodeean128c"), BARCODE_GS1_128},
        {QStringLiteral("bccodeqr"), BARCODE_QRCODE},
        {QStringLiteral("bccodepdf417"), BARCODE_PDF417},
        {QStringLiteral("bccodedatamatrix"), BARCODE_DATAMATRIX},
        {QStringLiteral("bccodeaztec"), BARCODE_AZTEC},
    };
    return table;
}

// Digits the kind computes its check digit from, when the template asks for it.
int digitsBeforeCheck(const QString& barType)
{
    const QString type = barType.toLower();
    if (type == QLatin1String("bccodeean13"))
        return 12;
    if (type == QLatin1String("bccodeean8"))
        return 7;
    if (type == QLatin1String("bccodeupc_a"))
        return 11;
    return 0;
}

QString encodedValue(const BarcodeSettings& settings, const QString& value)
{
    // With calcCheckSum on, a 13-character bcCodeEAN13 value is cut to its first 12. A value of
    // any other length, or of a kind that gives 0 here, goes to the encoder unchanged.
    const int digits = digitsBeforeCheck(settings.barType);
    if (settings.calcCheckSum && digits > 0 && value.size() == digits + 1)
        return value.left(digits); // the encoder computes the check digit again
    return value;
}

// Kinds where a check digit is optional; the encoder adds it on request.
bool takesOptionalCheckDigit(int symbology)
{
    return symbology == BARCODE_CODE39 || symbology == BARCODE_EXCODE39 || symbology == BARCODE_C25INTER
        || symbology == BARCODE_C25IND || symbology == BARCODE_C25STANDARD || symbology == BARCODE_MSI_PLESSEY;
}

// Places a rectangle of the unrotated symbol (width by height) into the
// object turned counter-clockwise by a quarter-turn multiple.
QRectF rotated(const QRectF& r, double width, double height, int rotation)
{
    // width and height are those of the unrotated symbol. With 100 by 40 and a rectangle at (10,
    // 5) sized 20 by 30, a turn of 90 gives (5, 100 - 10 - 20 = 70) sized 30 by 20. Angles other
    // than these three leave the rectangle as it is.
    switch (rotation) {
    case 90: return QRectF(r.y(), width - r.x() - r.width(), r.height(), r.width());
    case 180: return QRectF(width - r.x() - r.width(), height - r.y() - r.height(), r.width(), r.height());
    case 270: return QRectF(height - r.y() - r.height(), r.x(), r.height(), r.width());
    default: return r;
    }
}

PreparedItem bar(const QRectF& rect, const QColor& color)
{
    PreparedItem item;
    item.kind = PreparedItem::Kind::Shape;
    item.shape = ShapeKind::Rectangle;
    item.rect = rect;
    item.fill = color;
    item.frame.width = 0; // no outline: the rectangle is the bar
    return item;
}

} // namespace

std::optional<int> BarcodeRenderer::symbology(const QString& barType)
{
    const auto found = symbologies().constFind(barType.toLower());
    if (found == symbologies().constEnd())
        return std::nullopt;
    return *found;
}

bool BarcodeRenderer::isTwoDimensional(int symbology)
{
    return symbology == BARCODE_QRCODE || symbology == BARCODE_PDF417 || symbology == BARCODE_DATAMATRIX
        || symbology == BARCODE_AZTEC;
}

// reason is written only when false is returned; on success it keeps what the caller had in it.
bool BarcodeRenderer::render(const ReportObject& object, const QString& value, std::vector<PreparedItem>& items,
                             QString& reason)
{
    const BarcodeSettings& settings = object.barcode;
    const std::optional<int> kind = symbology(settings.barType);
    if (!kind) {
        reason = QStringLiteral("type de code-barres \"%1\" inconnu").arg(settings.barType);
        return false;
    }
    if (value.isEmpty()) {
        reason = QStringLiteral("valeur vide");
        return false;
    }
    Symbol symbol(ZBarcode_Create());
    symbol->symbology = *kind;
    symbol->scale = 0.5f; // one unit of the vector output per module
    symbol->show_hrt = settings.showText ? 1 : 0;
    // zint reads option_2 differently for each symbology (for QR codes it is the version), so it
    // is set only for kinds where it requests a check digit.
    if (settings.calcCheckSum && takesOptionalCheckDigit(*kind))
        symbol->option_2 = 1;
    const QByteArray data = encodedValue(settings, value).toUtf8();
    const int encoded =
        ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
    // Codes below ZINT_ERROR are warnings and leave a usable symbol. The order matters: the vector
    // can only be built from an encoded symbol.
    if (encoded >= ZINT_ERROR || ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector) {
        reason = QString::fromUtf8(symbol->errtxt);
        return false;
    }

    const bool quarterTurn = object.rotation == 90 || object.rotation == 270;
    const double width = quarterTurn ? object.height : object.width; // of the unrotated symbol
    const double height = quarterTurn ? object.width : object.height;
    const bool twoDimensional = isTwoDimensional(*kind);
    // With autoSize the zoom is the module size and the object's sides do not count. Otherwise the
    // symbol is fitted: 200 units in a width of 300 give a scale of 1.5. Two-dimensional kinds
    // take the smaller ratio, so that they stay within both sides with their proportions kept.
    double scale = settings.zoom;
    if (!settings.autoSize)
        scale = twoDimensional ? qMin(width / symbol->vector->width, height / symbol->vector->height)
                               : width / symbol->vector->width;
    if (!twoDimensional) {
        // The bars take the object's height less what the text needs below them.
        const double textHeight = symbol->vector->height - symbol->height;
        // Counted in modules: a height of 60 at scale 1.5 with 10 units of text leaves 60 / 1.5 -
        // 10 = 30 for the bars. The minimum of 1 keeps the bar height positive when the text needs
        // all the room.
        symbol->height = float(qMax(1.0, height / scale - textHeight));
        // The first vector was laid out for the old height, so it is built again before its
        // rectangles and strings are read.
        if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR) {
            reason = QString::fromUtf8(symbol->errtxt);
            return false;
        }
    }

    const QPointF origin(object.left, object.top);
    const QColor ink = object.font.color.isValid() ? object.font.color : QColor(Qt::black);
    // The background precedes the bars in the list. It is not rotated, because the object's width
    // and height already describe the turned symbol.
    if (object.fill.isValid())
        items.push_back(bar(QRectF(origin, QSizeF(object.width, object.height)), object.fill));
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
        const QRectF unrotated(r->x * scale, r->y * scale, r->width * scale, r->height * scale);
        items.push_back(bar(rotated(unrotated, width, height, object.rotation).translated(origin), ink));
    }
    for (const zint_vector_string* s = symbol->vector->strings; s; s = s->next) {
        PreparedItem text;
        text.kind = PreparedItem::Kind::Text;
        text.text = QString::fromUtf8(reinterpret_cast<const char*>(s->text));
        text.font = object.font;
        text.font.size = s->fsize * scale * 0.75; // template units are 96 per inch, points 72
        text.wordWrap = false;
        text.rotation = object.rotation;
        const double textWidth = (s->width > 0 ? s->width : symbol->vector->width) * scale;
        const double lineHeight = s->fsize * scale * 1.25;
        // x is the text's anchor: its centre by default, its left edge for halign 1, its right
        // edge for 2. With x 50, scale 2 and a text width of 60, left is 70, 100 or 40.
        double left = s->x * scale - textWidth / 2;
        text.horizontalAlign = HorizontalAlign::Center;
        if (s->halign == 1) {
            left = s->x * scale;
            text.horizontalAlign = HorizontalAlign::Left;
        } else if (s->halign == 2) {
            left = s->x * scale - textWidth;
            text.horizontalAlign = HorizontalAlign::Right;
        }
        // y is treated as the baseline: the box starts one font size above it and reaches a
        // quarter of that size below. With y 60, size 8 and scale 1 it runs from 52 to 62.
        const QRectF unrotated(left, s->y * scale - s->fsize * scale, textWidth, lineHeight);
        text.rect = rotated(unrotated, width, height, object.rotation).translated(origin);
        items.push_back(std::move(text));
    }
    return true;
}

} // namespace report

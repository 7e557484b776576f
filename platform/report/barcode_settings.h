#pragma once
// What a barcode object stores: its symbology by the template's name for it,
// where its value comes from, and how it is drawn.

#include <QString>

namespace report {

struct BarcodeSettings {
    QString barType = QStringLiteral("bcCode39"); // "bcCodeEAN13", "bcCode128", "bcCodeQR"...
    QString expression; // an expression giving the value; else the data field, else the text
    bool calcCheckSum = false;
    bool showText = true;
    double zoom = 1; // template units per module
    bool autoSize = true; // false: the bars fill the object's width

    bool operator==(const BarcodeSettings&) const = default;
};

} // namespace report

#pragma once
// The template format of the cross-tab, chart and barcode objects: their own
// attributes (and a chart's series elements) read into the model and written
// back. Sizes and counts are bounded; a value out of bounds raises an XML
// error on the reader, so that the template's error gives its line and column.

#include "platform/report/report_object.h"

#include <QSet>
#include <QStringList>

class QXmlStreamReader;
class QXmlStreamWriter;

namespace report {

class Fr3AddOns {
public:
    // Reads the object's own attributes; the reader is left on the element's start.
    static void readBarcode(QXmlStreamReader& xml, ReportObject& object);
    static void readCrossTab(QXmlStreamReader& xml, ReportObject& object);
    // Reads the attributes and the series elements, up to the element's end.
    // What the stored chart holds beyond what the engine draws is told in warnings.
    static void readChart(QXmlStreamReader& xml, ReportObject& object, QStringList& warnings);

    static void writeBarcode(QXmlStreamWriter& xml, const ReportObject& object);
    static void writeCrossTab(QXmlStreamWriter& xml, const ReportObject& object);
    static void writeChartSeries(QXmlStreamWriter& xml, const ReportObject& object);
    static void writeChartAttributes(QXmlStreamWriter& xml, const ReportObject& object);
    // The attributes of the kind that these read and write, so that the
    // reader does not keep them a second time among the unread ones.
    static const QSet<QString>& attributeNames(ObjectKind kind);

    static constexpr double maximumZoom = 100;
    static constexpr double maximumSize = 100000; // template units, about 26 m
    static constexpr int maximumFields = 16;
    static constexpr int maximumSeries = 64;
    static constexpr int maximumFixedValues = 10000;
};

} // namespace report

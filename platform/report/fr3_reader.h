#pragma once
// Reads ".fr3" templates: XML with one element per page, band and object and
// their properties as attributes; a gzip-compressed file is read the same.
// Objects of kinds the engine does not draw are skipped and listed as
// warnings, so that a template made with more add-ons still prints the rest;
// they and the attributes the engine does not read are kept as opaque XML,
// which Fr3Writer writes back.

#include "platform/report/report_template.h"

#include <QByteArray>
#include <QColor>
#include <QSet>
#include <QString>
#include <QStringList>

class QXmlStreamReader;

namespace report {

class Fr3Reader {
public:
    // Raises ReportError: a missing file ("Fichier "<path>" inexistant"), a
    // template of the old binary formats, a file that is not a readable template,
    // a file or a compressed template too large once inflated.
    ReportTemplate readFile(const QString& path);
    // sourceName names the data in error messages.
    ReportTemplate readBytes(const QByteArray& bytes, const QString& sourceName = {});
    QStringList warnings() const { return m_warnings; }
    // A style sheet file as Fr3Writer::writeStyleSheet writes it: the
    // result's style sheet name and styles, nothing else.
    ReportTemplate readStyleSheet(const QByteArray& bytes, const QString& sourceName = {});

    // A file or a compressed template that inflates beyond this is refused: the largest
    // real ones hold a few megabytes of pictures, and a crafted file could
    // otherwise take all the memory.
    static constexpr qint64 maximumDecompressedSize = 64 * 1024 * 1024;
    static constexpr int maximumColumns = 100;

    static bool isOldFormatName(const QString& path);
    static QString oldFormatMessage();
    static QString missingFileMessage(const QString& path);

private:
    void readReport(QXmlStreamReader& xml, ReportTemplate& result);
    void readVariables(QXmlStreamReader& xml, ReportTemplate& result);
    void readStyles(QXmlStreamReader& xml, ReportTemplate& result);
    static void readItemChildren(QXmlStreamReader& xml, OpaqueParts& keptIn);
    void readDataPage(QXmlStreamReader& xml, ReportTemplate& result);
    ReportQueryDefinition readQuery(QXmlStreamReader& xml);
    ReportPage readPage(QXmlStreamReader& xml);
    ReportBand readBand(QXmlStreamReader& xml, BandKind kind);
    ReportObject readObject(QXmlStreamReader& xml, ObjectKind kind);
    // Not printed, but kept in keptIn so that a save writes it back.
    void skipUnknown(QXmlStreamReader& xml, const QString& where, OpaqueParts& keptIn, int position);
    static int boundedColumns(QXmlStreamReader& xml);
    ReportFont readFont(const QXmlStreamReader& xml);
    ReportFrame readFrame(const QXmlStreamReader& xml);
    QColor readColor(const QString& text);

    QStringList m_warnings;
    QSet<QString> m_unknownColors; // lower-case, each warned of once
};

} // namespace report

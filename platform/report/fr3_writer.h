#pragma once
// Writes templates as ".fr3" XML that Fr3Reader reads back to an equal model;
// the report wizard saves what it generates through it.

#include "platform/report/report_template.h"

#include <QByteArray>
#include <QString>

class QXmlStreamWriter;

namespace report {

class Fr3Writer {
public:
    QByteArray write(const ReportTemplate& reportTemplate) const;
    // Raises ReportError when the file cannot be written.
    void writeFile(const ReportTemplate& reportTemplate, const QString& path) const;
    // A style sheet file (".fss"): the template's "Styles" element alone, as
    // the designer's style editor saves and loads it.
    QByteArray writeStyleSheet(const QString& name, const std::vector<ReportStyle>& styles,
                               const OpaqueParts& sheetOpaque = {}) const;
    // The same XML, gzip-compressed.
    static QByteArray gzip(const QByteArray& bytes);

private:
    void writeQuery(QXmlStreamWriter& xml, const ReportQueryDefinition& query) const;
    void writePage(QXmlStreamWriter& xml, const ReportPage& page) const;
    void writeBand(QXmlStreamWriter& xml, const ReportBand& band) const;
    void writeObject(QXmlStreamWriter& xml, const ReportObject& object) const;
};

} // namespace report

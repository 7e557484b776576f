#pragma once
// The analysis-domain file: an ISO-8859-1 XML document that carries one
// domain with its axes and cube definitions between installations. Reading
// takes the first DOMAINE only, and under it the first AXE (then the first
// CUBE of each axis) followed by every sibling element after it, as the
// files already in circulation are read.

#include "modules/analysis/domainfile/AnalysisDomainDocument.h"

#include <QByteArray>
#include <QString>

namespace analysis {

class AnalysisDomainFile {
public:
    static constexpr const char* kMarker = "DOM_ANALYSE_XML";
    static constexpr const char* kVersion = "4.2";
    // A domain file holds a few queries, a few hundred kilobytes: a file far
    // larger is not one, and its readers refuse it before reading it into memory.
    static constexpr qint64 kMaximumFileMegabytes = 64;

    // site: the installation's two-character department code.
    static QByteArray write(const AnalysisDomainDocument& domain, const QString& site);
    // Raises AnalysisDomainFileError.
    static AnalysisDomainDocument read(const QByteArray& bytes);
};

} // namespace analysis

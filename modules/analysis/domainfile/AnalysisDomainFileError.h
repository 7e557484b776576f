#pragma once
// A domain file that cannot be taken: not a domain file at all (wrong or
// missing marker), or one that does not read (malformed XML, a required value
// missing).

#include <QString>

#include <stdexcept>

namespace analysis {

class AnalysisDomainFileError : public std::runtime_error {
public:
    enum class Kind { NotADomainFile, Unreadable };
    AnalysisDomainFileError(Kind kind, const QString& detail)
        : std::runtime_error(detail.toStdString()),
          m_kind(kind),
          m_detail(detail)
    {}
    Kind kind() const { return m_kind; }
    const QString& detail() const { return m_detail; }

private:
    Kind m_kind;
    QString m_detail;
};

} // namespace analysis

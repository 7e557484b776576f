#pragma once
// Adds what is missing of a domain file to the analysis tables: the domain,
// its axes and their cube definitions are matched by label without regard to
// case (axes within their domain, cube definitions within their axis); what
// exists is left as it is. Posts go to the server at once; committing is the
// caller's. Shared by the domain editor and the model importer.

#include <QByteArray>
#include <QString>

#include <functional>

namespace analysis {

class AnalysisDomainDatasets;
struct AnalysisDomainDocument;

class AnalysisDomainMerger {
public:
    enum class Outcome { Merged, NotADomainFile, Failed };
    // Runs the insert of one cube definition; the editor wraps it to lift its
    // refusal of hand-made cube definitions.
    using CubeInsertWrapper = std::function<void(const std::function<void()>& insert)>;

    static const QString kNotADomainFileMessage;
    static const QString kLoadErrorMessage;

    explicit AnalysisDomainMerger(AnalysisDomainDatasets& datasets);
    void setCubeInsertWrapper(CubeInsertWrapper wrapper) { m_cubeInsertWrapper = std::move(wrapper); }

    // A failure leaves what was merged before it pending in the transaction.
    Outcome merge(const QByteArray& fileBytes);
    // The reason of the last Failed outcome, for a log.
    QString lastFailure() const { return m_lastFailure; }
    // The text to show for an outcome; empty for Merged.
    static QString messageFor(Outcome outcome);

private:
    void mergeDocument(const AnalysisDomainDocument& document);

    AnalysisDomainDatasets& m_datasets;
    CubeInsertWrapper m_cubeInsertWrapper;
    QString m_lastFailure;
};

} // namespace analysis

/*
 * Turns the bytes of a domain file into rows of three linked datasets. The whole file is parsed
 * before any dataset is touched; then the domain, its axes and their cube definitions are visited
 * from the outside in. At each level a label is either located or appended and posted, and both
 * ways leave the cursor on the row under which the next level is searched and inserted. No parent
 * key is set here, so this order of calls carries the link between levels. Exceptions from reading
 * or posting end as an outcome, with their text kept in m_lastFailure.
 */
#include "modules/analysis/domainfile/AnalysisDomainMerger.h"

#include "modules/analysis/domainfile/AnalysisDomainDatasets.h"
#include "modules/analysis/domainfile/AnalysisDomainFile.h"
#include "modules/analysis/domainfile/AnalysisDomainFileError.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/text/text_error.h"

namespace analysis {

const QString AnalysisDomainMerger::kNotADomainFileMessage =
    QStringLiteral("Ceci n'est pas un fichier\r\nde configuration de domaine d'analyse !");
const QString AnalysisDomainMerger::kLoadErrorMessage = QStringLiteral("Erreur de chargement du domaine");

namespace {

// On true the query stands on the matching row, which the levels below depend on. An empty set
// answers false without a locate.
bool locateLabel(db::Query* query, const QString& field, const QString& label)
{
    if (query->isEmpty())
        return false;
    return query->locate(field, label, db::LocateOptions{.caseInsensitive = true});
}

void setText(db::Query* query, const QString& field, const QString& value)
{
    query->fieldByName(field)->setValue(value);
}

} // namespace

AnalysisDomainMerger::AnalysisDomainMerger(AnalysisDomainDatasets& datasets) : m_datasets(datasets) {}

QString AnalysisDomainMerger::messageFor(Outcome outcome)
{
    switch (outcome) {
    case Outcome::NotADomainFile: return kNotADomainFileMessage;
    case Outcome::Failed: return kLoadErrorMessage;
    case Outcome::Merged: break;
    }
    return {};
}

AnalysisDomainMerger::Outcome AnalysisDomainMerger::merge(const QByteArray& fileBytes)
{
    // Cleared first so that a Merged or NotADomainFile result does not carry the reason of an
    // earlier call.
    m_lastFailure.clear();
    try {
        const AnalysisDomainDocument document = AnalysisDomainFile::read(fileBytes);
        mergeDocument(document);
        return Outcome::Merged;
    } catch (const AnalysisDomainFileError& error) {
        // Returns past the cancel loop below: the marker is judged while reading, before any row
        // is in edit.
        if (error.kind() == AnalysisDomainFileError::Kind::NotADomainFile)
            return Outcome::NotADomainFile;
        m_lastFailure = error.detail();
    } catch (const db::DatabaseError& error) {
        m_lastFailure = QString::fromUtf8(error.what());
    } catch (const db::Abort&) {
        m_lastFailure = QStringLiteral("Ajout refusé");
    } catch (const text::TextError& error) {
        m_lastFailure = error.message();
    }
    // A refused post leaves its row in edit; the rows posted before it stay.
    for (db::Query* query : {m_datasets.cubes(), m_datasets.axes(), m_datasets.domains()})
        if (query->active() && query->isEditing())
            query->cancel();
    return Outcome::Failed;
}

void AnalysisDomainMerger::mergeDocument(const AnalysisDomainDocument& document)
{
    db::Query* domains = m_datasets.domains();
    db::Query* axes = m_datasets.axes();
    db::Query* cubes = m_datasets.cubes();
    // DROIT_DOM is taken from the file for a new domain only; a located one keeps its own.
    if (!locateLabel(domains, QStringLiteral("LIBELLE_DOM"), document.label)) {
        domains->append();
        setText(domains, QStringLiteral("LIBELLE_DOM"), document.label);
        setText(domains, QStringLiteral("DROIT_DOM"), document.right);
        domains->fieldByName(QStringLiteral("ORDER_DOM"))->setValue(0);
        domains->post();
    }
    for (const AxisEntry& axis : document.axes) {
        if (!locateLabel(axes, QStringLiteral("LIBELLE_AXE"), axis.label)) {
            axes->append();
            setText(axes, QStringLiteral("LIBELLE_AXE"), axis.label);
            setText(axes, QStringLiteral("SQL_AXE"), axis.sql);
            axes->fieldByName(QStringLiteral("ORDER_AXE"))->setValue(0);
            axes->post();
        }
        for (const CubeDefinitionEntry& cube : axis.cubes) {
            if (locateLabel(cubes, QStringLiteral("LIB_CUBE_DEF"), cube.label))
                continue;
            // Captures by reference, so a wrapper has to run it before returning: kept for later,
            // it would refer to a cube and datasets of a finished loop step.
            const auto insert = [&] {
                cubes->append();
                setText(cubes, QStringLiteral("LIB_CUBE_DEF"), cube.label);
                setText(cubes, QStringLiteral("SCHEMA_CUBE_DEF"), cube.schema);
                cubes->post();
            };
            if (m_cubeInsertWrapper)
                m_cubeInsertWrapper(insert);
            else
                insert();
        }
    }
}

} // namespace analysis

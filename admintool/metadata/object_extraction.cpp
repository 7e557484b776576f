/*
 * Turns one object into its DDL text: a plan picks the extractor's object kind and the parts to
 * write, the extractor runs with it, and its entries are then cut into single lines. The extractor
 * is held by reference and must outlive this object.
 */
#include "admintool/metadata/object_extraction.h"

#include <QRegularExpression>

#include <initializer_list>

namespace wyn {

ObjectExtraction::ObjectExtraction(TQIBExtract& extractor) : m_extractor(extractor) {}

ExtractPlan ObjectExtraction::planFor(TObjectType type, bool withData)
{
    using EO = TExtractObjectTypes;
    // withData appends the data part to a kind's own parts; the database plan names that part
    // itself and so has it even when withData is false.
    auto plan = [withData](EO objectType, auto... types) {
        return ExtractPlan{objectType, withData ? TExtractTypes{types..., etData} : TExtractTypes{types...}};
    };
    switch (type) {
    case otDomain: return plan(EO::eoDomain, etDomain);
    case otTable: return plan(EO::eoTable, etTable, etTrigger, etForeign, etIndex, etGrant, etCheck);
    case otView: return plan(EO::eoView, etTrigger, etGrant);
    case otProcedure: return plan(EO::eoProcedure, etGrant);
    case otTrigger: return plan(EO::eoTrigger, etTrigger, etGrant);
    case otGenerator: return plan(EO::eoGenerator, etGrant);
    case otException: return plan(EO::eoException, etGrant);
    case otFunction: return plan(EO::eoFunction, etGrant);
    case otRole: return plan(EO::eoRole, etRole, etGrant);
    // Kinds without a case, such as otField or otIndex, get the whole-database plan too.
    default:
        return plan(EO::eoDatabase, etDomain, etTable, etRole, etTrigger, etForeign, etIndex, etData, etGrant, etCheck,
                    etAlterProc);
    }
}

QStringList ObjectExtraction::splitLines(const QStringList& entries)
{
    // CR LF stands first so that it counts as one break: "a\r\nb" gives two lines, with no empty
    // one between.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines;
    lines.reserve(entries.size());
    for (const QString& entry : entries)
        lines << entry.split(lineBreak);
    return lines;
}

void ObjectExtraction::ExtractObject(const QString& objectName, TObjectType type, bool withData, QStringList& list)
{
    const ExtractPlan plan = planFor(type, withData);
    m_extractor.ExtractObject(plan.objectType, objectName, plan.extractTypes);
    list = splitLines(m_extractor.Items());
}

} // namespace wyn

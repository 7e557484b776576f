/*
 * Builds one script for a chosen set of objects in up to two passes: DROP lines in drop order when
 * asked, then each object's DDL, with data if wanted, in creation order. Both passes index into
 * the same object list and share one dependency list and one transaction, so they see the same
 * catalogue state. Progress is reported, and a cancel looked for, ahead of each object.
 */
#include "admintool/extract/extract_script.h"

#include "admintool/extract/catalogue_rows.h"
#include "admintool/extract/extract_order.h"
#include "admintool/extract/ib_utils.h"
#include "admintool/extract/qib_extract.h"
#include "admintool/metadata/object_extraction.h"
#include "admintool/metadata/statement_templates.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "platform/job/progress.h"

namespace wyn {

namespace {

// Decides which kinds reach ExtractObject in the second pass of build. A new kind falls to the
// default and is left out until it is listed here.
bool hasOwnScript(TObjectType type)
{
    switch (type) {
    case otDatabase:
    case otDomain:
    case otTable:
    case otView:
    case otProcedure:
    case otTrigger:
    case otGenerator:
    case otException:
    case otFunction:
    case otRole: return true;
    default: return false;
    }
}

// A packaged function may carry the same name as a standalone one, so only the one outside a
// package is asked for.
constexpr char kFunctionLegacyFlag[] = "select RDB$LEGACY_FLAG as LEGACY from RDB$FUNCTIONS "
                                       "where RDB$FUNCTION_NAME = :NAME and RDB$PACKAGE_NAME is null";

// A legacy flag of 0 counts as PSQL. When no row is found the answer is false, and dropLine then
// asks for the external form.
bool isPsqlFunction(db::Database& database, db::Transaction* transaction, const QString& name)
{
    const CatalogueRows rows = CatalogueRows::read(&database, transaction, QString::fromLatin1(kFunctionLegacyFlag),
                                                   {{QStringLiteral("NAME"), name}});
    return !rows.isEmpty() && rows.row(0).number("LEGACY", 1) == 0;
}

// Keeps the order of objects, because the indices ExtractOrder returns for these names are used to
// subscript objects.
QStringList namesOf(const std::vector<TDBObject>& objects)
{
    QStringList names;
    names.reserve(int(objects.size()));
    for (const TDBObject& object : objects)
        names << object.Name;
    return names;
}

void report(job::Progress* progress, qint64 done, qint64 total, const QString& text)
{
    if (!progress)
        return;
    progress->checkCancelled();
    progress->setProgress(done, total);
    progress->setText(text);
}

} // namespace

std::optional<QString> TExtractScript::dropLine(const TDBObject& object, int dialect, bool psqlFunction)
{
    const QString parent = object.Parent.isEmpty() ? QString() : IBUtils::QuoteIdentifier(object.Parent, dialect);
    return StatementTemplates::dropStatement(object.Typ, IBUtils::QuoteIdentifier(object.Name, dialect), parent,
                                             psqlFunction ? FunctionLanguage::Psql : FunctionLanguage::External);
}

QStringList TExtractScript::build(db::Database& database, const std::vector<TDBObject>& objects, const Options& options,
                                  job::Progress* progress)
{
    // One snapshot for the order and every object's DDL and data.
    db::Transaction transaction(&database);
    // Read-only snapshot isolation: what other connections commit while the script is being built
    // stays invisible to it.
    transaction.setParams({QStringLiteral("read"), QStringLiteral("concurrency")});
    transaction.start();
    TQIBExtract extractor;
    extractor.setDatabase(&database);
    extractor.setTransaction(&transaction);
    extractor.setShowSystem(true);
    ObjectExtraction extraction(extractor);

    const QStringList names = namesOf(objects);
    // A single object has nothing to be ordered against, so the catalogue reads are skipped.
    const std::vector<ExtractOrder::Dependency> dependencies = objects.size() > 1
        ? ExtractOrder::readDependencies(database, &transaction)
        : std::vector<ExtractOrder::Dependency>{};
    // Each pass counts all objects, even those that yield no line: three objects with drops make a
    // total of 6, and done arrives at 6 for the closing report.
    const qint64 total = qint64(objects.size()) * (options.generateDrops ? 2 : 1);
    qint64 done = 0;
    QStringList script;
    if (options.generateDrops) {
        const int dialect = extractor.DatabaseInfo().sqlDialect;
        for (int index : ExtractOrder::dropOrder(names, dependencies)) {
            const TDBObject& object = objects[size_t(index)];
            report(progress, done++, total, object.Name);
            // The type is tested first so that the extra query runs for functions only.
            const bool psql = object.Typ == otFunction && isPsqlFunction(database, &transaction, object.Name);
            if (const std::optional<QString> line = dropLine(object, dialect, psql))
                script << *line;
        }
    }
    for (int index : ExtractOrder::creationOrder(names, dependencies)) {
        const TDBObject& object = objects[size_t(index)];
        report(progress, done++, total, object.Name);
        // A field, index, key or grant has no script of its own here (the
        // extraction would give the whole database's): its DROP line stands alone.
        if (!hasOwnScript(object.Typ))
            continue;
        QStringList lines;
        extraction.ExtractObject(object.Name, object.Typ, options.extractData, lines);
        script << lines;
    }
    report(progress, done, total, QString());
    transaction.commit();
    return script;
}

} // namespace wyn

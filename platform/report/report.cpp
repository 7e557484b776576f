/*
 * Holds a report template with its data sets, pictures and variables and turns it into prepared
 * pages. loadFromFile or setTemplate gives the template; prepare() runs the script's main block
 * and one or two ReportRun passes, and appendPrepared adds the result to the pages already held
 * and emits prepared(). Page counts and names grow by one entry per preparation, which lets a
 * reader find where each report begins. The finished pages of an interrupted run are kept apart
 * for takeInterruptedPages.
 */
#include "platform/report/report.h"

#include "platform/report/fr3_reader.h"
#include "platform/report/report_error.h"
#include "platform/report/report_run.h"
#include "platform/report/report_script.h"

#include "platform/job/progress.h"

#include <QFileInfo>
#include <QSet>

#include <memory>
#include <utility>

namespace report {

namespace {

// needsTwoPasses looks for this placeholder because the page total is not known until a whole pass
// has been made.
bool mentionsTotalPages(const std::vector<ReportObject>& objects)
{
    for (const ReportObject& object : objects)
        if (object.text.contains(QLatin1String("TotalPages#"), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

namespace {

// Objects carry their own look; a style they name that the style sheet lacks
// (a generated report names styles a sheet of the user's will give) leaves
// them with it, and is told once.
QStringList missingStyleWarnings(const ReportTemplate& reportTemplate)
{
    QSet<QString> known;
    for (const ReportStyle& style : reportTemplate.styles)
        known.insert(style.name);
    QStringList warnings;
    const auto check = [&](const std::vector<ReportObject>& objects) {
        for (const ReportObject& object : objects)
            if (!object.style.isEmpty() && !known.contains(object.style)) {
                const QString warning =
                    QStringLiteral("Le style \"%1\" n'est pas dans la feuille de styles de l'état : les objets qui "
                                   "le nomment s'impriment avec leur propre police.")
                        .arg(object.style);
                if (!warnings.contains(warning))
                    warnings << warning;
            }
    };
    for (const ReportPage& page : reportTemplate.pages) {
        check(page.objects);
        for (const ReportBand& band : page.bands)
            check(band.objects);
    }
    return warnings;
}

} // namespace

Report::Report(QObject* parent) : QObject(parent) {}

Report::~Report() = default;

// The file is read into a local first, so a reading that throws leaves the current template in
// place. setTemplate overwrites m_warnings, which is why the reader's warnings are joined to the
// style warnings after it.
void Report::loadFromFile(const QString& path)
{
    Fr3Reader reader;
    ReportTemplate loaded = reader.readFile(path);
    setTemplate(loaded, path);
    m_warnings = reader.warnings() + missingStyleWarnings(m_template);
}

// Pages already prepared are left alone, so pages of several templates can be gathered with
// prepare(true).
void Report::setTemplate(const ReportTemplate& reportTemplate, const QString& fileName)
{
    m_template = reportTemplate;
    m_fileName = fileName;
    m_warnings = missingStyleWarnings(m_template);
    m_dataSets.setQueries(m_template.queries);
}

void Report::setConnection(db::Database* database, db::Transaction* transaction)
{
    m_dataSets.setConnection(database, transaction);
}

void Report::publishDataSet(const QString& name, db::DataSet* dataSet)
{
    m_dataSets.publish(name, dataSet);
}

void Report::publishPicture(const QString& name, ReportPictures::Painter painter)
{
    m_pictures.publish(name, std::move(painter));
}

// Names are stored in upper case, so "Total" and "TOTAL" are one variable; each lookup in
// m_setVariables has to convert the name the same way.
void Report::setVariable(const QString& name, const QVariant& value)
{
    m_setVariables.insert(name.toUpper(), value);
}

QVariant Report::variable(const QString& name) const
{
    return m_setVariables.value(name.toUpper());
}

void Report::addDuplicataOverlay()
{
    addDuplicataOverlay(m_template);
}

// The overlay spans the area inside the margins: paper 210 wide with margins of 10 gives 190
// millimetres, converted to template units. It becomes part of the template, so a second call adds
// a second one.
void Report::addDuplicataOverlay(ReportTemplate& reportTemplate)
{
    for (ReportPage& page : reportTemplate.pages) {
        ReportObject overlay;
        overlay.kind = ObjectKind::Memo;
        overlay.name = QStringLiteral("Duplicata");
        overlay.text = QStringLiteral("DUPLICATA");
        overlay.width = (page.paperWidth - page.leftMargin - page.rightMargin) * PreparedPage::unitsPerMillimetre;
        overlay.height = (page.paperHeight - page.topMargin - page.bottomMargin) * PreparedPage::unitsPerMillimetre;
        overlay.font.size = 72;
        overlay.font.color = QColor(204, 204, 204);
        overlay.rotation = 45;
        overlay.horizontalAlign = HorizontalAlign::Center;
        overlay.verticalAlign = VerticalAlign::Center;
        overlay.wordWrap = false;
        page.objects.insert(page.objects.begin(), overlay);
    }
}

// The template's own flag settles it; otherwise the objects of the pages and of their bands are
// searched for the page total.
bool Report::needsTwoPasses() const
{
    if (m_template.doublePass)
        return true;
    for (const ReportPage& page : m_template.pages) {
        if (mentionsTotalPages(page.objects))
            return true;
        for (const ReportBand& band : page.bands)
            if (mentionsTotalPages(band.objects))
                return true;
    }
    return false;
}

// The callback wins over a set variable of the same name. nullopt means that neither knows the
// name, which differs from a variable set to a null value.
std::optional<QVariant> Report::externalVariable(const QString& name) const
{
    if (m_variableCallback)
        if (auto value = m_variableCallback(name))
            return value;
    const auto found = m_setVariables.constFind(name.toUpper());
    if (found != m_setVariables.constEnd())
        return *found;
    return std::nullopt;
}

// The template's own handler and the job's progress, told of the same pages.
// The second pass knows how many pages the first one made.
PreparationProgress Report::progressFor(job::Progress* progress) const
{
    if (!progress)
        return m_progress;
    // Shared, because a std::function may be copied and the copy used in pass 2 must see the count
    // written in pass 1. After 12 pages in the first pass, the fifth page of the second reads
    // "page 5 sur 12"; during the first pass the total is given as 0.
    auto firstPassPages = std::make_shared<int>(0);
    return [handler = m_progress, progress, firstPassPages](int pass, int pagesDone) {
        const bool secondPass = pass == 2;
        if (!secondPass)
            *firstPassPages = pagesDone;
        progress->setText(
            secondPass ? QStringLiteral("Préparation de l'état : page %1 sur %2").arg(pagesDone).arg(*firstPassPages)
                       : QStringLiteral("Préparation de l'état : page %1").arg(pagesDone));
        progress->setProgress(pagesDone, secondPass ? *firstPassPages : 0);
        if (handler && !handler(pass, pagesDone))
            return false;
        return !progress->cancelRequested();
    };
}

// If a pass throws, appendPrepared is not reached: with append the earlier pages stay, without it
// the report is left with none.
void Report::prepare(bool append, job::Progress* progress)
{
    if (!append)
        clearPrepared();
    ReportScript script(
        m_template.script, m_template, [this](const QString& name, const QVariant& value) { setVariable(name, value); },
        [this](const QString& name) { return externalVariable(name).value_or(QVariant()); }, m_functions);
    // Runs once, before the passes, so the variables it sets through setVariable are there when
    // the runs look them up.
    script.runMainBlock();
    const QString folder = m_fileName.isEmpty() ? QString() : QFileInfo(m_fileName).absolutePath();
    auto variables = [this](const QString& name) { return externalVariable(name); };
    const PreparationProgress pageProgress = progressFor(progress);
    // Drawn once for both passes, from the published widgets as they stand now.
    QStringList unpublished;
    const QHash<QString, QByteArray> cubePictures = m_pictures.draw(m_template, unpublished);
    ReportRun firstPass(m_template, m_dataSets, m_functions, variables, folder);
    // The runs are given the address of this local table, which is declared before them and so
    // outlives them.
    firstPass.setCubePictures(&cubePictures);
    firstPass.setDoublePass(needsTwoPasses());
    script.bind(firstPass.workingTemplate(), &firstPass);
    firstPass.setScript(script.isEmpty() ? nullptr : &script);
    firstPass.setProgress(pageProgress, 1);
    firstPass.setFinishedPageHandler(m_finishedPage);
    m_interruptedPages.clear();
    PreparedReport pages = runKeepingInterruptedPages(firstPass);
    QStringList runWarnings = firstPass.warnings();
    if (needsTwoPasses()) {
        ReportRun secondPass(m_template, m_dataSets, m_functions, variables, folder);
        secondPass.setCubePictures(&cubePictures);
        // The script was bound to the first run and its working template; it has to be bound again
        // to act on the second.
        script.bind(secondPass.workingTemplate(), &secondPass);
        secondPass.setScript(script.isEmpty() ? nullptr : &script);
        secondPass.setProgress(pageProgress, 2);
        secondPass.setFinishedPageHandler(m_finishedPage);
        // The first pass supplies the page count and the forward totals. Its pages and warnings
        // are then replaced by those of this pass, not added to them.
        secondPass.setTotalPages(pages.pageCount());
        secondPass.setDoublePass(true);
        secondPass.setForwardTotals(firstPass.forwardTotals());
        pages = runKeepingInterruptedPages(secondPass);
        runWarnings = secondPass.warnings();
    }
    appendPrepared(pages, runWarnings);
}

// Saves the finished pages of an interrupted run before the error goes on to the caller. Other
// ReportErrors pass through without pages being kept.
PreparedReport Report::runKeepingInterruptedPages(ReportRun& run)
{
    try {
        return run.run();
    } catch (const ReportError&) {
        if (run.interrupted())
            m_interruptedPages = run.finishedPages();
        throw;
    }
}

// Adds one count and one name per call, even for a result of 0 pages, so both lists keep the same
// indexes. A path ending in "facture.v2.fr3" gives the name "facture.v2"; without a file name the
// third report becomes "Etat 3".
void Report::appendPrepared(const PreparedReport& pages, const QStringList& runWarnings,
                            const std::optional<QString>& fileName)
{
    const QString name = fileName.value_or(m_fileName);
    for (const QString& warning : runWarnings)
        if (!m_warnings.contains(warning))
            m_warnings << warning;
    m_reportPageCounts.push_back(pages.pageCount());
    m_reportNames << (name.isEmpty() ? QStringLiteral("Etat %1").arg(m_reportNames.size() + 1)
                                     : QFileInfo(name).completeBaseName());
    m_prepared.append(pages);
    // Emitted last, because listeners such as the preview read the pages, counts and names from
    // their slot.
    emit prepared();
}

// The three are cleared together, since the counts and names describe the pages by position.
void Report::clearPrepared()
{
    m_prepared.clear();
    m_reportPageCounts.clear();
    m_reportNames.clear();
}

// Hands the pages over and leaves an empty report behind, so a second call returns no pages.
PreparedReport Report::takeInterruptedPages()
{
    return std::exchange(m_interruptedPages, PreparedReport());
}

} // namespace report

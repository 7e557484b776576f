/*
 * Runs one pass of a report template over its data sets and builds the prepared pages. Expressions
 * are parsed and queries opened first; then, for each template page, the bands become a tree of
 * data levels whose rows are walked and printed. A band is measured in its own coordinates, moved
 * to another column or page when it does not fit, then placed on the current page. Expressions
 * evaluated on the way call back here for fields, variables and aggregates, so they read the
 * current row, line and page. Totals shown ahead of their rows are recorded in one pass and read
 * in the next.
 */
#include "platform/report/report_run.h"

#include "platform/report/report_run_parts.h"

#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/report/builtin_functions.h"
#include "platform/report/display_format.h"
#include "platform/report/expression_parser.h"
#include "platform/report/expression_value.h"
#include "platform/report/report_datasets.h"
#include "platform/report/report_error.h"
#include "platform/report/report_script.h"
#include "platform/report/text_measure.h"
#include "platform/report/user_functions.h"
#include "platform/richtext/conversions.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTime>

#include <algorithm>
#include <unordered_set>

namespace report {

// A data band with the bands that surround its rows, and the levels nested in it. The band
// pointers point into the template; the levels themselves are owned by m_levels and rebuilt for
// each template page, so a level must not be kept beyond its page.
struct ReportRun::DataLevel {
    const ReportBand* data = nullptr;
    const ReportBand* header = nullptr;
    const ReportBand* footer = nullptr;
    std::vector<const ReportBand*> groupHeaders; // outermost first
    std::vector<const ReportBand*> groupFooters; // paired with the headers; nullptr when missing
    // The condition values of the groups now open, in the order of groupHeaders; runLevel compares
    // each new row with them to find which groups end.
    std::vector<QVariant> groupValues;
    // Not owned: m_levels holds these levels as well, and they stay at the same address because it
    // stores them through unique pointers.
    std::vector<DataLevel*> children;
    int depth = 0;
    bool headerPrintedOnPage = false;
};

// The running total behind one aggregate expression. Rows of dataBand add to it, and printing
// resetBand, the band that shows it, starts it again. Two memos with the same SUM have an
// accumulator each, as they may restart at different bands.
struct ReportRun::Accumulator {
    int index = 0; // in registration order, the same in both passes
    bool forward = false; // in a header or title: shows the totals of what follows it
    int instance = -1; // of its header band, counted as it prints
    std::vector<ReportTotal> recorded; // first pass: each instance's totals
    QString function;
    const ExpressionNode* argument = nullptr; // nullptr for COUNT
    const ReportBand* dataBand = nullptr;
    const ReportBand* resetBand = nullptr;
    double sum = 0;
    qint64 count = 0;
    QVariant minimum;
    QVariant maximum;

    // The instance number and the recorded totals stay as they are: they cover the whole pass,
    // while these values cover one stretch of rows.
    void reset()
    {
        sum = 0;
        count = 0;
        minimum = maximum = QVariant();
    }
};

namespace {

constexpr double unitsPerMillimetre = PreparedPage::unitsPerMillimetre;

} // namespace

ReportRun::ReportRun(const ReportTemplate& reportTemplate, ReportDataSets& dataSets, const UserFunctions& functions,
                     VariableSource variables, const QString& templateFolder)
    : m_template(reportTemplate),
      m_dataSets(dataSets),
      m_functions(functions),
      m_variables(std::move(variables)),
      m_templateFolder(templateFolder)
{}

// Defined here, where DataLevel and Accumulator are complete types: the unique pointers that hold
// them cannot be destroyed where they are only declared.
ReportRun::~ReportRun() = default;

PreparedReport ReportRun::run()
{
    if (m_script)
        m_script->beginPass();
    // Parsing comes before the queries open, so a malformed expression or a loop of child bands
    // ends the run before a query has been sent.
    compile();
    m_dataSets.openQueries(*this);
    try {
        for (const ReportPage& page : m_template.pages)
            runPage(page);
        // A page is normally reported when the next one starts. The last page has no successor, so
        // it is reported here, before the output is moved away.
        tellLastPageFinished();
    } catch (...) {
        // An error while pages are printed still closes the run on the data sets, then goes on to
        // the caller unchanged.
        m_dataSets.finishRun();
        throw;
    }
    m_dataSets.finishRun();
    // The pages are moved out, so m_output no longer holds them after a successful run. The
    // forward totals can still be asked for, since they are kept in the accumulators.
    return std::move(m_output);
}

// Called at the start of each page as well, when the page before has its footers. On the very
// first page there is nothing to report, hence the test for an empty output.
void ReportRun::tellLastPageFinished() const
{
    if (m_finishedPage && !m_output.pages().empty())
        m_finishedPage(m_pass, int(m_output.pages().size()), m_output.pages().back());
}

// Copies the pages instead of moving them. It serves a run that ended with an error, when run
// itself returned nothing.
PreparedReport ReportRun::finishedPages() const
{
    PreparedReport pages = m_output;
    if (m_interrupted && !pages.pages().empty())
        pages.pages().pop_back(); // the page refused was only begun
    return pages;
}

// ---- compiling -------------------------------------------------------------

// A barcode's value: its expression (templates write it bare, in <> or in
// []), else its data field, else its text with its [expression] parts.
QString ReportRun::barcodeSource(const ReportObject& object)
{
    QString expression = object.barcode.expression.trimmed();
    // One pair of marks is removed, so that "<CODE>", "[CODE]" and "CODE" all become "[CODE]". A
    // pair with only blanks inside counts as no expression, and the data field is tried next.
    if ((expression.startsWith('<') && expression.endsWith('>'))
        || (expression.startsWith('[') && expression.endsWith(']')))
        expression = expression.mid(1, expression.size() - 2).trimmed();
    if (!expression.isEmpty())
        return QLatin1Char('[') + expression + QLatin1Char(']');
    if (!object.dataSetName.isEmpty() && !object.dataFieldName.isEmpty())
        return QStringLiteral("[%1.\"%2\"]").arg(object.dataSetName, object.dataFieldName);
    return object.text;
}

void ReportRun::compile()
{
    // Checked first because printBand and dataBandFor follow child names by recursion, which would
    // not end on a loop.
    checkChildChains();
    for (const ReportPage& page : m_template.pages) {
        for (const ReportObject& object : page.objects)
            compileObject(object);
        for (const ReportBand& band : page.bands) {
            for (const ReportObject& object : band.objects)
                compileObject(object);
            // An empty condition becomes a constant empty string. Its value is the same on each
            // row, so the group opens once and stays open until the level's rows end.
            if (band.kind == BandKind::GroupHeader)
                m_conditions.emplace(&band,
                                     Expression(band.condition.isEmpty() ? QStringLiteral("''") : band.condition));
        }
    }
}

// Wraps the parsing error with the object's name, so that the message tells which object of the
// template to correct. It also serves renderObject, when a script has changed a text during the
// run.
void ReportRun::compileObject(const ReportObject& object)
{
    try {
        compileObjectText(object);
    } catch (const ReportError& error) {
        throw ReportError(QStringLiteral("%1 dans l'objet \"%2\"").arg(error.message(), object.name));
    }
}

void ReportRun::compileObjectText(const ReportObject& object)
{
    // The text that was parsed is remembered, so that renderObject can tell by comparison whether
    // a handler has changed it since.
    m_memoSources[&object] = object.text;
    switch (object.kind) {
    case ObjectKind::Memo:
    case ObjectKind::SystemMemo:
        // The empty memo has no expressions, which makes memoText return the object's own text,
        // brackets included.
        if (!object.allowExpressions)
            m_memos.emplace(&object, MemoText(QString())); // printed as written
        else if (object.text.isEmpty() && !object.dataSetName.isEmpty() && !object.dataFieldName.isEmpty())
            m_memos.emplace(&object,
                            MemoText(QStringLiteral("[%1.\"%2\"]").arg(object.dataSetName, object.dataFieldName)));
        else
            m_memos.emplace(&object, MemoText(object.text));
        break;
    case ObjectKind::CheckBox:
        // A blank text leaves no entry in m_memos, and renderObject then prints the object's fixed
        // checked state.
        if (!object.text.trimmed().isEmpty())
            m_memos.emplace(&object, MemoText(QLatin1Char('[') + object.text + QLatin1Char(']')));
        break;
    case ObjectKind::Barcode: m_memos.emplace(&object, MemoText(barcodeSource(object))); break;
    default: break;
    }
}

// Bands of a page in their design order: headers and group headers before
// the data band they belong to, details after their master, group footers
// (innermost first) and footers after the rows.
void ReportRun::buildLevels(const ReportPage& page)
{
    m_levels.clear();
    m_topLevels.clear();
    m_levelOfBand.clear();
    std::vector<const ReportBand*> ordered;
    for (const ReportBand& band : page.bands)
        ordered.push_back(&band);
    // Bands at the same height keep the order they have in the template, because the sort is
    // stable.
    std::stable_sort(ordered.begin(), ordered.end(), [](auto* a, auto* b) { return a->top < b->top; });

    const ReportBand* pendingHeader = nullptr;
    std::vector<const ReportBand*> pendingGroups;
    // The latest level at each depth: 0 for master, 1 for detail, 2 for subdetail. A new band
    // takes its parent from the slot just above its own depth.
    DataLevel* current[3] = {nullptr, nullptr, nullptr};
    for (const ReportBand* band : ordered) {
        switch (band->kind) {
        case BandKind::Header: pendingHeader = band; break;
        case BandKind::GroupHeader: pendingGroups.push_back(band); break;
        case BandKind::MasterData:
        case BandKind::DetailData:
        case BandKind::SubDetailData: {
            const int depth = band->kind == BandKind::MasterData ? 0 : (band->kind == BandKind::DetailData ? 1 : 2);
            auto level = std::make_unique<DataLevel>();
            level->data = band;
            // The header and group headers waiting since the last data band go to this one,
            // whatever its depth, and the waiting lists are then emptied. Headers placed after the
            // last data band therefore belong to no level.
            level->header = pendingHeader;
            level->groupHeaders = pendingGroups;
            // One empty slot for each group header; a slot still null at the end is a group
            // without a footer, which printGroupFooters skips.
            level->groupFooters.assign(pendingGroups.size(), nullptr);
            level->depth = depth;
            DataLevel* parent = depth > 0 ? current[depth - 1] : nullptr;
            if (depth > 0 && !parent)
                throw ReportError(QStringLiteral("La bande \"%1\" n'a pas de bande maître").arg(band->name));
            (parent ? parent->children : m_topLevels).push_back(level.get());
            current[depth] = level.get();
            // A new master closes the details of the one before it. In the order master, detail,
            // master, subdetail, the last band finds no detail under the second master and is
            // refused, instead of joining the first master's detail.
            for (int deeper = depth + 1; deeper < 3; ++deeper)
                current[deeper] = nullptr;
            // Group headers, the header and the footers are mapped to the level too, so that
            // dataBandFor can find the rows their aggregates run over and followingDataHeight the
            // band that comes next.
            m_levelOfBand[band] = level.get();
            for (const ReportBand* group : pendingGroups)
                m_levelOfBand[group] = level.get();
            if (pendingHeader)
                m_levelOfBand[pendingHeader] = level.get();
            pendingHeader = nullptr;
            pendingGroups.clear();
            m_levels.push_back(std::move(level));
            break;
        }
        case BandKind::GroupFooter:
        case BandKind::Footer: {
            // The most recent level still missing such a footer takes it.
            for (auto it = m_levels.rbegin(); it != m_levels.rend(); ++it) {
                DataLevel& level = **it;
                if (band->kind == BandKind::Footer && !level.footer) {
                    level.footer = band;
                    m_levelOfBand[band] = &level;
                    break;
                }
                if (band->kind == BandKind::GroupFooter) {
                    // Searching from the end gives the innermost group its footer first. With
                    // groups region then town, the first footer goes to town and the second to
                    // region.
                    auto slot = std::find(level.groupFooters.rbegin(), level.groupFooters.rend(), nullptr);
                    if (slot != level.groupFooters.rend()) {
                        *slot = band;
                        m_levelOfBand[band] = &level;
                        break;
                    }
                }
            }
            break;
        }
        default: break;
        }
    }
}

// Searches the bands of every template page, ignoring case; the first match wins when a name is
// used twice. Returns nullptr for an unknown name, which callers must test.
const ReportBand* ReportRun::findBand(const QString& name) const
{
    for (const ReportPage& page : m_template.pages)
        for (const ReportBand& band : page.bands)
            if (band.name.compare(name, Qt::CaseInsensitive) == 0)
                return &band;
    return nullptr;
}

// Follows the child names from each band in turn, so a loop is found even when no other band leads
// into it. An unknown child name simply ends the chain.
void ReportRun::checkChildChains() const
{
    for (const ReportPage& page : m_template.pages) {
        for (const ReportBand& first : page.bands) {
            // A band naming itself is not followed (printBand skips it); any longer circle is refused.
            QStringList chain{first.name};
            std::unordered_set<const ReportBand*> seen{&first};
            const ReportBand* band = &first;
            while (!band->childName.isEmpty()) {
                const ReportBand* child = findBand(band->childName);
                if (!child || child == band)
                    break;
                chain << child->name;
                // For A, B, C, then B again, the chain is cut at the first B and the message shows
                // B → C → B, without A, which is not part of the loop.
                if (!seen.insert(child).second)
                    throw ReportError(QStringLiteral("Les bandes filles forment une boucle : %1")
                                          .arg(chain.mid(chain.indexOf(child->name)).join(QStringLiteral(" → "))));
                band = child;
            }
        }
    }
}

// The data band an aggregate without a band name runs over.
const ReportBand* ReportRun::dataBandFor(const ReportBand& band, const ReportPage& page) const
{
    if (band.isData())
        return &band;
    // A child band takes the rows of the band that names it. The recursion climbs through children
    // of children and ends because checkChildChains has refused longer loops.
    if (band.kind == BandKind::Child)
        for (const ReportBand& parent : page.bands)
            if (parent.childName.compare(band.name, Qt::CaseInsensitive) == 0 && &parent != &band)
                return dataBandFor(parent, page);
    const auto level = m_levelOfBand.find(&band);
    if (level != m_levelOfBand.end())
        return level->second->data;
    // A band outside any level, such as a page footer or the report summary, totals the first
    // top-level data band. The result is nullptr when the page has none.
    return m_topLevels.empty() ? nullptr : m_topLevels.front()->data;
}

// Gives each aggregate in the page's bands an accumulator. It needs the levels of this page, so it
// runs after buildLevels, and it must run before the first page starts, because the title and
// headers printed there may hold aggregates.
void ReportRun::registerAggregates(const ReportPage& page)
{
    for (const ReportBand& band : page.bands) {
        for (const ReportObject& object : band.objects) {
            const auto memo = m_memos.find(&object);
            if (memo == m_memos.end())
                continue;
            for (const ExpressionNode* node : memo->second.aggregates()) {
                const ReportBand* dataBand =
                    node->bandName.isEmpty() ? dataBandFor(band, page) : findBand(node->bandName);
                if (!dataBand)
                    throw ReportError(
                        QStringLiteral("L'agrégat de \"%1\" n'a pas de bande de données").arg(object.name));
                auto accumulator = std::make_unique<Accumulator>();
                // The list is not emptied between template pages, so the index is unique over the
                // whole pass. The second pass uses it to find the totals recorded by the first.
                accumulator->index = int(m_accumulators.size());
                // These bands print before the rows they total, so their value is not known yet
                // when they are printed.
                accumulator->forward = band.kind == BandKind::GroupHeader || band.kind == BandKind::Header
                    || band.kind == BandKind::ReportTitle;
                if (accumulator->forward && !m_doublePass)
                    warn(QStringLiteral("L'objet \"%1\" montre le total de ce qui le suit : seul un état en "
                                        "deux passes l'imprime")
                             .arg(object.name));
                accumulator->function = node->name;
                accumulator->argument = node->children.empty() ? nullptr : node->children.front().get();
                accumulator->dataBand = dataBand;
                accumulator->resetBand = &band;
                // The key is the address of the parsed node, the same node that evaluation hands
                // back to aggregateValue.
                m_accumulatorOf[node] = accumulator.get();
                m_accumulators.push_back(std::move(accumulator));
            }
        }
    }
}

// ---- running ---------------------------------------------------------------

void ReportRun::runPage(const ReportPage& page)
{
    m_page = &page;
    buildLevels(page);
    registerAggregates(page);
    // Cleared for each template page; otherwise a page without its own header or footer would
    // print the bands of the page before it.
    m_pageHeader = m_pageFooter = m_columnHeader = m_columnFooter = m_overlay = m_title = nullptr;
    const ReportBand* summary = nullptr;
    for (const ReportBand& band : page.bands) {
        switch (band.kind) {
        case BandKind::PageHeader: m_pageHeader = &band; break;
        case BandKind::PageFooter: m_pageFooter = &band; break;
        case BandKind::ColumnHeader: m_columnHeader = &band; break;
        case BandKind::ColumnFooter: m_columnFooter = &band; break;
        case BandKind::Overlay: m_overlay = &band; break;
        case BandKind::ReportTitle: m_title = &band; break;
        case BandKind::ReportSummary: summary = &band; break;
        default: break;
        }
    }
    m_firstPageOfTemplatePage = true;
    startPage();
    for (DataLevel* level : m_topLevels)
        runLevel(*level);
    // The summary prints after the rows of all levels, when the totals it shows are complete.
    if (summary)
        printBand(*summary);
    endPage(true);
    // The last instance of a header has no later one to record it, so its totals are stored once
    // the rows are finished.
    recordForwardTotals();
}

// Returns the level's data set, open, or nullptr for a band that has none and prints a fixed
// number of rows. An unknown data set name is an error.
db::DataSet* ReportRun::openLevel(const DataLevel& level)
{
    const ReportBand& band = *level.data;
    if (band.dataSetName.isEmpty())
        return nullptr;
    db::DataSet* dataSet = m_dataSets.find(band.dataSetName);
    if (!dataSet)
        throw ReportError(
            QStringLiteral("Jeu de données \"%1\" inconnu (bande \"%2\")").arg(band.dataSetName, band.name));
    // A detail query runs again for each master row. The cached fields are dropped at the same
    // time, since reopening makes new ones.
    if (level.depth > 0 && m_dataSets.isQuery(band.dataSetName)) {
        m_dataSets.reopenQuery(band.dataSetName, *this); // its parameters read the master's row
        m_fieldCache.clear();
    }
    if (!dataSet->active())
        dataSet->open();
    return dataSet;
}

// Without a data set the level has rows when its fixed rowCount is above zero.
bool ReportRun::hasRows(const DataLevel& level, db::DataSet* dataSet) const
{
    return dataSet ? !dataSet->isEmpty() : level.data->rowCount > 0;
}

bool ReportRun::detailsHaveRows(const DataLevel& level)
{
    for (const DataLevel* child : level.children)
        if (hasRows(*child, openLevel(*child)))
            return true;
    return false;
}

void ReportRun::runLevel(DataLevel& level, bool alreadyOpened)
{
    const ReportBand& band = *level.data;
    db::DataSet* dataSet = alreadyOpened ? m_dataSets.find(band.dataSetName) : openLevel(level);
    // A data set that is not a query is put back on its record after the loop, so that its
    // position before the report is kept. Zero means there is nothing to restore.
    const int savedRecord = dataSet && !m_dataSets.isQuery(band.dataSetName) ? dataSet->recNo() : 0;
    if (dataSet)
        dataSet->first();
    if (!hasRows(level, dataSet))
        return;

    // Until the level is popped, a page or column that starts in the middle of its rows prints
    // this level's headers again where they ask for it.
    m_activeLevels.push_back(&level);
    level.headerPrintedOnPage = true;
    if (level.header)
        printBand(*level.header);
    // Details number their own lines from 1. The outer number is kept here and put back at the
    // end, so that [Line#] in the master's bands goes on from where it was.
    const qint64 outerLine = m_lineNumber;
    qint64 line = 0;
    int fixedRow = 0;
    for (;;) {
        if (dataSet ? dataSet->eof() : fixedRow >= band.rowCount)
            break;
        // A master row whose details are all empty prints only when asked to.
        const bool detailsOpened = !level.children.empty() && !band.printIfDetailEmpty;
        if (detailsOpened && !detailsHaveRows(level)) {
            if (dataSet)
                dataSet->next();
            else
                ++fixedRow;
            // A skipped row has not raised the line count, so printed rows stay numbered without
            // gaps, and the first printed row is still the one that opens the groups.
            continue;
        }
        std::vector<QVariant> values;
        for (const ReportBand* group : level.groupHeaders)
            values.push_back(m_conditions.at(group).evaluate(*this));
        if (line == 0) {
            level.groupValues = values;
            printGroupHeaders(level, 0);
        } else {
            // Finds the outermost group whose value differs; that group and those inside it end.
            // From (North, Lille) to (North, Lens) changed is 1 and only the town restarts; from
            // (North, Lille) to (South, Lille) it is 0 and both do.
            size_t changed = 0;
            while (changed < values.size()
                   && ExpressionValue::compare(values[changed], level.groupValues[changed]) == 0)
                ++changed;
            if (changed < values.size()) {
                // Footers show the group's last row, as the group's own values.
                if (dataSet)
                    dataSet->prior();
                printGroupFooters(level, changed);
                if (dataSet)
                    dataSet->next();
                // The new values replace the old ones after the footers are printed and before the
                // new headers are.
                level.groupValues = values;
                printGroupHeaders(level, changed);
            }
        }
        m_lineNumber = ++line;
        // The state is saved only for a row that has detail levels. The retry needs the row to
        // have begun below the top of the content: a row that already had a whole page would break
        // again on the next one.
        const bool keepTogether = band.keepTogether && !level.children.empty();
        const Snapshot before = keepTogether ? snapshot() : Snapshot{};
        printRowWithDetails(level, detailsOpened);
        // A row kept with its details that broke across pages starts again on a new page.
        if (keepTogether && m_output.pageCount() > before.pageCount && before.y > before.contentTop) {
            restore(before);
            newPage();
            printRowWithDetails(level, false); // the details read their rows again
        }
        // Set again after the details, so that the number is this level's own before the next row
        // is read.
        m_lineNumber = line;
        if (dataSet)
            dataSet->next();
        else
            ++fixedRow;
    }
    printGroupFooters(level, 0);
    if (level.footer)
        printBand(*level.footer);
    m_lineNumber = outerLine;
    m_activeLevels.pop_back();
    if (savedRecord > 0)
        dataSet->setRecNo(savedRecord);
}

void ReportRun::printRowWithDetails(DataLevel& level, bool detailsOpened)
{
    // The row is added before its band is printed, so a running total in the band includes the row
    // it stands on.
    accumulate(*level.data);
    printBand(*level.data);
    for (DataLevel* child : level.children)
        runLevel(*child, detailsOpened);
}

// Saves what printing a row can change: the position, the page number and a copy of every
// accumulator. For the items, the page count and the length of the last page are enough, as
// printing only adds at the end.
ReportRun::Snapshot ReportRun::snapshot() const
{
    Snapshot state;
    state.pageCount = m_output.pageCount();
    state.itemCount = m_output.pages().back().items.size();
    state.pageNumber = m_pageNumber;
    state.y = m_y;
    state.contentTop = m_contentTop;
    state.column = m_column;
    state.columnTop = m_columnTop;
    state.columnsBottom = m_columnsBottom;
    state.accumulators.reserve(m_accumulators.size());
    for (const auto& accumulator : m_accumulators)
        state.accumulators.push_back(*accumulator);
    return state;
}

// Cuts the output back to the saved lengths, which removes the pages and items added since. The
// accumulators must go back too, or the row and its details would be totalled twice when they
// print again.
void ReportRun::restore(const Snapshot& state)
{
    m_output.pages().resize(size_t(state.pageCount));
    m_output.pages().back().items.resize(state.itemCount);
    m_pageNumber = state.pageNumber;
    m_y = state.y;
    m_contentTop = state.contentTop;
    m_column = state.column;
    m_columnTop = state.columnTop;
    m_columnsBottom = state.columnsBottom;
    // The saved page becomes the current one again, so the endPage that follows has to print its
    // footers.
    m_pageOpen = true;
    for (size_t index = 0; index < m_accumulators.size(); ++index)
        *m_accumulators[index] = state.accumulators[index];
}

// Goes from the outermost changed group inwards, the reverse of the footers.
void ReportRun::printGroupHeaders(DataLevel& level, size_t from)
{
    for (size_t index = from; index < level.groupHeaders.size(); ++index)
        printBand(*level.groupHeaders[index]);
}

void ReportRun::printGroupFooters(DataLevel& level, size_t from)
{
    // Counts down from the innermost group to from, which is included. With three groups and from
    // at 1, the footers at 2 and 1 print and the one at 0 stays open.
    for (size_t index = level.groupFooters.size(); index-- > from;)
        if (level.groupFooters[index])
            printBand(*level.groupFooters[index]);
}

void ReportRun::accumulate(const ReportBand& dataBand)
{
    for (const auto& accumulator : m_accumulators) {
        if (accumulator->dataBand != &dataBand)
            continue;
        // Counted before the argument is looked at, so the count is of rows. A null value leaves
        // the sum, minimum and maximum as they were.
        ++accumulator->count;
        if (!accumulator->argument)
            continue;
        const QVariant value = Expression::evaluateNode(*accumulator->argument, *this);
        if (value.isNull())
            continue;
        accumulator->sum += ExpressionValue::toNumber(value);
        if (accumulator->minimum.isNull() || ExpressionValue::compare(value, accumulator->minimum) < 0)
            accumulator->minimum = value;
        if (accumulator->maximum.isNull() || ExpressionValue::compare(value, accumulator->maximum) > 0)
            accumulator->maximum = value;
    }
}

// Called once a band has been printed, so the band shows its total before it is cleared. A header
// printed again at the top of a page leaves its forward totals alone, because its group is still
// going on.
void ReportRun::resetAccumulators(const ReportBand& band)
{
    for (const auto& accumulator : m_accumulators)
        if (accumulator->resetBand == &band && !(accumulator->forward && m_reprinting))
            accumulator->reset();
}

// A header (or title) with totals of what follows starts a new instance;
// the first pass keeps what the instance before it added up.
void ReportRun::beginInstance(const ReportBand& band)
{
    // A repeated header continues the same instance; counting it would shift the totals of the
    // headers after it in the second pass.
    if (m_reprinting)
        return;
    for (const auto& accumulator : m_accumulators) {
        if (!accumulator->forward || accumulator->resetBand != &band)
            continue;
        // At the first printing instance is -1 and there is nothing to store. At the second it is
        // 0: the sums since the first header go into recorded[0], then the instance becomes 1.
        if (accumulator->instance >= 0) {
            accumulator->recorded.resize(size_t(accumulator->instance) + 1);
            accumulator->recorded.back() = {accumulator->sum, accumulator->count, accumulator->minimum,
                                            accumulator->maximum};
        }
        ++accumulator->instance;
    }
}

// Running this again for accumulators of earlier template pages is harmless: it rewrites their
// last instance with the same values.
void ReportRun::recordForwardTotals()
{
    for (const auto& accumulator : m_accumulators)
        if (accumulator->forward && accumulator->instance >= 0) {
            accumulator->recorded.resize(size_t(accumulator->instance) + 1);
            accumulator->recorded.back() = {accumulator->sum, accumulator->count, accumulator->minimum,
                                            accumulator->maximum};
        }
}

// One list for each accumulator, in index order. Accumulators that are not forward add an empty
// list, which keeps the positions equal to the indexes that aggregateValue uses.
std::vector<std::vector<ReportTotal>> ReportRun::forwardTotals() const
{
    std::vector<std::vector<ReportTotal>> totals;
    for (const auto& accumulator : m_accumulators)
        totals.push_back(accumulator->recorded);
    return totals;
}

// ---- pages -----------------------------------------------------------------

double ReportRun::printableWidth() const
{
    return (m_page->paperWidth - m_page->leftMargin - m_page->rightMargin) * unitsPerMillimetre;
}

double ReportRun::printableHeight() const
{
    return (m_page->paperHeight - m_page->topMargin - m_page->bottomMargin) * unitsPerMillimetre;
}

// Opens a page and prints what stands at its top, in this order: the page's own objects, the
// title, the page header, the column header and the repeated headers. The new page is added to the
// output first, because placeBand writes to the last page there.
void ReportRun::startPage()
{
    tellLastPageFinished();
    PreparedPage page;
    page.widthMillimetres = m_page->paperWidth;
    page.heightMillimetres = m_page->paperHeight;
    m_output.pages().push_back(std::move(page));
    ++m_pageNumber;
    // The callback can stop the run by returning false. The page has already been added by then,
    // which is why finishedPages drops the last one after an interruption.
    if (m_progress && !m_progress(m_pass, m_pageNumber)) {
        m_interrupted = true;
        throw ReportError(QStringLiteral("Préparation de l'état interrompue"));
    }
    m_pageOpen = true;
    m_y = 0;
    m_column = 0;
    m_columnsBottom = 0;
    // Objects of the page itself print first, behind every band.
    double unusedBottom = 0;
    std::vector<PreparedItem> items;
    for (const ReportObject& object : m_page->objects)
        renderObject(object, items, unusedBottom);
    m_continuations.clear(); // a page's own objects do not go on over the next pages
    RenderedBand pageObjects;
    pageObjects.items = std::move(items);
    // This rendered band has no source band, so placeBand does not shift it to the current column.
    placeBand(pageObjects, 0);
    // The report title comes before the page header on the first page.
    const bool firstPage = m_firstPageOfTemplatePage;
    // Cleared before the title is printed, so that a page begun from here on is no longer taken
    // for the first one.
    m_firstPageOfTemplatePage = false;
    if (firstPage && m_title)
        printBand(*m_title);
    if (m_pageHeader && (!firstPage || m_pageHeader->printOnFirstPage))
        printBand(*m_pageHeader);
    // The columns begin below the title and the page header.
    m_columnTop = m_y;
    printColumnHeaders();
}

// The column header and the headers printed again at the top of each page or column.
void ReportRun::printColumnHeaders()
{
    if (m_columnHeader)
        printBand(*m_columnHeader);
    // While this is set, the headers printed are repeats: beginInstance does not count them and
    // their forward totals are not cleared.
    m_reprinting = true;
    for (DataLevel* level : m_activeLevels) {
        if (level->header && level->header->reprintOnNewPage)
            printBand(*level->header);
        for (const ReportBand* group : level->groupHeaders)
            if (group->reprintOnNewPage)
                printBand(*group);
    }
    m_reprinting = false;
    // Everything above this point is headers. A band breaks to a new page only when m_y is below
    // it, which stops a band taller than the page from asking for new pages without end.
    m_contentTop = m_y;
}

// Prints what stands at the foot of the page. The argument is true when runPage ends a template
// page, and false for a break between its pages. A page already closed is left alone.
void ReportRun::endPage(bool lastPage)
{
    if (!m_pageOpen)
        return;
    flushBandColumns();
    m_pageOpen = false;
    // Room is kept for the page footer first and the column footer sits just above it: with a
    // height of 1000, a page footer of 40 and a column footer of 30, the column footer starts at
    // 930.
    const double footerTop = printableHeight() - bandHeightOf(m_pageFooter);
    if (m_columnFooter && m_columnFooter->visible) {
        const RenderedBand rendered = render(*m_columnFooter);
        placeBand(rendered, footerTop - rendered.height);
        resetAccumulators(*m_columnFooter);
    }
    if (m_overlay && m_overlay->visible) // drawn over the page, where designed
        placeBand(render(*m_overlay), m_overlay->top);
    // The handler runs before the visibility test, as it may show or hide the footer for this
    // page.
    if (m_pageFooter)
        runBandHandler(*m_pageFooter);
    if (!m_pageFooter || !m_pageFooter->visible)
        return;
    if ((lastPage && !m_pageFooter->printOnLastPage) || (m_pageNumber == 1 && !m_pageFooter->printOnFirstPage))
        return;
    const RenderedBand rendered = render(*m_pageFooter);
    placeBand(rendered, printableHeight() - rendered.height);
    resetAccumulators(*m_pageFooter);
}

void ReportRun::runBandHandler(const ReportBand& band)
{
    if (m_script && !band.onBeforePrint.isEmpty())
        m_script->callHandler(band.onBeforePrint, band.name);
}

void ReportRun::newPage()
{
    endPage(false);
    startPage();
}

void ReportRun::printBand(const ReportBand& band)
{
    // Columns of another band that are still waiting are placed first, so that this band comes
    // after them.
    if (!m_bandRow || m_bandRow->band != &band)
        flushBandColumns();
    // The new instance is counted before rendering, because aggregateValue chooses the recorded
    // total by instance while the header's text is evaluated.
    beginInstance(band);
    // Run before the visibility test, so a handler can decide whether this printing of the band
    // appears.
    runBandHandler(band);
    if (!band.visible)
        return;
    if (band.kind == BandKind::PageFooter || band.kind == BandKind::ColumnFooter || band.kind == BandKind::Overlay)
        return; // placed by endPage
    if (band.kind == BandKind::ReportSummary) // below every column
        m_y = qMax(m_y, m_columnsBottom);
    // Nothing happens when the page holds only headers so far, which avoids leaving an empty page
    // behind.
    if (band.startNewPage && m_y > m_contentTop && band.kind != BandKind::PageHeader)
        newPage();
    RenderedBand rendered = render(band);
    if (band.isData() && band.columns > 1) {
        printInBandColumns(band, std::move(rendered));
        return;
    }
    const double bottom = contentBottom();
    // A header kept together with its rows does not stay alone at the foot of a page.
    const double keptWith = band.keepTogether ? followingDataHeight(band) : 0;
    // With the bottom at 900, m_y at 850, a header of 30 and a data band of 25, the sum is 905, so
    // the header moves on although it would fit alone.
    if (keptWith > 0 && m_y + rendered.height + keptWith > bottom && m_y > m_contentTop) {
        advance(band);
        rendered = render(band);
    }
    const bool pageBand = band.kind == BandKind::PageHeader || band.kind == BandKind::ColumnHeader;
    // Page and column headers are exempt: they are printed while a page or column is being
    // started, and a break there would start another one inside it.
    if (!pageBand && m_y + rendered.height > bottom && m_y > m_contentTop) {
        advance(band);
        rendered = render(band); // [Page#] and the like read the new page
    }
    placeBand(rendered, m_y);
    m_y += rendered.height;
    m_columnsBottom = qMax(m_columnsBottom, m_y);
    // Each further piece of a wide or long cross-tab takes a new column or page, and m_y then
    // stands below the last piece.
    for (const CrossTabPiece& piece : rendered.continuations) {
        advance(band);
        RenderedBand continued;
        continued.band = &band;
        continued.items = piece.items;
        placeBand(continued, m_y);
        m_y += piece.height;
    }
    // A data band is left out, so an aggregate placed in it goes on as a running total from row to
    // row.
    if (!band.isData())
        resetAccumulators(band);
    // The child prints straight after its parent, through the same path, so it can break to a new
    // page by itself.
    if (!band.childName.isEmpty())
        if (const ReportBand* child = findBand(band.childName); child && child != &band)
            printBand(*child);
}

// Zero for other kinds of band and for a header without a level, which turns off the keep-together
// test in printBand.
double ReportRun::followingDataHeight(const ReportBand& band) const
{
    if (band.kind != BandKind::GroupHeader && band.kind != BandKind::Header)
        return 0;
    const auto level = m_levelOfBand.find(&band);
    return level == m_levelOfBand.end() ? 0 : bandHeightOf(level->second->data);
}

// Moves the items from band coordinates to page coordinates by adding the margins, the column and
// the given top. The items are copied, so the rendered band is left unchanged.
void ReportRun::placeBand(const RenderedBand& rendered, double top)
{
    const bool inColumn = rendered.band && !spansPage(*rendered.band);
    const double left =
        m_page->leftMargin * unitsPerMillimetre + (inColumn ? pageColumnLeft(m_column) : 0) + rendered.left;
    const double pageTop = m_page->topMargin * unitsPerMillimetre + top;
    auto& items = m_output.pages().back().items;
    for (PreparedItem item : rendered.items) {
        item.rect.translate(left, pageTop);
        items.push_back(std::move(item));
    }
}

ReportRun::RenderedBand ReportRun::render(const ReportBand& band)
{
    RenderedBand rendered;
    rendered.band = &band;
    // Rendering an object may add to this shared list, so it is emptied before the objects are
    // drawn and taken into the result afterwards.
    m_continuations.clear();
    double bottom = band.height;
    std::vector<std::pair<size_t, const ReportObject*>> fillingBand;
    for (const ReportObject& object : band.objects) {
        const size_t before = rendered.items.size();
        renderObject(object, rendered.items, bottom);
        // An invisible object adds no item, so its index would point to another object's item. The
        // index is kept, not a pointer, because the vector may move as it grows.
        if (object.stretchMode == StretchMode::MaxHeight && rendered.items.size() > before)
            fillingBand.emplace_back(before, &object);
    }
    rendered.continuations = std::move(m_continuations);
    m_continuations.clear();
    // A cross-tab takes the room it needs, stretched band or not.
    const bool grows = band.stretch || !rendered.continuations.empty() || holdsCrossTab(band);
    // A band that does not grow keeps its designed height even when an object reaches below it. In
    // a band of 20 stretched to 35 by a text, an object with MaxHeight at top 2 becomes 33 high.
    rendered.height = grows ? qMax(band.height, bottom) : band.height;
    // These reach down to the bottom of the stretched band, so that frames line up.
    for (const auto& [index, object] : fillingBand)
        rendered.items[index].rect.setHeight(qMax(rendered.items[index].rect.height(), rendered.height - object->top));
    return rendered;
}

// Adds the object's items, in band coordinates, and lowers bottom to the lowest edge reached, from
// which render takes the height of a growing band.
void ReportRun::renderObject(const ReportObject& object, std::vector<PreparedItem>& items, double& bottom)
{
    if (m_script) {
        if (!object.onBeforePrint.isEmpty())
            m_script->callHandler(object.onBeforePrint, object.name);
        // The text is parsed again only when it differs from the one last parsed; compileObject
        // then remembers the new one. The old entry is erased first, since emplace would keep it.
        if (m_memoSources[&object] != object.text) { // a handler wrote a new text
            m_memos.erase(&object);
            compileObject(object);
        }
    }
    // Tested after the handler, which may have changed it.
    if (!object.visible)
        return;
    PreparedItem item = PreparedItem::styledLike(object, QRectF(object.left, object.top, object.width, object.height));
    switch (object.kind) {
    case ObjectKind::Memo:
    case ObjectKind::SystemMemo:
        item.kind = PreparedItem::Kind::Text;
        item.text = memoText(object);
        // The width is settled before the height is measured, because wrapped text needs more or
        // less height depending on its width. Stretching only enlarges the object and does not
        // shrink it.
        if (object.autoWidth)
            item.rect.setWidth(TextMeasure::textWidth(object.font, item.text));
        if (object.stretchMode != StretchMode::None) {
            const double needed = TextMeasure::textHeight(object.font, item.text, item.rect.width(), object.wordWrap);
            if (needed > item.rect.height())
                item.rect.setHeight(needed);
        }
        break;
    case ObjectKind::RichText:
        item.kind = PreparedItem::Kind::RichText;
        item.text = richtext::toHtml(object.text);
        break;
    case ObjectKind::Picture:
        item.kind = PreparedItem::Kind::Picture;
        item.picture = pictureBytes(object);
        break;
    case ObjectKind::Line: item.kind = PreparedItem::Kind::Line; break;
    case ObjectKind::Shape: item.kind = PreparedItem::Kind::Shape; break;
    case ObjectKind::Barcode:
    case ObjectKind::Chart:
    case ObjectKind::CubeGrid:
    case ObjectKind::CubeChart:
    case ObjectKind::CrossTab: {
        const size_t before = items.size();
        if (object.kind == ObjectKind::Barcode)
            renderBarcode(object, items);
        else if (object.kind == ObjectKind::Chart)
            renderChart(object, items);
        else if (object.kind == ObjectKind::CubeGrid || object.kind == ObjectKind::CubeChart)
            renderCubePicture(object, items);
        else
            renderCrossTab(object, items);
        // These kinds may add several items or none, so bottom is taken from the ones added since
        // before.
        for (size_t i = before; i < items.size(); ++i)
            bottom = qMax(bottom, items[i].rect.bottom());
        return;
    }
    case ObjectKind::CheckBox: {
        item.kind = PreparedItem::Kind::CheckBox;
        const auto memo = m_memos.find(&object);
        item.checked = memo == m_memos.end()
            ? object.checked
            : ExpressionValue::toBoolean(memo->second.evaluate(*this, [](const QVariant& v) {
                  return ExpressionValue::toBoolean(v) ? QStringLiteral("1") : QStringLiteral("0");
              }));
        break;
    }
    }
    bottom = qMax(bottom, item.rect.bottom());
    items.push_back(std::move(item));
}

QString ReportRun::memoText(const ReportObject& object)
{
    const auto memo = m_memos.find(&object);
    if (memo == m_memos.end() || !memo->second.hasExpressions())
        return object.text;
    return memo->second.evaluate(*this, [&object](const QVariant& value) {
        // Only a numeric zero is blanked. The formatter is called for each expression, so the
        // fixed text around it still prints.
        if (object.hideZeros && ExpressionValue::isNumber(value) && ExpressionValue::toNumber(value) == 0)
            return QString();
        return DisplayFormat::format(value, object.formatKind, object.formatString);
    });
}

// A data field comes first, then a file, then the picture stored in the template. A file that
// cannot be opened gives no picture; the stored one is not used in its place.
QByteArray ReportRun::pictureBytes(const ReportObject& object)
{
    if (!object.dataSetName.isEmpty() && !object.dataFieldName.isEmpty()) {
        ExpressionNode node;
        node.kind = ExpressionNode::Kind::Field;
        node.qualifier = object.dataSetName;
        node.name = object.dataFieldName;
        return fieldValue(node).toByteArray();
    }
    if (!object.fileName.isEmpty()) {
        // A relative file name is taken from the template's folder, not from the current
        // directory.
        QFile file(QDir(m_templateFolder).filePath(object.fileName));
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
        return {};
    }
    return object.pictureData;
}

// ---- expression context ----------------------------------------------------

QVariant ReportRun::fieldValue(const ExpressionNode& node)
{
    // Upper-cased, so that different spellings of a field share one cache entry.
    const QString key = node.qualifier.toUpper() + QLatin1Char('.') + node.name.toUpper();
    auto cached = m_fieldCache.find(key);
    // A query that reopens makes new fields: the guarded pointers then read null.
    if (cached == m_fieldCache.end() || !cached->field || !cached->dataSet) {
        db::DataSet* dataSet = m_dataSets.find(node.qualifier);
        if (!dataSet)
            throw ReportError(QStringLiteral("Jeu de données \"%1\" inconnu").arg(node.qualifier));
        if (!dataSet->active())
            dataSet->open();
        db::Field* field = dataSet->findField(node.name);
        if (!field)
            throw ReportError(QStringLiteral("Champ \"%1\" inconnu dans \"%2\"").arg(node.name, node.qualifier));
        cached = m_fieldCache.insert(key, CachedField{dataSet, field});
    }
    // An empty data set has no current row, so the value is null instead of a read from the field.
    if (cached->dataSet->isEmpty())
        return {};
    return ExpressionValue::normalise(cached->field->value());
}

// Looks a name up in order: the built-in page and line numbers, the caller's source, then the
// template's variables, so a template variable cannot replace one of the others. An empty optional
// means the name is unknown, whereas a known variable with a blank expression gives an empty
// string.
std::optional<QVariant> ReportRun::variableValue(const QString& name)
{
    const QString upper = name.toUpper();
    if (upper == QLatin1String("PAGE#") || upper == QLatin1String("PAGE"))
        return QVariant(qint64(m_pageNumber));
    if (upper == QLatin1String("TOTALPAGES#") || upper == QLatin1String("TOTALPAGES"))
        return QVariant(qint64(m_totalPages));
    if (upper == QLatin1String("LINE#") || upper == QLatin1String("LINE"))
        return QVariant(m_lineNumber);
    if (m_variables)
        if (auto value = m_variables(name))
            return value;
    // Built at the first lookup that gets this far. It keeps pointers into the template's list, so
    // that list must not change during the run. When a name is declared twice, the first
    // declaration is kept.
    if (!m_variableIndexBuilt) {
        for (const ReportVariable& variable : m_template.variables) {
            const QString key = variable.name.toUpper();
            if (!m_variableByName.contains(key))
                m_variableByName.insert(key, &variable);
        }
        m_variableIndexBuilt = true;
    }
    const ReportVariable* variable = m_variableByName.value(upper);
    if (!variable)
        return std::nullopt;
    // Evaluated where it is used: a variable over a field follows the rows.
    if (m_variablesEvaluating.value(upper))
        throw ReportError(QStringLiteral("La variable %1 se définit par elle-même").arg(name));
    if (variable->expression.trimmed().isEmpty())
        return QVariant(QString());
    // Each variable named inside another one nests an evaluation: the same
    // bound as for the nesting of one expression keeps the stack safe.
    if (m_variableDepth >= ExpressionParser::maximumNesting)
        throw ReportError(
            QStringLiteral("La variable %1 s'appuie sur une chaîne de variables trop profonde (plus de %2)")
                .arg(name)
                .arg(ExpressionParser::maximumNesting));
    m_variablesEvaluating[upper] = true;
    ++m_variableDepth;
    try {
        const QVariant value = variableExpression(upper, variable->expression).evaluate(*this);
        --m_variableDepth;
        m_variablesEvaluating.remove(upper);
        return value;
    } catch (...) {
        // The mark and the depth are put back on failure too; otherwise a later use of the
        // variable would be reported as a loop.
        --m_variableDepth;
        m_variablesEvaluating.remove(upper);
        throw;
    }
}

// Parsed once for each name; the text is ignored when the name is already known. The reference
// stays valid while nested variables add their own entries, as elements of standard maps do not
// move.
const Expression& ReportRun::variableExpression(const QString& upperName, const QString& text)
{
    auto known = m_variableExpressions.find(upperName);
    if (known == m_variableExpressions.end())
        known = m_variableExpressions.emplace(upperName, Expression(text)).first;
    return known->second;
}

std::optional<QVariant> ReportRun::functionValue(const QString& upperName, const QVariantList& arguments)
{
    return m_functions.call(upperName, arguments);
}

// An aggregate outside the bands, such as in an object of the page itself, was not registered and
// is refused here.
QVariant ReportRun::aggregateValue(const ExpressionNode& aggregate)
{
    const auto found = m_accumulatorOf.find(&aggregate);
    if (found == m_accumulatorOf.end())
        throw ReportError(QStringLiteral("L'agrégat %1 n'est permis que dans une bande").arg(aggregate.name));
    const Accumulator& accumulator = *found->second;
    ReportTotal total{accumulator.sum, accumulator.count, accumulator.minimum, accumulator.maximum};
    // A header's total in the second pass: what the first pass added up after it.
    if (accumulator.forward && size_t(accumulator.index) < m_forwardTotals.size() && accumulator.instance >= 0) {
        const auto& recorded = m_forwardTotals[size_t(accumulator.index)];
        if (size_t(accumulator.instance) < recorded.size())
            total = recorded[size_t(accumulator.instance)];
    }
    if (accumulator.function == QLatin1String("COUNT"))
        return total.count;
    if (accumulator.function == QLatin1String("AVG"))
        return total.count == 0 ? 0.0 : total.sum / double(total.count);
    if (accumulator.function == QLatin1String("MIN"))
        return total.minimum;
    if (accumulator.function == QLatin1String("MAX"))
        return total.maximum;
    return total.sum;
}

} // namespace report

#pragma once
// One pass of a report over its template: bands filled from the datasets row
// by row, groups, aggregates, page breaks with page headers and footers, and
// the pages it makes. A two-pass report runs twice, the second time knowing
// the number of pages ([TotalPages#]).

#include "platform/report/chart_renderer.h"
#include "platform/report/cross_tab_layout.h"
#include "platform/report/expression_context.h"
#include "platform/report/memo_text.h"
#include "platform/report/preparation_progress.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report_template.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/db/field.h"

namespace report {

class ReportDataSets;
class ReportScript;
class UserFunctions;

// What an aggregate added up over one instance of its band (a group, the
// report): the first pass of a double-pass report records them, so that the
// second can print a group's total in its header.
struct ReportTotal {
    double sum = 0;
    qint64 count = 0;
    QVariant minimum;
    QVariant maximum;
};

class ReportRun : public ExpressionContext {
public:
    // Values the report does not define itself: the application's callback
    // first, then what the script set.
    using VariableSource = std::function<std::optional<QVariant>(const QString& name)>;

    // The run works on its own copy of the template, which the script's
    // handlers may change as it goes.
    ReportRun(const ReportTemplate& reportTemplate, ReportDataSets& dataSets, const UserFunctions& functions,
              VariableSource variables, const QString& templateFolder);
    ~ReportRun() override;

    // 0 in a first pass: [TotalPages#] then reads 0.
    void setTotalPages(int totalPages) { m_totalPages = totalPages; }
    // A run of a double-pass report: totals in headers are recorded (first
    // pass) or printed from the first pass's record (second pass).
    void setDoublePass(bool doublePass) { m_doublePass = doublePass; }
    void setForwardTotals(std::vector<std::vector<ReportTotal>> totals) { m_forwardTotals = std::move(totals); }
    // Per aggregate in registration order, the totals of each instance of its band.
    std::vector<std::vector<ReportTotal>> forwardTotals() const;
    ReportTemplate& workingTemplate() { return m_template; }
    // The script whose OnBeforePrint handlers run (bound to workingTemplate()).
    void setScript(ReportScript* script) { m_script = script; }
    // Told of every new page as this pass; answering false stops the run with a ReportError.
    void setProgress(PreparationProgress progress, int pass)
    {
        m_progress = std::move(progress);
        m_pass = pass;
    }
    void setFinishedPageHandler(FinishedPageHandler handler) { m_finishedPage = std::move(handler); }
    // The drawings the cube objects print, by upper-case object name (ReportPictures::draw).
    void setCubePictures(const QHash<QString, QByteArray>* pictures) { m_cubePictures = pictures; }
    PreparedReport run();
    // After a run stopped by its progress handler: the pages finished before
    // the refused one.
    bool interrupted() const { return m_interrupted; }
    PreparedReport finishedPages() const;
    void tellLastPageFinished() const;
    // What the run could not print as asked (a barcode value its kind cannot
    // encode, a chart without widgets); each once.
    const QStringList& warnings() const { return m_warnings; }
    // The points a chart series takes: its fixed values, or its expressions
    // over every row of its dataset (whose current row stays where it was).
    std::vector<ChartPoint> chartPoints(const ChartSeries& series);

    QVariant fieldValue(const ExpressionNode& field) override;
    std::optional<QVariant> variableValue(const QString& name) override;
    std::optional<QVariant> functionValue(const QString& upperName, const QVariantList& arguments) override;
    QVariant aggregateValue(const ExpressionNode& aggregate) override;

private:
    struct DataLevel;
    struct Accumulator;
    struct RenderedBand;
    // Guarded: a detail query that follows its master through a data source
    // reopens by itself and makes new fields.
    struct CachedField {
        QPointer<db::DataSet> dataSet;
        QPointer<db::Field> field;
    };

    void compile();
    // Errors name the object, with the line and column in its text.
    void compileObject(const ReportObject& object);
    void compileObjectText(const ReportObject& object);
    void buildLevels(const ReportPage& page);
    void registerAggregates(const ReportPage& page);
    const ReportBand* dataBandFor(const ReportBand& band, const ReportPage& page) const;
    const ReportBand* findBand(const QString& name) const;
    // Child bands naming each other round in a circle would print forever.
    void checkChildChains() const;

    void runPage(const ReportPage& page);
    void runLevel(DataLevel& level, bool alreadyOpened = false);
    db::DataSet* openLevel(const DataLevel& level);
    bool hasRows(const DataLevel& level, db::DataSet* dataSet) const;
    bool detailsHaveRows(const DataLevel& level);
    // What a row kept together with its details needs to be printed again.
    struct Snapshot {
        int pageCount = 0;
        size_t itemCount = 0;
        int pageNumber = 0;
        double y = 0;
        double contentTop = 0;
        int column = 0;
        double columnTop = 0;
        double columnsBottom = 0;
        std::vector<Accumulator> accumulators;
    };
    void printRowWithDetails(DataLevel& level, bool detailsOpened);
    Snapshot snapshot() const;
    void restore(const Snapshot& state);
    void printGroupHeaders(DataLevel& level, size_t from);
    void printGroupFooters(DataLevel& level, size_t from);
    void accumulate(const ReportBand& dataBand);
    void resetAccumulators(const ReportBand& band);

    void startPage();
    void endPage(bool lastPage);
    void newPage();
    void printBand(const ReportBand& band);
    // Page and band columns (report_run_columns.cpp).
    static bool spansPage(const ReportBand& band);
    int pageColumnCount() const;
    double pageColumnLeft(int column) const;
    double columnAreaWidth() const;
    double contentBottom() const;
    void advance(const ReportBand& band);
    void nextColumn();
    void printColumnHeaders();
    void printInBandColumns(const ReportBand& band, RenderedBand rendered);
    void flushBandColumns();
    void layOutDownThenAcross(const ReportBand& band, std::vector<RenderedBand> rows);
    // Totals in headers.
    void beginInstance(const ReportBand& band);
    void recordForwardTotals();
    void runBandHandler(const ReportBand& band);
    void placeBand(const RenderedBand& rendered, double top);
    double followingDataHeight(const ReportBand& band) const;
    RenderedBand render(const ReportBand& band);
    void renderObject(const ReportObject& object, std::vector<PreparedItem>& items, double& bottom);
    QString memoText(const ReportObject& object);
    // The cross-tab, chart and barcode objects (report_run_add_ons.cpp).
    void renderBarcode(const ReportObject& object, std::vector<PreparedItem>& items);
    void renderChart(const ReportObject& object, std::vector<PreparedItem>& items);
    void renderCrossTab(const ReportObject& object, std::vector<PreparedItem>& items);
    void renderCubePicture(const ReportObject& object, std::vector<PreparedItem>& items);
    void warn(const QString& warning);
    static QString barcodeSource(const ReportObject& object);
    static bool holdsCrossTab(const ReportBand& band);
    // The room from the top of an object in the band now rendered down to the page's footers.
    double roomBelow(double objectTop) const;
    double roomOnNextPage() const;
    const Expression& variableExpression(const QString& upperName, const QString& text);
    QByteArray pictureBytes(const ReportObject& object);
    double printableWidth() const;
    double printableHeight() const;
    double bandHeightOf(const ReportBand* band) const { return band && band->visible ? band->height : 0; }

    ReportTemplate m_template;
    ReportScript* m_script = nullptr;
    std::unordered_map<const ReportObject*, QString> m_memoSources; // the text each memo was compiled from
    ReportDataSets& m_dataSets;
    const UserFunctions& m_functions;
    VariableSource m_variables;
    QString m_templateFolder;

    std::unordered_map<const ReportObject*, MemoText> m_memos;
    std::unordered_map<const ReportBand*, Expression> m_conditions;
    // Keyed by names, not by node: the script builds a new expression for each
    // value it reads, and a freed node's address is soon reused by another.
    QHash<QString, CachedField> m_fieldCache;
    std::map<QString, Expression> m_variableExpressions; // by upper-case name, parsed on first use
    QHash<QString, bool> m_variablesEvaluating;
    // The template's variables by upper-case name (the first of a name wins), made on first use.
    QHash<QString, const ReportVariable*> m_variableByName;
    bool m_variableIndexBuilt = false;
    int m_variableDepth = 0; // variables being evaluated, one inside another

    std::vector<std::unique_ptr<DataLevel>> m_levels;
    std::vector<DataLevel*> m_topLevels;
    std::unordered_map<const ReportBand*, DataLevel*> m_levelOfBand;
    std::unordered_map<const ExpressionNode*, Accumulator*> m_accumulatorOf;
    std::vector<std::unique_ptr<Accumulator>> m_accumulators;

    PreparedReport m_output;
    const ReportPage* m_page = nullptr;
    const ReportBand* m_pageHeader = nullptr;
    const ReportBand* m_pageFooter = nullptr;
    const ReportBand* m_columnHeader = nullptr;
    const ReportBand* m_columnFooter = nullptr;
    const ReportBand* m_overlay = nullptr;
    const ReportBand* m_title = nullptr;
    bool m_firstPageOfTemplatePage = true;
    PreparationProgress m_progress;
    FinishedPageHandler m_finishedPage;
    int m_pass = 1;
    std::vector<DataLevel*> m_activeLevels;
    int m_pageNumber = 0;
    int m_totalPages = 0;
    qint64 m_lineNumber = 0;
    double m_y = 0;
    double m_contentTop = 0; // below the page's headers: nothing printed yet
    int m_column = 0; // of the page's columns
    double m_columnTop = 0; // where the columns begin on this page
    double m_columnsBottom = 0; // the lowest any column reached on this page
    bool m_reprinting = false; // headers printed again at the top of a page or column
    struct BandRow; // a band's own columns being filled
    std::unique_ptr<BandRow> m_bandRow;
    bool m_doublePass = false;
    std::vector<std::vector<ReportTotal>> m_forwardTotals;
    std::vector<CrossTabPiece> m_continuations; // of the band being rendered, for the next pages
    QStringList m_warnings;
    const QHash<QString, QByteArray>* m_cubePictures = nullptr;
    bool m_pageOpen = false;
    bool m_interrupted = false;
};

} // namespace report

/*
 * Shows the sales documents as a list read from one of four views, narrowed by year and type, with
 * the totals of the listed rows in the footer. The constructor installs an opening statement and
 * the handlers; FormShow then fills the two combos without searching and stores their filter as
 * the list's fixed condition. A later change of tab, year or type rebuilds that condition and runs
 * the base class's search, and each opening of QData recomputes the footers. Deleting and stamping
 * the edition date write through transactions of their own, then reload the list.
 */
#include "modules/sales/UAM002A.h"

#include "modules/sales/UAM002B.h"

#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UListSearchBuilder.h"
#include "core/framework/UReportDispatch.h"
#include "core/framework/UReportFolder.h"
#include "core/framework/UReportRunner.h"
#include "core/framework/UReportWindowMenus.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnFooter.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"

#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/message_service.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QSet>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The order is that of the tabs built in the constructor: tabFactChange uses the tab's index
// directly as the index here, after refusing values outside 0 to 3.
const char* const TFAM002A::Views[4] = {"V_FAC_COMMANDE_EN_COURS", "V_FAC_COMMANDE_RELANC", "V_FAC_COMMANDE_REGLE",
                                        "V_FAC_COMMANDE"};

namespace {

// One table serves twice: the constructor makes the grid columns and their titles from it, and
// QDataAfterOpenEx gives the same titles to the dataset's fields. The order matters, since the
// first entry becomes the frozen column and the two totals are found by position.
const std::pair<const char*, const char*> Columns[] = {{"NUM_COM", "N° RUO"},
                                                       {"NUM_ADM_COM", "N° Adm."},
                                                       {"FULL_NOM_INDIV_COM", "Individu"},
                                                       {"LIBELLE_COM", "Libellé"},
                                                       {"PERCENT_STATUT_AVC_COM", "Avancement (%)"},
                                                       {"LIB_NATURE_TYP_COM", "Nature de pièces"},
                                                       {"LIB_STATUT_AVC_COM", "Statut"},
                                                       {"DATE_STATUT_AVC_COM", "Date Statut"},
                                                       {"DATE_COM", "Commande"},
                                                       {"DATE_EMI_COM", "Emission"},
                                                       {"DATE_ECH_COM", "Echéance"},
                                                       {"TOTAL_HT_NET", "Total HT"},
                                                       {"TOTAL_TTC", "Total TTC"},
                                                       {"DATE_EDIT_COM", "Edition"},
                                                       {"FULL_NOM_CONS_COM", "Conseiller"},
                                                       {"DATE_RELANC_COM", "dernière relance"},
                                                       {"OBS_RELANC_COM", "Observation relance"},
                                                       {"DATE_REGL_COM", "Règlement"},
                                                       {"LIB_MODE_REGL_COM", "Mode"},
                                                       {"ID_REGL_COM", "ID Réglement"},
                                                       {"OBS_COM", "Observations"},
                                                       {"ADRESSE1_INDIV_COM", "Adresse 1"},
                                                       {"ADRESSE2_INDIV_COM", "Adresse 2"},
                                                       {"ADRESSE3_INDIV_COM", "Adresse 3"},
                                                       {"ADRESSE4_INDIV_COM", "Adresse 4"},
                                                       {"ADRESSE5_INDIV_COM", "Adresse 5"},
                                                       {"ADRESSE6_INDIV_COM", "Adresse 6"},
                                                       {"LIB_SUIVI_COM", "Suivi"},
                                                       {"LIB_ACT_SUIVI_COM", "Type de suivi"},
                                                       {"LIB_SUIV_TPS_COM", "Act : Suivi"},
                                                       {"LIB_ACT_TPS_COM", "Act : Action"},
                                                       {"LIB_TAC_TPS_COM", "Act : Tâche"},
                                                       {"LIB_FISCAL_TPS_COM", "Act : fiscal"},
                                                       {"LIB_PRG_COM", "Prg : Nom"},
                                                       {"LIB_ACT_PRG_COM", "Prg : Action"},
                                                       {"LIB_TAC_PRG_COM", "Prg : Tâche"},
                                                       {"LIB_FISCAL_PRG_COM", "Prg : fiscal"},
                                                       {"DATE_CRE_COM", "Création"},
                                                       {"DATE_MOD_COM", "Modification"},
                                                       {"CONS_MOD_COM", "Conseiller modif."},
                                                       {"INFO_REGL_COM", "Info règlement"},
                                                       {"LIB_TYPE_COM", "Type"}};
// Positions counted from 0 in Columns: TOTAL_HT_NET is the twelfth entry, hence 11, and TOTAL_TTC
// follows it. Inserting a column before them means moving both numbers, or the sums land under the
// wrong columns.
constexpr int kHtColumn = 11;
constexpr int kTtcColumn = 12;

// The same order as the opening statement in the constructor, so changing tab does not reshuffle
// the list. It is kept as a separate line and is cut off again when the footer sums are computed.
const QString OrderLine = QStringLiteral("order by LIB_TYPE_COM,DATE_COM desc, NUM_ADM_COM");

// Gives an empty text when the dataset lacks the column, so captions and report names can be put
// together without a test at each use.
QString fieldText(db::DataSet* data, const char* name)
{
    db::Field* field = data->findField(QLatin1String(name));
    return field ? field->asString() : QString();
}

} // namespace

// With one part empty the plain concatenation gives the other part alone, and with both empty it
// gives an empty text. Callers can therefore test the result before writing a "where".
QString TFAM002A::Filter::joined() const
{
    if (!year.isEmpty() && !type.isEmpty())
        return year + QStringLiteral(" and ") + type;
    return year + type;
}

// Turns what the combos show into SQL conditions, without touching any control. For tab 0, "2023",
// "Facture" and type number 1 it gives "ExtractYear(DATE_EMI_COM) = 2023" and "TYPE_COM = 1",
// which joined() links with "and".
TFAM002A::Filter TFAM002A::filterText(int tab, const QString& yearText, const QString& typeLabel, int typeNumber)
{
    Filter filter;
    bool whole = false;
    // A text such as "Toutes" or an empty combo leaves whole false, so no year condition is
    // written. The number read, not the typed text, goes into the statement.
    const int year = yearText.toInt(&whole);
    // Only a year read as a number enters the statement; a model has no year.
    if (whole && yearText != AllYears && typeLabel != ModelType) {
        // The third tab lists finished documents, so its year is that of the payment; documents of
        // nature 3 pass whatever the year. The outer parentheses keep this "or" from absorbing the
        // conditions later joined to it with "and".
        filter.year = tab == 2 ? QStringLiteral("((ExtractYear(DATE_REGL_COM) = ") + QString::number(year)
                + QStringLiteral(") or (NATURE_TYP_COM = 3))")
                               : QStringLiteral("ExtractYear(DATE_EMI_COM) = ") + QString::number(year);
    }
    // The number is used only under a real label; the entry for all types carries 0 as its data
    // and must not become "TYPE_COM = 0".
    if (!typeLabel.isEmpty() && typeLabel != AllTypes)
        filter.type = QStringLiteral("TYPE_COM = ") + QString::number(typeNumber);
    return filter;
}

// The type's number travels as the combo entry's data, put there by FormShow, while the label
// serves to recognise the "all" and model entries. The tab is needed because it decides which date
// the year applies to.
TFAM002A::Filter TFAM002A::currentFilter() const
{
    return filterText(tabFact->currentIndex(), CBAnnee->currentText(), CBType->currentText(),
                      CBType->currentData().toInt());
}

// Statuses 3 and 232003 share the light red, 232002 takes the darker one, and a status not listed
// here falls through to green.
QColor TFAM002A::progressColor(int status)
{
    if (status == 3 || status == 232003)
        return QColor(255, 91, 91);
    if (status == 232002)
        return QColor(210, 0, 0);
    return QColor(116, 232, 0);
}

// Places the bar two pixels inside the cell, its length in proportion to the cell's width. For a
// cell at 0,0 of 100 by 20 and 50 percent, right is 0 + 50 - 2 = 48 and the rectangle runs from
// (2,2) to (47,17). The subtracted ones are there because QRect's corner points belong to the
// rectangle.
QRect TFAM002A::progressRect(const QRect& cell, int percent)
{
    const int left = cell.left() + 2;
    const int top = cell.top() + 2;
    const int bottom = cell.top() + cell.height() - 2;
    // Zero percent still draws a sliver two pixels wide, as the general formula would put the
    // right edge left of the left one.
    if (percent == 0)
        return QRect(QPoint(left, top), QPoint(left + 1, bottom - 1));
    const int right = cell.left() + int(std::lround(percent * cell.width() / 100.0)) - 2;
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

TFAM002A::TFAM002A(QWidget* parent) : TFMainLstData(parent)
{
    const TFormKit kit(this);
    // Until a filter or tab changes, the list shows type 1 documents in progress of the latest
    // emission year that still has an unpaid document. The subselect finds that year on the
    // server, before the combos are filled.
    QData->setSql(QStringList{
        QStringLiteral("SELECT * FROM V_FAC_COMMANDE_EN_COURS where ExtractYear(DATE_EMI_COM) = (select "
                       "Max(ExtractYear(date_emi_com)) from fac_commande where date_regl_com is null) and type_com  = "
                       "1 order by LIB_TYPE_COM,DATE_COM desc, NUM_ADM_COM")});
    QData->setKeyFields(QStringLiteral("NUM_COM"));
    for (const auto& [field, title] : Columns) {
        TDBGColumn* added = gridData->Columns().Add();
        added->setFieldName(QLatin1String(field));
        added->Title()->SetCaption(QString::fromUtf8(title));
        added->Title()->setTitleButton(true);
    }
    gridData->Columns()[0]->setColor(palette().color(QPalette::Button));
    gridData->SetFrozenCols(1);
    // The base class's options are read and extended rather than replaced; the footers must be on
    // for the sums written by QDataAfterOpenEx to appear.
    TDBGridOptions options = gridData->Options();
    options += dgFooters;
    gridData->SetOptions(options);
    // Draws the progress column as a bar; other columns, and a closed or empty list, return at
    // once. The values come from the dataset's current record, so this counts on the grid having
    // moved to the row being drawn.
    gridData->OnDrawColumnCell = [this](TCustomMDBGrid*, QPainter& canvas, const QRect& rect, int, TDBGColumn* column,
                                        TCustomMDBGrid::DrawState) {
        if (column->FieldName() != QLatin1String("PERCENT_STATUT_AVC_COM") || !QData->active() || QData->isEmpty())
            return;
        // The background is repainted first, which wipes the figure out of the cell before the bar
        // is laid on it.
        canvas.fillRect(rect, palette().color(QPalette::Base));
        const int percent = QData->fieldByName(QStringLiteral("PERCENT_STATUT_AVC_COM"))->asInteger();
        canvas.setPen(Qt::gray);
        canvas.setBrush(progressColor(QData->fieldByName(QStringLiteral("NUM_STATUT_AVC_COM"))->asInteger()));
        canvas.drawRect(progressRect(rect, percent));
    };
    // Tied to the opening of the dataset, so the labels, formats and sums are redone whichever
    // action reopened the list.
    TFormKit::addHandler(QData->events.afterOpen, [this](db::DataSet&) { QDataAfterOpenEx(); });

    QAnnee = kit.query(QStringLiteral("QAnnee"), trData);
    // The ascending order matters: FormShow selects the last entry of the combo and takes it for
    // the latest year.
    QAnnee->setSql(QStringLiteral("select distinct ExtractYear(DATE_EMI_COM) ANNEE_COM from fac_commande where "
                                  "DATE_EMI_COM is not null order by ExtractYear(DATE_EMI_COM)"));
    QAnnee->setReadOnly(true);
    QType = kit.query(QStringLiteral("QType"), trData);
    QType->setSql(
        QStringLiteral("select distinct LIB_TYP,NUM_TYP,NATURE_TYP from ref_fac_typ order by LOCK_TYP DESC,ORDER_TYP"));
    QType->setReadOnly(true);
    QSum = kit.query(QStringLiteral("QSum"), trData);
    QSum->setReadOnly(true);
    // The stamping has its own transaction, so that its commit or rollback does not end trData, on
    // which the other queries of this window read.
    trSQL = kit.transaction(QStringLiteral("trSQL"));
    QSQL = kit.query(QStringLiteral("QSQL"), trSQL);

    tabFact = own(new QTabBar(panForm));
    tabFact->setObjectName(QStringLiteral("tabFact"));
    tabFact->setExpanding(false);
    for (const char* caption : {"En cours", "A relancer", "Terminées", "Toutes"})
        tabFact->addTab(QString::fromUtf8(caption));
    auto* content = qobject_cast<QVBoxLayout*>(panForm->layout());
    // The tabs go in at the grid's present place in the layout, which pushes the grid down one and
    // leaves them just above it.
    content->insertWidget(content->indexOf(gridData), tabFact);
    // m_filling silences the tab and both combos while code sets them; without it FormShow would
    // run a search for each control it fills.
    connect(tabFact, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_filling)
            tabFactChange(index);
    });

    ToolBarForm->addWidget(kit.label(ToolBarForm, QStringLiteral("lbAnnee"), QStringLiteral("Année :")));
    CBAnnee = own(new QComboBox(ToolBarForm));
    CBAnnee->setObjectName(QStringLiteral("CBAnnee"));
    CBAnnee->setMinimumWidth(80);
    ToolBarForm->addWidget(CBAnnee);
    connect(CBAnnee, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            CBAnneeChange();
    });
    ToolBarForm->addWidget(kit.label(ToolBarForm, QStringLiteral("lbType"), QStringLiteral("Type de pièces : ")));
    CBType = own(new QComboBox(ToolBarForm));
    CBType->setObjectName(QStringLiteral("CBType"));
    CBType->setMinimumWidth(140);
    ToolBarForm->addWidget(CBType);
    connect(CBType, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            CBTypeChange();
    });

    // "Plus d'états ..." is the list's own: the document's number and customer
    // name the report, which the generic chooser would not.
    for (const QString& name : {QStringLiteral("btEtat"), QStringLiteral("popEtat")})
        if (QAction* more = menuAction(name)) {
            // Removes the connections from this action to this window, the inherited chooser among
            // them. Left in place, one click would open both choosers.
            disconnect(more, &QAction::triggered, this, nullptr);
            connect(more, &QAction::triggered, this, [this] { btEtatClick(); });
        }
}

// The base class comes first, then the report settings and rights, then the combos. Nothing here
// runs a search: the filter is only stored, ready for the first one.
void TFAM002A::FormShow()
{
    TFMainLstData::FormShow();
    const TMainWindowInterface::EtatPath folder = TReportFolder::getEtatPath(QStringLiteral("TFAM002A"));
    ReportPath = folder.ReportPath;
    // Names the report parameter and the column that feeds it; runChosenReport passes the same
    // pair, V_NUM_FAC with the value of NUM_COM.
    ParamName = QStringLiteral("V_NUM_FAC");
    ParamFieldName = QStringLiteral("NUM_COM");

    TFormServices* s = TFormKit::services();
    setToolVisible(btDel, true);
    // The levels used here are 1 to see the list, 2 to add and 3 to delete. Without form services
    // every one of them is refused.
    btDel->setEnabled(s && s->AllowAccess(QStringLiteral("FIC_FACTURE"), 3));
    btAdd->setEnabled(s && s->AllowAccess(QStringLiteral("FIC_FACTURE"), 2));
    panForm->setVisible(s && s->AllowAccess(QStringLiteral("FIC_FACTURE"), 1));

    // The last year and the first type, chosen without a search: the list
    // keeps its opening statement until a filter or a tab changes.
    m_filling = true;
    CBAnnee->clear();
    CBAnnee->addItem(AllYears);
    QAnnee->close();
    QAnnee->open();
    QAnnee->fetchAll();
    for (QAnnee->first(); !QAnnee->eof(); QAnnee->next())
        CBAnnee->addItem(QString::number(QAnnee->fieldByName(QStringLiteral("ANNEE_COM"))->asInteger()));
    // Years come in ascending order, so the last entry is the latest. With no year at all the
    // count is 1 and index 0, "Toutes", is chosen.
    CBAnnee->setCurrentIndex(CBAnnee->count() - 1);
    CBType->clear();
    CBType->addItem(AllTypes, 0);
    QType->close();
    QType->open();
    QType->fetchAll();
    for (QType->first(); !QType->eof(); QType->next())
        CBType->addItem(QType->fieldByName(QStringLiteral("LIB_TYP"))->asString(),
                        QType->fieldByName(QStringLiteral("NUM_TYP"))->asInteger());
    // Type 1 matches the opening statement, so the combo tells what the list shows; if no such
    // type exists, the entry for all types is taken.
    const int first = CBType->findData(1);
    CBType->setCurrentIndex(first >= 0 ? first : 0);
    tabFact->setCurrentIndex(0);
    m_filling = false;

    mCurrentView = QString::fromLatin1(Views[0]);
    applyFilter();
    mFieldAct = QStringLiteral("NUM_ACT_SUIVI_COM");
}

void TFAM002A::applyFilter()
{
    // The filter is the list's fixed condition, so that every search of the
    // list form (box, dossier type, cleared filter, advanced search) keeps it.
    const Filter filter = currentFilter();
    mAnnee = filter.year;
    mType = filter.type;
    WhereClause = filter.joined();
}

// The condition must be stored before the search starts: the search is called with an empty text,
// so the year and type reach it through WhereClause alone.
void TFAM002A::searchNow()
{
    applyFilter();
    Search(QString(), true);
}

// Also the common last step of tabFactChange and OpenFacture, which is why both of them leave
// btNoFiltre disabled.
void TFAM002A::CBAnneeChange()
{
    searchNow();
    btNoFiltre->setEnabled(false);
}

void TFAM002A::CBTypeChange()
{
    searchNow();
}

// Switches the list to the view of the chosen tab while keeping the user's search and the two
// combos. An index of -1, which a tab bar reports when it has no current tab, is ignored.
void TFAM002A::tabFactChange(int index)
{
    if (index < 0 || index > 3)
        return;
    mCurrentView = QString::fromLatin1(Views[index]);
    // Read again although the combos did not move: the third tab applies the year to another date
    // column than the others.
    applyFilter();
    // The text already searched for and the fixed condition are joined with "and"; with neither
    // present no "where" line is written at all.
    QStringList where;
    if (!MyWhereSearch.isEmpty())
        where << MyWhereSearch;
    if (!WhereClause.isEmpty())
        where << WhereClause;
    QStringList lines{QStringLiteral("select *"), QStringLiteral("from ") + mCurrentView};
    if (!where.isEmpty())
        lines << QStringLiteral("where ") + where.join(QStringLiteral(" and "));
    lines << OrderLine;
    // The four views have the same columns: the list stays open on the old
    // one for the search to read its fields, and the new statement is run
    // once, by the search.
    if (QData->active())
        QData->sql() = lines;
    else
        QData->setSql(lines);
    CBAnneeChange();
}

// Both combos are set under m_filling so that one search runs at the end instead of two. A label
// or year the combos do not hold leaves that combo as it was.
void TFAM002A::OpenFacture(const QString& typeLabel, const QString& year)
{
    m_filling = true;
    const int type = CBType->findText(typeLabel);
    if (type >= 0)
        CBType->setCurrentIndex(type);
    const int at = CBAnnee->findText(year);
    if (at >= 0)
        CBAnnee->setCurrentIndex(at);
    m_filling = false;
    CBAnneeChange();
}

void TFAM002A::QDataAfterOpenEx()
{
    // The grid sizes a column from its field's display width: the long
    // labels and addresses would push the totals out of sight.
    for (db::Field* field : QData->fields())
        field->setDisplayWidth(std::min(field->displayWidth(), 24));
    // Columns are looked up by name and skipped when the opened statement does not return them.
    for (const auto& [name, title] : Columns)
        if (db::Field* field = QData->findField(QLatin1String(name)))
            field->setDisplayLabel(QString::fromUtf8(title));
    for (const char* amount : {"TOTAL_HT_NET", "TOTAL_TTC"})
        if (db::Field* field = QData->findField(QLatin1String(amount)))
            field->setDisplayFormat(QStringLiteral("# ### ### ##0.00"));
    // The sums of what the list shows: its own statement, with its own
    // bound values, inside the sums' select; without its order, which would
    // only make the server sort the whole selection again to add it up.
    QSum->close();
    // The sums' select wraps the statement, so "select * from V where A order by B" is summed as
    // "from (select * from V where A)". Whatever search produced the list, the totals cover the
    // same rows, including those not yet fetched.
    QString unordered;
    QString ordering;
    TListSearchBuilder::splitOrderBy(QData->sqlText(), unordered, ordering);
    QSum->setSql(QStringLiteral("select SUM(TOTAL_HT_NET) SUM_HT, SUM(TOTAL_TTC) SUM_TTC from (") + unordered
                 + QStringLiteral(")"));
    // The wrapped statement keeps its parameter names, so each value is copied by name from the
    // list's query; they must be set before QSum opens.
    for (const QString& name : QSum->paramNames())
        QSum->setParam(name, QData->param(name));
    QSum->open();
    sumHt = QSum->fieldByName(QStringLiteral("SUM_HT"))->asDouble();
    sumTtc = QSum->fieldByName(QStringLiteral("SUM_TTC"))->asDouble();
    QSum->close();
    gridData->Columns()[kHtColumn]->Footer()->setText(TFAM002B::formatAmount(sumHt, 2));
    gridData->Columns()[kTtcColumn]->Footer()->setText(TFAM002B::formatAmount(sumTtc, 2));
}

void TFAM002A::btAddClick()
{
    OpenRecord(QStringLiteral("TFAM002B"), TRecordKey::newRecord(QStringLiteral("NUM_COM")), QStringLiteral("AM002B"),
               QStringLiteral("Nouvelle facture"), kSalesImage);
}

void TFAM002A::btDetailClick()
{
    if (!QData->active() || QData->isEmpty())
        return;
    OpenRecord(QStringLiteral("TFAM002B"), CurrentRecordKey(QStringLiteral("NUM_COM")), QStringLiteral("AM002B"),
               QStringLiteral("AM002-B:") + fieldText(QData, "LIB_TYPE_COM") + QStringLiteral(" ")
                   + fieldText(QData, "FULL_NOM_INDIV_COM"),
               kSalesImage);
}

// Deletes the current document after confirmation, in trDelete. The outcome is shown by a reload
// in both cases, but a refusal is thrown again after the rollback so that the caller's handler can
// report it.
void TFAM002A::btDelClick()
{
    if (!QData->active() || QData->isEmpty())
        return;
    if (!ui::messages().confirm(DeleteQuestion))
        return;
    // Read before anything else happens, so that the number deleted is the one of the row the user
    // confirmed.
    const int number = QData->fieldByName(QStringLiteral("NUM_COM"))->asInteger();
    if (!trDelete->active())
        trDelete->start();
    try {
        QDelete->close();
        QDelete->setSql(QStringLiteral("delete from FAC_COMMANDE where NUM_COM = :NUM_COM"));
        QDelete->setParam(QStringLiteral("NUM_COM"), number);
        QDelete->execSQL();
    } catch (...) {
        // A refused delete leaves nothing half done; the list shows the
        // document as it stands, then the handler reports the refusal.
        if (trDelete->active())
            trDelete->rollback();
        RefreshData();
        throw;
    }
    // Committed before the reload, since the list reads in another transaction and could not see a
    // deletion still pending.
    trDelete->commit();
    RefreshData();
}

// The file dialog starts in ReportPath, which FormShow sets. Cancelling it gives an empty name and
// nothing is printed.
void TFAM002A::btEtatClick()
{
    if (!QData->active() || QData->isEmpty())
        return;
    const QString chosen =
        QFileDialog::getOpenFileName(this, QString(), ReportPath, TReportWindowMenus::templateFilter());
    if (!chosen.isEmpty())
        runChosenReport(chosen);
}

// Works on the current record, which btEtatClick has checked beforehand. The number serves both as
// part of the report's name and as the value of its V_NUM_FAC parameter.
void TFAM002A::runChosenReport(const QString& templateFile)
{
    const QString number = fieldText(QData, "NUM_COM");
    TReportDispatch::instance().runner().CreateReport(
        QStringLiteral("Facture_") + number, templateFile,
        QStringLiteral("Facture  ") + fieldText(QData, "FULL_NOM_INDIV_COM"), QStringLiteral("V_NUM_FAC"), number,
        QString(), QString(), QString(), false, nullptr, false);
}

// Depends on what setNumComPrint received before: an empty text does nothing, a number stamps that
// one document, and "-1" stands for the whole of mNumComPrintList.
void TFAM002A::PrintReport(report::Report*)
{
    if (mNumComPrint.isEmpty())
        return;
    if (mNumComPrint != QLatin1String("-1")) {
        // The document must still be in the list to be stamped; one that already has an edition
        // date ends here without a question.
        if (!QData->active() || !QData->locate(QStringLiteral("NUM_COM"), mNumComPrint.toInt()))
            return;
        if (!QData->fieldByName(QStringLiteral("DATE_EDIT_COM"))->isNull())
            return;
        if (ui::messages().confirm(StampOneQuestion))
            stamp({mNumComPrint});
        return;
    }
    if (ui::messages().show(ui::MessageKind::Confirmation, StampAllQuestion, ui::MessageButtons::YesNo)
        == ui::MessageAnswer::No)
        return;
    // The list as it stands now: a document that left it while the job
    // printed, or that another workstation stamped meanwhile, is left alone.
    RefreshData();
    QSet<QString> unstamped;
    // The grid is detached while the loop walks through every record, and the bookmark puts the
    // user back on the row he was on.
    QData->disableControls();
    const db::Bookmark place = QData->bookmark();
    QData->fetchAll();
    for (QData->first(); !QData->eof(); QData->next())
        if (QData->fieldByName(QStringLiteral("DATE_EDIT_COM"))->isNull())
            unstamped.insert(fieldText(QData, "NUM_COM"));
    QData->gotoBookmark(place);
    QData->enableControls();
    // Keeps the printed numbers that are still without a date: with 10, 11 and 12 printed and 11
    // dated meanwhile, 10 and 12 go on to stamp().
    QStringList numbers;
    for (const QString& number : mNumComPrintList)
        if (unstamped.contains(number))
            numbers << number;
    stamp(numbers);
}

// Dates all the given documents in one transaction: either every update is committed or, on an
// error, all are rolled back and the error goes on to the caller.
void TFAM002A::stamp(const QStringList& numbers)
{
    if (!trSQL->active())
        trSQL->start();
    try {
        // "is null": of two workstations printing the same documents, the first stamp stands.
        QSQL->close();
        QSQL->setSql(QStringLiteral("update FAC_COMMANDE set DATE_EDIT_COM = current_date where NUM_COM = :NUM_COM "
                                    "and DATE_EDIT_COM is null"));
        // The statement is set once and run again for each number with a new parameter value.
        for (const QString& number : numbers) {
            QSQL->setParam(QStringLiteral("NUM_COM"), number.toInt());
            QSQL->execSQL();
        }
        trSQL->commit();
    } catch (...) {
        if (trSQL->active())
            trSQL->rollback();
        throw;
    }
    // Reached only after the commit, so the reload shows the new dates.
    RefreshData();
}

/*
 * Shows one sheet's analysis statement as a read-only list. The constructor gives the list a
 * statement asking for sheet -1, a two-field key and the titled columns. showSheet then puts in
 * the caller's statement, with the sheet number written into its text, takes the standing filter
 * from that statement's own condition and runs the search last, because the search works from that
 * filter. Number formats are set by a handler at each open, so they also apply to the statement
 * put in later.
 */
#include "modules/planning/UAM040C.h"

#include "core/framework/UFormKit.h"
#include "core/framework/USqlClauseScanner.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

#include <QToolButton>

namespace {

const std::pair<const char*, const char*> Columns[] = {
    {"ID_ACTION_PRD", "Action : ID"},
    {"FULL_LIBELLE_ACTION_PRD", "Action : Libellé"},
    {"TEMPS_ACTION_PRD", "Action : Temps affecté"},
    {"TEMPS_CUMUL_ACTION_PRD", "Action : cumul affecté"},
    {"TEMPS_ACTION_REAL_PRD", "Action : temps réalisé"},
    {"TEMPS_CUMUL_ACTION_REAL_PRD", "Action : cumul réalisé"},
    {"PERCENT_REAL_PRD", "Action : % réalisé"},
    {"NUM_PREVI_PRD", "Prévision : N°RUO"},
    {"NUM_CONS_PREVI_PRD", "Prévision : N° Agent"},
    {"FULL_NOM_CONS_PREVI_PRD", "Prévision : Nom Agent"},
    {"DATE_DEB_PREVI_PRD", "Prévision : début"},
    {"DATE_FIN_PREVI_PRD", "Prévision : fin"},
    {"LIBELLE_PREVI_PRD", "Prévision : Libellé"},
    {"OBS_PREVI_PRD", "Prévision : Observation"},
    {"OBS_PRD", "Action : Observation"},
};

// Fields shown with two decimals, the percentage included. They are looked up by name after
// opening, and one absent from the result is skipped.
const char* const HourFields[] = {"TEMPS_ACTION_PRD", "TEMPS_CUMUL_ACTION_PRD", "TEMPS_ACTION_REAL_PRD",
                                  "TEMPS_CUMUL_ACTION_REAL_PRD", "PERCENT_REAL_PRD"};

} // namespace

TFAM040C::TFAM040C(QWidget* parent) : TFMainLstData(parent)
{
    QData->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_CONS_PREVI_ANALYSE"),
                              QStringLiteral("where NUM_PREVI_PRD=-1"),
                              QStringLiteral("order by FULL_LIBELLE_ACTION_PRD DESC")});
    // The sheet number repeats on the rows of one sheet, so the action number is needed to tell
    // them apart.
    QData->setKeyFields(QStringLiteral("NUM_PREVI_PRD;NUM_ACTION_PRD"));
    for (const auto& [field, title] : Columns) {
        TDBGColumn* added = gridData->Columns().Add();
        added->setFieldName(QLatin1String(field));
        added->Title()->SetCaption(QString::fromUtf8(title));
    }
    gridData->SetReadOnly(true);
    TFormKit::addHandler(QData->events.afterOpen, [](db::DataSet& rows) {
        for (const char* name : HourFields)
            if (db::Field* field = rows.findField(QLatin1String(name)))
                field->setDisplayFormat(QStringLiteral("# ##0.00"));
    });
}

void TFAM040C::ApplyModules()
{
    // The base class goes first, so that these three hidden buttons have the last word on its
    // settings.
    TFMainLstData::ApplyModules();
    setToolVisible(btDel, false);
    setToolVisible(btAdd, false);
    setToolVisible(btDetail, false);
}

QStringList TFAM040C::withSheetNumber(QStringList lines, int sheetNumber)
{
    // The list is taken by value, so the caller's statement keeps its marker and can serve for
    // another sheet. With 12, "NUM_PREVI_PRD=:NUM_PREVI" becomes "NUM_PREVI_PRD=12"; the search
    // stops at the first line holding the marker.
    static const QString Marker = QStringLiteral(":NUM_PREVI");
    for (QString& line : lines) {
        const int at = int(line.indexOf(Marker, 0, Qt::CaseInsensitive));
        if (at >= 0) {
            line.replace(at, Marker.size(), QString::number(sheetNumber));
            break;
        }
    }
    return lines;
}

void TFAM040C::showSheet(const QStringList& analysisSql, int sheetNumber)
{
    QData->close();
    QData->setSql(withSheetNumber(analysisSql, sheetNumber));
    // The list's search replaces the statement's own condition by the
    // standing filter: the filter keeps the sheet's and the level's.
    WhereClause = QStringLiteral("NUM_PREVI_PRD=") + QString::number(sheetNumber);
    const QString text = QData->sqlText();
    const int where = TSqlClauseScanner::findWhere(text);
    if (where >= 0) {
        const int order = TSqlClauseScanner::findOrderBy(text);
        // Takes the text from WHERE up to ORDER BY, or to the end (-1) when no ORDER BY follows.
        // The keyword is then cut off and line breaks are folded into single blanks. If nothing is
        // left, the filter on the sheet number alone stands.
        QString condition = text.mid(where, order > where ? order - where : -1);
        condition = condition.mid(TSqlClauseScanner::skipLeadingKeyword(condition, QStringLiteral("WHERE")));
        condition = condition.simplified();
        if (!condition.isEmpty())
            WhereClause = condition;
    }
    Search(QString(), true);
}

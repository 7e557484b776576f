/*
 * Turns the home page's choices into memo text and back, and runs the queries behind its charts. A
 * memo goes from load to parse when it is read, and from format to save when it is written. The
 * chart functions bind their values, run in the transaction they are given and return plain lists,
 * most of them through the shared bars helper. Nothing here starts, commits or rolls back a
 * transaction, so the caller must have one ready and must commit after save. The two charts that
 * depend on views of other modules ask relationExists first.
 */
#include "shell/UStartData.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <algorithm>

namespace {

// These names are the stored format: format writes them and parse looks for them after
// upper-casing what it reads. They must stay in upper case, and renaming one makes the value in
// memos already saved go unread.
const char* const kTab = "ONG_SELECTED";
const char* const kFrom = "ACT_DATEDEB";
const char* const kTo = "ACT_DATEFIN";
const char* const kActivity = "ACT_BTNDOWN";
const char* const kSalesType = "FAC_TYP";
const char* const kYear = "FAC_ANNEE";
const char* const kPrevious = "FAC_N";

// Byte arrays are decoded as UTF-8, other types go through QVariant's own conversion. A null value
// ends up as an empty string.
QString textOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

// Null, empty and blank labels all become UndefinedLabel. The activity chart relies on this, as
// its SQL does not replace missing labels itself.
QString labelOr(const QVariant& value)
{
    const QString label = textOf(value).trimmed();
    return label.isEmpty() ? TStartData::UndefinedLabel : label;
}

// Expects the label in column 0 and the number in column 1, with all parameters already bound
// since it executes at once. The bars keep the order of the statement's rows, and no rows give an
// empty list.
QList<TStartData::Bar> bars(db::Statement& statement)
{
    QList<TStartData::Bar> result;
    statement.execute();
    while (statement.fetch())
        result.append({labelOr(statement.value(0)), statement.value(1).toDouble()});
    statement.close();
    return result;
}

} // namespace

const QString TStartData::UndefinedLabel = QStringLiteral("Indéterminé");

// For any day of 2024 the range is 01/01/2024 to 31/12/2024. The tab stays 0, the year 0 and the
// sales type empty.
TStartSettings TStartSettings::firstOpening(const QDate& today)
{
    TStartSettings settings;
    settings.from = QDate(today.year(), 1, 1);
    settings.to = QDate(today.year(), 12, 31);
    settings.activity = QStringLiteral("RDV");
    return settings;
}

QDate TStartSettings::readDate(const QString& text)
{
    const QString value = text.trimmed();
    // The first form that gives a valid date wins: "14.03.2024" fails with slashes and is read
    // with dots. "2024-03-14" fits neither and gives a null date, which parse replaces by its
    // default.
    for (const QString& form : {QStringLiteral("dd/MM/yyyy"), QStringLiteral("dd.MM.yyyy")}) {
        const QDate date = QDate::fromString(value, form);
        if (date.isValid())
            return date;
    }
    return {};
}

QString TStartSettings::writeDate(const QDate& date)
{
    // A null date is written as an empty value, which parse reads back as an empty picker and not
    // as the default date.
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

TStartSettings TStartSettings::parse(const QString& memo, const QDate& today)
{
    const TStartSettings first = firstOpening(today);
    if (memo.trimmed().isEmpty())
        return first;
    TStartSettings settings;
    // Unlike the dates, the activity does not fall back to "RDV": a memo without its line leaves
    // it empty, and activityOf then answers with the appointments.
    settings.activity.clear();
    // A line that is missing keeps the first opening's value, as a date that does not read.
    settings.from = first.from;
    settings.to = first.to;
    const QStringList lines = memo.split(QLatin1Char('\n'));
    for (QString line : lines) {
        // The lines end in CR LF and the split is on LF alone, so the CR is still at the end of
        // the line here.
        line.remove(QLatin1Char('\r'));
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Skips lines without "=" or with nothing before it, including the empty piece after the
        // memo's last line break.
        if (equals <= 0)
            continue;
        const QString name = line.left(equals).trimmed().toUpper();
        // Only the first "=" separates, so "FAC_TYP=A=B" keeps "A=B" as its value. When a name
        // occurs twice, the later line wins.
        const QString value = line.mid(equals + 1);
        if (name == QLatin1String(kTab)) {
            bool ok = false;
            const int tab = value.trimmed().toInt(&ok);
            // Text that is not a number selects the first page. Whether the number matches an
            // existing page is not checked here.
            settings.tab = ok ? tab : 0;
        } else if (name == QLatin1String(kFrom) || name == QLatin1String(kTo)) {
            QDate& date = name == QLatin1String(kFrom) ? settings.from : settings.to;
            // An empty value is a choice of the user, an open side of the range, and must stay
            // distinct from a date that cannot be read, which takes the default below.
            if (value.trimmed().isEmpty()) {
                date = QDate();
            } else {
                const QDate read = readDate(value);
                date = read.isValid() ? read : (name == QLatin1String(kFrom) ? first.from : first.to);
            }
        } else if (name == QLatin1String(kActivity)) {
            settings.activity = value.trimmed().toUpper();
        } else if (name == QLatin1String(kSalesType)) {
            settings.salesType = value.trimmed();
        } else if (name == QLatin1String(kYear)) {
            // An empty or unreadable year becomes 0, the same value as a memo without the line.
            settings.year = value.trimmed().toInt();
        } else if (name == QLatin1String(kPrevious)) {
            settings.previousYear = value.trimmed().compare(QLatin1String("O"), Qt::CaseInsensitive) == 0;
        }
    }
    return settings;
}

QString TStartSettings::format() const
{
    QStringList lines;
    lines << QLatin1String(kTab) + QLatin1Char('=') + QString::number(tab);
    lines << QLatin1String(kFrom) + QLatin1Char('=') + writeDate(from);
    lines << QLatin1String(kTo) + QLatin1Char('=') + writeDate(to);
    lines << QLatin1String(kActivity) + QLatin1Char('=') + activity;
    lines << QLatin1String(kSalesType) + QLatin1Char('=') + salesType;
    // Year 0 means none and is written as an empty value, so that parse gives 0 again.
    lines << QLatin1String(kYear) + QLatin1Char('=') + (year > 0 ? QString::number(year) : QString());
    lines << QLatin1String(kPrevious) + QLatin1Char('=') + (previousYear ? QStringLiteral("O") : QStringLiteral("N"));
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// A user without a row and a null memo both give an empty string, which parse turns into the first
// opening.
QString TStartSettings::load(db::Database* database, db::Transaction* transaction, int numCons)
{
    db::Statement statement(database, transaction);
    statement.prepare(QStringLiteral("select PAGE_DFM_ACCUEIL_CONS from GEN_CONSEILLER where NUM_CONS = :NUM_CONS"));
    statement.setParam(QStringLiteral("NUM_CONS"), numCons);
    statement.execute();
    QString memo;
    if (statement.fetch())
        memo = textOf(statement.value(0));
    statement.close();
    return memo;
}

// This is an update without an insert: when numCons has no row, nothing is stored.
void TStartSettings::save(db::Database* database, db::Transaction* transaction, int numCons, const QString& memo)
{
    db::Statement statement(database, transaction);
    statement.prepare(
        QStringLiteral("update GEN_CONSEILLER set PAGE_DFM_ACCUEIL_CONS = :MEMO where NUM_CONS = :NUM_CONS"));
    statement.setParam(QStringLiteral("MEMO"), memo);
    statement.setParam(QStringLiteral("NUM_CONS"), numCons);
    statement.execute();
}

// Equal counts are ordered by label, so the bars keep a steady order from one reading to the next:
// A 12, B 7, C 7.
QList<TStartData::Bar> TStartData::contactsByStatus(db::Database* database, db::Transaction* transaction)
{
    db::Statement statement(database, transaction);
    // Empty and null statuses are one bar: group by the label as shown.
    statement.prepare(QStringLiteral("select LABEL, count(*) NB from (\n"
                                     "  select coalesce(nullif(trim(LIB_STAT_ACT_INDIV), ''), :UNDEFINED) LABEL\n"
                                     "  from V_GEN_INDIV_SOC_ALL where SEQ_INDIV = 0)\n"
                                     "group by LABEL order by 2 desc, 1"));
    statement.setParam(QStringLiteral("UNDEFINED"), UndefinedLabel);
    return bars(statement);
}

QList<TStartData::Bar> TStartData::followUpsByType(db::Database* database, db::Transaction* transaction)
{
    // A select on a view that does not exist would fail, so the check has to come before the
    // statement is prepared.
    if (!relationExists(database, transaction, QStringLiteral("V_GEN_SUIV_ENTETE_EC")))
        return {};
    db::Statement statement(database, transaction);
    statement.prepare(QStringLiteral("select LABEL, count(*) NB from (\n"
                                     "  select coalesce(nullif(trim(LIB_ACT_SUIV), ''), :UNDEFINED) LABEL\n"
                                     "  from V_GEN_SUIV_ENTETE_EC)\n"
                                     "group by LABEL order by LABEL"));
    statement.setParam(QStringLiteral("UNDEFINED"), UndefinedLabel);
    return bars(statement);
}

QList<TStartData::Bar> TStartData::activityHours(db::Database* database, db::Transaction* transaction, Activity series,
                                                 int numCons, const QDate& from, const QDate& to)
{
    if (!relationExists(database, transaction, QStringLiteral("V_GEN_PLANNING_TIMES")))
        return {};
    // The condition holds parameter names only; the values are bound further down under the same
    // isValid tests. A name added to the text without its setParam, or the reverse, breaks the
    // statement.
    QString where = QStringLiteral("where NUM_CONS_PLAN = :NUM_CONS");
    // An empty picker leaves that side of the range open.
    if (from.isValid())
        where += QStringLiteral(" and DATE_PLAN >= :DATE_DEB");
    if (to.isValid())
        where += QStringLiteral(" and DATE_PLAN <= :DATE_FIN");
    QString sql;
    switch (series) {
    case Activity::Appointments:
        // The action number is part of the grouping, so two actions with the same label stay two
        // bars. Hours without a label are kept here, while the two other series leave them out, so
        // the totals of the three may differ.
        sql = QStringLiteral("select LIB_ACTION_PLAN, sum(TPS_REEL_PLAN) from V_GEN_PLANNING_TIMES\n") + where
            + QStringLiteral(
                  "\ngroup by FULL_NOM_CONS_PLAN, NUM_ACTION_PLAN, LIB_ACTION_PLAN order by LIB_ACTION_PLAN");
        break;
    case Activity::Actions:
        sql = QStringLiteral("select FULL_LIB_PRG_PLAN, sum(TPS_REEL_PLAN) from V_GEN_PLANNING_TIMES\n") + where
            + QStringLiteral(
                  " and FULL_LIB_PRG_PLAN is not null\ngroup by FULL_LIB_PRG_PLAN order by FULL_LIB_PRG_PLAN");
        break;
    case Activity::Programmes:
        sql = QStringLiteral("select FULL_LIB_PRG2_PLAN, sum(TPS_REEL_PLAN) from V_GEN_PLANNING_TIMES\n") + where
            + QStringLiteral(
                  " and FULL_LIB_PRG2_PLAN is not null\ngroup by FULL_LIB_PRG2_PLAN order by FULL_LIB_PRG2_PLAN");
        break;
    }
    db::Statement statement(database, transaction);
    statement.prepare(sql);
    statement.setParam(QStringLiteral("NUM_CONS"), numCons);
    if (from.isValid())
        statement.setParam(QStringLiteral("DATE_DEB"), from);
    if (to.isValid())
        statement.setParam(QStringLiteral("DATE_FIN"), to);
    return bars(statement);
}

// The conditions on FAC_COMMANDE stand in the join and not in a where clause, which would drop the
// months without documents. Those months keep their REF_MOIS row and coalesce makes their sum 0.
QList<TStartData::Month> TStartData::salesByMonth(db::Database* database, db::Transaction* transaction, int numTyp,
                                                  int year)
{
    db::Statement statement(database, transaction);
    // The range on the issue date lets the server use an index on it; the
    // month of each document is then matched to its row of REF_MOIS.
    statement.prepare(QStringLiteral("select M.NUM_MOIS, M.LIB_MOIS, coalesce(sum(C.TOTAL_HT_NET), 0)\n"
                                     "from REF_MOIS M\n"
                                     "left join FAC_COMMANDE C on C.TYPE_COM = :NUM_TYP\n"
                                     "  and C.DATE_EMI_COM >= :DATE_DEB and C.DATE_EMI_COM < :DATE_FIN\n"
                                     "  and extract(month from C.DATE_EMI_COM) = M.NUM_MOIS\n"
                                     "group by M.NUM_MOIS, M.LIB_MOIS order by M.NUM_MOIS"));
    statement.setParam(QStringLiteral("NUM_TYP"), numTyp);
    statement.setParam(QStringLiteral("DATE_DEB"), QDate(year, 1, 1));
    // The end bound is excluded: for 2024 it is 1 January 2025, so a document issued at any time
    // on 31 December still counts.
    statement.setParam(QStringLiteral("DATE_FIN"), QDate(year + 1, 1, 1));
    statement.execute();
    QList<Month> months;
    double running = 0;
    while (statement.fetch()) {
        Month month;
        month.number = statement.value(0).toInt();
        month.label = textOf(statement.value(1));
        month.amount = statement.value(2).toDouble();
        // The running total relies on the rows coming in month order. Amounts of 100, 0 and 50
        // give cumulative values of 100, 100 and 150.
        running += month.amount;
        month.cumulative = running;
        months.append(month);
    }
    statement.close();
    return months;
}

// The number is what salesByMonth takes as numTyp, while the user's memo keeps the label.
QList<TStartData::SalesType> TStartData::salesTypes(db::Database* database, db::Transaction* transaction)
{
    db::Statement statement(database, transaction);
    statement.prepare(QStringLiteral("select NUM_TYP, LIB_TYP from REF_FAC_TYP order by ORDER_TYP, LIB_TYP"));
    statement.execute();
    QList<SalesType> types;
    while (statement.fetch())
        types.append({statement.value(0).toInt(), textOf(statement.value(1))});
    statement.close();
    return types;
}

QList<int> TStartData::years(int currentYear)
{
    QList<int> result;
    // Both ends are included: 2024 gives the twelve years 2014 to 2025, oldest first.
    for (int year = currentYear - 10; year <= currentYear + 1; ++year)
        result.append(year);
    return result;
}

bool TStartData::relationExists(db::Database* database, db::Transaction* transaction, const QString& name)
{
    db::Statement statement(database, transaction);
    // RDB$RELATIONS is Firebird's system table of tables and views. Names created without quotes
    // are stored there in upper case, hence the toUpper below.
    statement.prepare(QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = :NAME"));
    statement.setParam(QStringLiteral("NAME"), name.toUpper());
    statement.execute();
    const bool found = statement.fetch();
    statement.close();
    return found;
}

// Gives the codes that activityOf reads back; the two must change together.
QString TStartData::activityCode(Activity series)
{
    switch (series) {
    case Activity::Actions: return QStringLiteral("ACT");
    case Activity::Programmes: return QStringLiteral("PROG");
    case Activity::Appointments: break;
    }
    return QStringLiteral("RDV");
}

// The comparison is case-sensitive; parse has already upper-cased the code it takes from the memo.
TStartData::Activity TStartData::activityOf(const QString& code)
{
    if (code == QLatin1String("ACT"))
        return Activity::Actions;
    if (code == QLatin1String("PROG"))
        return Activity::Programmes;
    return Activity::Appointments;
}

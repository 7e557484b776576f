/*
 * Turns a database object into name and value rows for display, with the way of reading chosen by
 * object type. The entry is read: a domain is fetched into the caller's TDomainInfo and laid out
 * by domainRows, a generator gives one row with its value, and triggers and exceptions are queried
 * through the module's system query. Row names are looked up by key with lc. A trigger or
 * exception that its query does not find gives an empty list, as does a type not handled here.
 */
#include "admintool/table/object_properties.h"

#include "admintool/common/message_table.h"
#include "admintool/extract/trigger_types.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/metadata/metadata_globals.h"
#include "admintool/metadata/system_query.h"

namespace wyn {

namespace {

constexpr int kBlobType = 261;

// The column order is tied to the enum in triggerRows, which reads the result by position.
const char* const kTriggerSql =
    "SELECT t.rdb$trigger_name,t.rdb$trigger_source,t.rdb$relation_name,t.rdb$trigger_sequence,t.rdb$trigger_type,"
    "t.rdb$trigger_inactive from rdb$triggers t where ((t.rdb$system_flag = 0) or (t.rdb$system_flag is null)) and "
    "(t.rdb$trigger_name in (?)) order by t.rdb$trigger_name";

// The %1 takes DescriptionColumn, which has to bring its own comma. It comes last, so positions 0
// and 1 read by exceptionRows hold with or without it.
const char* const kExceptionSql =
    "select RDB$EXCEPTION_NUMBER,RDB$MESSAGE,RDB$SYSTEM_FLAG %1 from RDB$EXCEPTIONS where RDB$EXCEPTION_NAME=?";

TPropertyRow row(const char* key, const QString& value, bool check = false)
{
    return {lc(key), value, check};
}

QString flag(bool set)
{
    return set ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// Bounds 1 to 5 and 0 to 2 give [1:5][0:2]; a domain with no bounds gives an empty string.
QString TObjectProperties::arrayText(const TDomainInfo& domain)
{
    QString text;
    for (const auto& [lower, upper] : domain.ArrayBounds)
        text += QStringLiteral("[%1:%2]").arg(lower).arg(upper);
    return text;
}

QList<TPropertyRow> TObjectProperties::domainRows(const TDomainInfo& domain)
{
    // For a blob the type row adds the subtype, and the length row shows the segment size instead
    // of the length.
    const bool blob = domain.SQLTyp == kBlobType;
    return {
        row("lc_Type", blob ? domain.Typ + QLatin1Char(' ') + domain.SubType : domain.Typ),
        row("lc_Length", QString::number(blob ? domain.Segment : domain.Length)),
        row("lc_Scale", QString::number(domain.Scale)),
        row("lc_Charset", domain.Charset),
        row("lc_Collate", domain.Collate),
        row("lc_Default", domain.Default),
        row("lc_Check", domain.Check),
        row("lc_NotNull", flag(domain.NullFlag), true),
        row("lc_Array", arrayText(domain)),
    };
}

// The catalogue stores an inactive flag and the last row shows its opposite: 0 becomes a ticked
// box, 1 an empty one.
QList<TPropertyRow> TObjectProperties::triggerRows(Tdm_wyn_Main& module, const QString& triggerName)
{
    // Counting goes on from 2, so sequence, type and inactive are 3, 4 and 5, as in kTriggerSql.
    enum { relation = 2, sequence, type, inactive };
    const QueryRows rows = module.systemQuery().select(QString::fromLatin1(kTriggerSql), {triggerName});
    QList<TPropertyRow> out;
    for (size_t index = 0; index < rows.rows.size(); ++index) {
        out << row("lc_RelationName", rows.text(index, relation));
        out << row("lc_Sequence", QString::number(rows.number(index, sequence)));
        out << row("lc_Type", TriggerTypes::GetTriggerTypeText(rows.number(index, type)));
        // The server runs a trigger whose flag is NULL.
        out << row("lc_Active", flag(rows.isNull(index, inactive) || rows.number(index, inactive) == 0), true);
    }
    return out;
}

QList<TPropertyRow> TObjectProperties::exceptionRows(Tdm_wyn_Main& module, const QString& exceptionName)
{
    const QueryRows rows =
        module.systemQuery().select(QString::fromLatin1(kExceptionSql).arg(DescriptionColumn), {exceptionName});
    QList<TPropertyRow> out;
    for (size_t index = 0; index < rows.rows.size(); ++index) {
        out << row("lc_Number", QString::number(rows.number(index, 0)));
        out << row("lc_Message", rows.text(index, 1));
    }
    return out;
}

QList<TPropertyRow> TObjectProperties::read(Tdm_wyn_Main& module, const QString& objectName, TObjectType type,
                                            TDomainInfo& domain)
{
    switch (type) {
    case otDomain:
        // Cleared first, so that no value of a domain read earlier into the same object can
        // remain.
        domain = {};
        module.GetDomainInfo(objectName, domain);
        return domainRows(domain);
    case otTrigger: return triggerRows(module, objectName);
    case otGenerator: return {row("lc_Value1", QString::number(module.GetGenValue(objectName)))};
    case otException: return exceptionRows(module, objectName);
    default: return {};
    }
}

} // namespace wyn

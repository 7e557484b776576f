/*
 * Fills one shared query with the communes that match a postal code or an INSEE number. Each
 * request closes the query, sets a new statement and reads all its rows, so the previous list is
 * lost and the result is read from the query itself. A postal code is tried as an exact number
 * first, then by its first three characters.
 */
#include "modules/contacts/UCommuneLookup.h"

#include "core/framework/UFormKit.h"

#include "platform/db/query.h"

namespace {

const QString kColumns = QStringLiteral("select CODE_POSTAL, NUM_INSEE, LIBELLE, CANTON, P_REGION_AGR, "
                                        "CODE_POSTAL_CHAR from ");

} // namespace

TCommuneLookup::TCommuneLookup(db::Query& list, const QString& departmentCode)
    : m_list(list),
      m_departmentCode(departmentCode)
{}

// With department "35", "35200" is searched in the department view, and "44000" or a lone "3" in
// the France-wide one.
QString TCommuneLookup::viewFor(const QString& postalCode, const QString& departmentCode)
{
    return postalCode.left(2) == departmentCode ? DepartmentView : FranceView;
}

void TCommuneLookup::listForPostalCode(const QString& postalCode)
{
    TFormKit::CursorOverride hourglass;
    if (postalCode.isEmpty()) {
        run(kColumns + DepartmentView + QStringLiteral(" order by LIBELLE"), {}, {});
        return;
    }
    const QString view = viewFor(postalCode, m_departmentCode);
    bool isNumber = false;
    const int code = postalCode.toInt(&isNumber);
    // A code that is not a number matches no stored code: only its prefix can.
    if (isNumber) {
        run(kColumns + view + QStringLiteral(" where CODE_POSTAL = :CODE_POSTAL order by LIBELLE"),
            QStringLiteral("CODE_POSTAL"), code);
        // The exact match stays in the list; only an empty result goes on to the prefix.
        if (!m_list.isEmpty())
            return;
    }
    const QString prefix = postalCode.left(3);
    bool isDigits = false;
    const int leading = prefix.toInt(&isDigits);
    // toInt also accepts a sign, which is no part of a postal code, so a signed prefix goes to the
    // text search below.
    if (isDigits && !prefix.startsWith(QLatin1Char('+')) && !prefix.startsWith(QLatin1Char('-'))) {
        // The codes whose five characters begin with these digits are one
        // range of stored numbers, which the postal codes' index finds.
        int span = 1;
        // "352" gives a span of 100 and the range 35200 to 35299. "01" gives 1000 and the range
        // 1000 to 1999, the stored form of 01000 to 01999.
        for (qsizetype digit = prefix.size(); digit < 5; ++digit)
            span *= 10;
        runRange(kColumns + view + QStringLiteral(" where CODE_POSTAL between :LOW and :HIGH order by LIBELLE"),
                 leading * span, leading * span + span - 1);
        return;
    }
    // Reached by prefixes such as "2A0", which have no number to compare.
    run(kColumns + view + QStringLiteral(" where CODE_POSTAL_CHAR starting with :PREFIX order by LIBELLE"),
        QStringLiteral("PREFIX"), prefix);
}

void TCommuneLookup::listForInsee(const QString& insee)
{
    // The list keeps its previous rows.
    if (insee.isEmpty())
        return;
    TFormKit::CursorOverride hourglass;
    // France-wide, since a contact's commune may lie outside the department.
    run(kColumns + FranceView + QStringLiteral(" where NUM_INSEE = :NUM_INSEE order by LIBELLE"),
        QStringLiteral("NUM_INSEE"), insee);
}

void TCommuneLookup::run(const QString& sql, const QString& paramName, const QVariant& value)
{
    m_list.close();
    m_list.setSql(sql);
    if (!paramName.isEmpty())
        m_list.setParam(paramName, value);
    m_list.open();
    // Callers test recordCount for a single commune, so every row has to be read by now.
    m_list.fetchAll();
}

void TCommuneLookup::runRange(const QString& sql, int low, int high)
{
    m_list.close();
    m_list.setSql(sql);
    m_list.setParam(QStringLiteral("LOW"), low);
    m_list.setParam(QStringLiteral("HIGH"), high);
    m_list.open();
    m_list.fetchAll();
}

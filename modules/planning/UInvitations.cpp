/*
 * Turns an invitation's answer into a text and a colour, and picks the group members still to be
 * invited. The two display functions work on the raw column value and need no database;
 * membersToInvite queries through the caller's transaction, starting it if needed and leaving it
 * open.
 */
#include "modules/planning/UInvitations.h"

#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

namespace invitations {

QString statusText(const QVariant& accept)
{
    // Null must be caught before the conversion, because toInt would make it 0 and show "En cours"
    // for a row without an answer.
    if (accept.isNull() || !accept.isValid())
        return {};
    switch (accept.toInt()) {
    case 0: return QStringLiteral("En cours");
    case 1: return QStringLiteral("Acceptée");
    case 2: return QStringLiteral("Réfusée");
    default: return {};
    }
}

QColor statusColor(const QVariant& accept)
{
    // Null becomes -1 and so shares the last colour with 0 and unknown values.
    const int value = accept.isNull() ? -1 : accept.toInt();
    if (value == 1)
        return QColor(171, 220, 186);
    if (value == 2)
        return QColor(233, 139, 141);
    return QColor(176, 204, 219);
}

QList<int> membersToInvite(db::Transaction& transaction, int group, int currentUser, const QList<int>& invited)
{
    QList<int> members;
    if (group <= 0)
        return members;
    transaction.ensureStarted();
    db::Query query(transaction.database(), &transaction);
    query.setSql({QStringLiteral("select NUM_CONS_LIA from LIA_CONS_GRP"), QStringLiteral("inner join GEN_CONSEILLER"),
                  QStringLiteral("on LIA_CONS_GRP.NUM_CONS_LIA=GEN_CONSEILLER.NUM_CONS"),
                  QStringLiteral("where NUM_GRP_LIA=:PNUM_GRP"), QStringLiteral("and NUM_CONS_LIA<>:PNUM_CONS"),
                  QStringLiteral("and VISU_PLAN_CONS=1"), QStringLiteral("and NUM_CONS_LIA<>1"),
                  QStringLiteral("order by NOM_CONS,PNOM_CONS")});
    query.setParam(QStringLiteral("PNUM_GRP"), group);
    query.setParam(QStringLiteral("PNUM_CONS"), currentUser);
    query.open();
    while (!query.eof()) {
        const int adviser = query.fieldByName(QStringLiteral("NUM_CONS_LIA"))->asInteger();
        // Skips those already invited and anyone the query returns twice, while keeping the
        // query's name order.
        if (!invited.contains(adviser) && !members.contains(adviser))
            members << adviser;
        query.next();
    }
    query.close();
    return members;
}

} // namespace invitations

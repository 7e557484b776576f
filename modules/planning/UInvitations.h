#pragma once
// Invitations as the element editor's page shows and makes them: the status
// of a row as text and colour, and the members of a group that "Ajouter"
// invites.

#include <QColor>
#include <QList>
#include <QString>

namespace db {
class Transaction;
}

namespace invitations {

// ACCEPT_INVIT 0 "En cours", 1 "Acceptée", 2 "Réfusée"; empty otherwise.
QString statusText(const QVariant& accept);
// The status cell's colour: accepted, refused, anything else.
QColor statusColor(const QVariant& accept);

// The advisers of a group that "Ajouter" appends, in the group's order: those
// shown on the planning, neither the supervisor (user 1) nor the current
// user, nor anyone already in the invitation list. No group chosen (0 or
// less) invites nobody.
QList<int> membersToInvite(db::Transaction& transaction, int group, int currentUser, const QList<int>& invited);

} // namespace invitations

/*
 * Creates three helpers for a contact card and calls them again as the card's record or page
 * changes. attachContactAddressTools builds the object, and the constructor hooks it to the card's
 * signals or to the record query. From then on recordOpened refreshes the addresses for each
 * record that is not a group, and pageArrived rereads them when their page is reached. The card
 * owns the object as its QObject parent.
 */
#include "modules/contacts/UContactCardTools.h"

#include "core/framework/Session.h"
#include "core/framework/UFormKit.h"
#include "modules/contacts/UContactAddresses.h"
#include "modules/contacts/UContactChecks.h"
#include "modules/contacts/UMainAddressTools.h"

#include "platform/db/field.h"
#include "platform/db/query.h"

#include <QWidget>

TContactCardTools::TContactCardTools(QWidget* card, db::Transaction& transaction, db::Query& detail,
                                     const QString& departmentCode)
    : QObject(card),
      m_detail(detail)
{
    setObjectName(QStringLiteral("ContactCardTools"));
    mainAddress = new TMainAddressTools(card, transaction, detail, departmentCode);
    // Takes mainAddress by reference, so that one has to be created first.
    addresses = new TContactAddresses(card, transaction, detail, *mainAddress, departmentCode);
    checks = new TContactChecks(card, transaction, detail);
    // A card that says when its record is (re)loaded is followed by that
    // signal; otherwise the record query's opening is.
    if (card->metaObject()->indexOfSignal("recordLoaded()") >= 0)
        connect(card, SIGNAL(recordLoaded()), this, SLOT(recordOpened()));
    else
        TFormKit::addHandler(detail.events.afterOpen, [this](db::DataSet&) { recordOpened(); });
    // The card is known here only as a QWidget, so its signal is looked up by signature at run
    // time.
    if (card->metaObject()->indexOfSignal("pageArrived(QWidget*)") >= 0)
        connect(card, SIGNAL(pageArrived(QWidget*)), this, SLOT(pageArrived(QWidget*)));
}

void TContactCardTools::recordOpened()
{
    if (!m_detail.active() || m_detail.isEmpty())
        return;
    // Groups have no address.
    if (m_detail.fieldByName(QStringLiteral("EST_SOC_INDIV"))->asInteger() == 2)
        return;
    addresses->openAddresses();
    mainAddress->recordOpened();
}

void TContactCardTools::pageArrived(QWidget* page)
{
    if (page && page == addresses->tsAdresses)
        addresses->openAddresses();
}

TContactCardTools* attachContactAddressTools(QWidget* card, db::Transaction& transaction, db::Query& detail)
{
    auto* tools = new TContactCardTools(card, transaction, detail, Session::current().departmentCode);
    // A query that is already open has passed its opening event, so the first load is run by hand.
    if (detail.active())
        tools->recordOpened();
    return tools;
}

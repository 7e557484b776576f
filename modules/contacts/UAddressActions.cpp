/*
 * Gathers the stateless helpers behind the address buttons of a contact card. Two of them read a
 * text from the database on the caller's transaction, two build a map search and open it, and two
 * read and write the clipboard. The web page opener is a replaceable function, so locate can run
 * without a browser window.
 */
#include "modules/contacts/UAddressActions.h"

#include "core/framework/Session.h"
#include "core/framework/UFormFactory.h"
#include "modules/contacts/UAddressBlock.h"

#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

std::function<void(const QString& address)> TAddressActions::openWebPage = [](const QString& address) {
    TFormFactory::instance().CreateUAM015A(true, address, -1);
};

QString TAddressActions::postalText(db::Database& database, db::Transaction& transaction, const QVariant& number,
                                    const QVariant& sequence, int category)
{
    // The statement runs inside the caller's transaction, so it has to be started first; it is
    // neither committed nor rolled back here.
    transaction.ensureStarted();
    db::Statement procedure(&database, &transaction);
    procedure.prepare(QStringLiteral("select PADRESSE from P_ADRESSE_POSTAL(:PNUM_INDIV, :PSEQ_INDIV, :PCAT_ADR)"));
    procedure.setParam(QStringLiteral("PNUM_INDIV"), number);
    procedure.setParam(QStringLiteral("PSEQ_INDIV"), sequence);
    procedure.setParam(QStringLiteral("PCAT_ADR"), category);
    procedure.execute();
    // Only the first row counts, and no row gives an empty text. The value is copied out before
    // the statement is closed.
    const QString text = procedure.fetch() ? procedure.value(0).toString() : QString();
    procedure.close();
    return text;
}

QString TAddressActions::titleText(db::Database& database, db::Transaction& transaction, const QVariant& title)
{
    // No title means no query: the caller gets an empty text and the transaction is not started
    // for it.
    if (title.isNull() || !title.isValid())
        return {};
    transaction.ensureStarted();
    db::Statement query(&database, &transaction);
    query.prepare(QStringLiteral("select LIBELLE_REF_SP from REF_SP where NUM_REF_SP = :NUM_REF_SP"));
    query.setParam(QStringLiteral("NUM_REF_SP"), title);
    query.execute();
    const QString text = query.fetch() ? query.value(0).toString() : QString();
    query.close();
    return text;
}

QUrl TAddressActions::mapSearch(const QString& service, const QString& street, const QString& postalCode,
                                const QString& commune)
{
    // Every character but the unreserved ones encoded: a "+", "&" or "#" of
    // a street name stays part of the search.
    const QString text = street + QLatin1Char(' ') + postalCode + QLatin1Char(' ') + commune;
    QUrl address(service);
    // The street "Rue A+B" with 35000 and Rennes gives q=Rue%20A%2BB%2035000%20Rennes. A query
    // already present in the service's address is replaced.
    address.setQuery(QStringLiteral("q=") + QString::fromLatin1(QUrl::toPercentEncoding(text)), QUrl::StrictMode);
    return address;
}

void TAddressActions::locate(const QString& street, const QString& postalCode, const QString& commune)
{
    const QUrl address = mapSearch(Session::current().installation.mapSearchService, street, postalCode, commune);
    // Fully encoded, so that the escapes made by mapSearch reach the browser unchanged instead of
    // being decoded for display.
    openWebPage(address.toString(QUrl::FullyEncoded));
}

QStringList TAddressActions::clipboardLines()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // An empty list is not a block for TAddressBlock::isBlock, so a paste then does nothing.
    if (!data || !data->hasText())
        return {};
    return TAddressBlock::lines(data->text());
}

void TAddressActions::setClipboardText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

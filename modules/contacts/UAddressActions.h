#pragma once
// What the main and the secondary addresses of a contact card share: the
// postal text of an address for a word processor, the web map search of an
// address, the title's text for the name line, and the clipboard's block.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>

namespace db {
class Database;
class Transaction;
} // namespace db

class TAddressActions {
public:
    // PADRESSE of P_ADRESSE_POSTAL for a contact version and a category (-1 the main address).
    static QString postalText(db::Database& database, db::Transaction& transaction, const QVariant& number,
                              const QVariant& sequence, int category);
    // The shown text of a title (REF_SP), empty for none.
    static QString titleText(db::Database& database, db::Transaction& transaction, const QVariant& title);

    // The map search service's address with the street, the postal code and
    // the commune as its query, encoded.
    static QUrl mapSearch(const QString& service, const QString& street, const QString& postalCode,
                          const QString& commune);
    // Opens an address in a new window of the web browser (no favourite);
    // tests put their own opener here.
    static std::function<void(const QString& address)> openWebPage;
    static void locate(const QString& street, const QString& postalCode, const QString& commune);

    // The clipboard's text, split into the block's lines (empty without text).
    static QStringList clipboardLines();
    static void setClipboardText(const QString& text);
};

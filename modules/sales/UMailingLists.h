#pragma once
// The mailing lists' model, shared by the lists manager, its wizard and its
// mailing actions: the texts they compute (a list's condition for the
// search, the stored definition of a dynamic list, the mailto line and the
// clipboard texts) and the writes to the tree and the static lists' members.
// Every value is bound; a dynamic list's stored query, which any user may
// have written and every user runs, is only ever run through the stored
// select check, in a read-only transaction.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace db {
class Database;
class Transaction;
} // namespace db

namespace sales::mailing {

enum ElementKind { Folder = 0, StaticList = 2, DynamicList = 4 };
inline constexpr int RootNumber = 1;
inline constexpr int SupervisorGroup = 1;
inline constexpr int DefinitionLimit = 4096;
inline constexpr int MailtoLimit = 250;

// A refusal the user reads as it stands (in French).
class EMailingList : public std::runtime_error {
public:
    explicit EMailingList(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The part of sql from its first "WHERE" up to its first "ORDER BY" (or the
// end), found without regard to case and kept in the text's own case; empty
// without "WHERE".
QString extractWhere(const QString& sql);

// The query of a dynamic list without conditions: every address of the category.
QString defaultListSql();

// The stored form of a dynamic list: the query's lines, then the condition
// rows as a comment block, lines ended by CR LF. Raises EMainLstSearch for a
// row field the block cannot hold.
QString writeDefinition(const QString& query, const QList<QStringList>& rows);
// The rows of a stored definition (none without a block), an empty last
// field of each row dropped.
QList<QStringList> readDefinition(const QString& text);
QString definitionTooLongMessage();
// Raises EMailingList when the definition does not fit its column.
void checkDefinitionLength(const QString& definition);

// The message after a static list got the rows of a query.
QString staticAddMessage(int added, int individuals, int companies, int resultRows);

// The separator of addresses for the default mail client named handler:
// "," for Thunderbird, ";" for any other or none.
QString mailSeparatorFor(const QString& handler);
// The desktop's mailto handler (empty when none is known).
QString defaultMailHandler();
// RFC 6068 percent-encoding of one address or header value (UTF-8).
QString percentEncode(const QString& text);

struct MailtoLine {
    QString line; // what is opened
    QString clipboard; // the joined addresses when they went to the clipboard, else empty
    bool tooLong = false; // the addresses were left out of the line
};
// The mailto line for the addresses (empty ones keep their place) joined by separator.
MailtoLine mailtoLine(const QStringList& addresses, const QString& separator, const QString& subject);
QString joinedAddresses(const QStringList& addresses, const QString& separator);
// Non-empty values, CR LF between them.
QString clipboardColumn(const QStringList& values);

inline const QString NotLoadedMessage = QStringLiteral("Veuillez charger la liste avant d'ajouter un élément");
inline const QString InsertFailedMessage =
    QStringLiteral("Tamro n'a pas réussi à insérer cet enregistrement\r\n\r\nopération annulée");
inline const QString NotAdminMessage =
    QStringLiteral("Vous devez disposer des droits d'administration de Tamropour effectuer cette action !");
inline const QString SupervisorMessage =
    QStringLiteral("Vous ne pouvez pas retirer les droits du groupe superviseur !");
inline const QString ChangedElsewhereMessage =
    QStringLiteral("Cet élément a été modifié ou supprimé par un autre utilisateur : l'arborescence est relue.");

struct Element {
    int number = 0;
    int parent = 0;
    int kind = Folder;
    QString name;
    QString sql;
    QString comment;
};

struct GroupRight {
    int group = 0;
    QString name;
    bool granted = false;
};

struct DroppedRow {
    int number = 0;
    int kind = 0; // SOCIETE_ADR: 2 a group
};

struct QueryAdd {
    int added = 0;
    int individuals = 0;
    int companies = 0;
    int resultRows = 0;
    bool cancelled = false; // the step asked to stop: the caller rolls back
};

class TMailingListStore {
public:
    explicit TMailingListStore(db::Database& database);

    // The elements one of the user's groups holds a right on, by parent then name.
    QList<Element> visibleElements(int user) const;
    Element element(int number) const; // raises EMailingList when it is gone

    // A new folder or list under parent (which must still be a folder); it
    // takes the parent's rights in the same transaction. Returns its number.
    int createElement(int parent, const QString& name, int kind, const QString& creator);
    // The element and its whole subtree, with members and rights.
    void deleteElement(int number);
    // Moves an element under another: only under a folder other than itself
    // or its descendants; false when refused (nothing written).
    bool move(int number, int newParent);

    QList<GroupRight> rights(int number) const;
    // Grants or withdraws a group's right; raises EMailingList with the
    // administration or the supervisor warning.
    void setRight(int number, int group, bool granted, bool isAdministrator);

    // Adds a member by the number typed; raises EMailingList with the
    // refusal. False when it was already in the list.
    bool addByNumber(int list, const QString& text);
    // Adds the rows dropped from the contacts search (groups expanded, each
    // contact once, one that is already there skipped). Returns how many were added.
    int addDropped(int list, const QList<DroppedRow>& rows);
    // Removes a member of a static list; a dynamic list's is refused (false).
    bool removeMember(int list, int contact);
    QList<int> members(int list) const;

    // The addresses of a stored query (checked, read-only), with pcat_adr bound.
    struct Address {
        int number = 0;
        int kind = 0;
    };
    QList<Address> runStoredQuery(const QString& sql, int category = -1) const;
    // Adds the rows of a query to a static list, in transaction (the
    // wizard's), skipping those already there, also when another user added
    // them meanwhile. step hears each row's progress (done, total) and stops
    // the add by answering false.
    QueryAdd addQueryResult(db::Transaction& transaction, int list, const QString& sql, int category = -1,
                            const std::function<bool(int done, int total)>& step = {});

private:
    bool insertMember(db::Transaction& transaction, int list, int contact, int kind);
    void expandGroup(db::Transaction& transaction, int list, int group, QSet<int>& visitedGroups, QSet<int>& present,
                     int& added);
    db::Database& m_database;
};

} // namespace sales::mailing

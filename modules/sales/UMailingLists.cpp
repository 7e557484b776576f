/*
 * Computes the texts the mailing list windows need and reads and writes the tree of lists in the
 * database. The free functions keep no state: they build or parse list definitions, messages and
 * the mailto line, and refuse bad input by raising EMailingList. The store shares only its
 * database reference between calls, and its methods open their own transaction, except the insert
 * helpers and addQueryResult, which work in one passed by the caller. Contacts reach a static list
 * typed by number, dropped from a search with groups expanded, or taken from a stored query, and a
 * contact already there is skipped in all three cases.
 */
#include "modules/sales/UMailingLists.h"

#include "core/framework/UMainLstSearchBlock.h"
#include "core/framework/UStoredSelect.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QProcess>
#include <QRegularExpression>

namespace sales::mailing {

namespace {

const QString Crlf = QStringLiteral("\r\n");

// Separates a duplicate key, which the member inserts treat as "already in the list", from other
// database errors, which they raise again. Either of the two engine codes is enough.
bool isDuplicate(const db::DatabaseError& error)
{
    return error.firebirdCode() == 335544665 || error.firebirdCode() == 335544349;
}

// Zero and one take no "s", so 0 gives "0 individu" and 2 gives "2 individus".
QString plural(int count)
{
    return count > 1 ? QStringLiteral("s") : QString();
}

void checkName(const QString& name, const QString& field)
{
    // QString::size counts UTF-16 units: a name of 50 passes and one of 51 is refused. An empty
    // name is not refused here.
    if (name.size() > 50)
        throw EMailingList(QStringLiteral("Le champ « %1 » ne peut dépasser 50 caractères.").arg(field));
}

} // namespace

// "SELECT A FROM T WHERE B=1 ORDER BY A" gives "WHERE B=1 ", with the keyword and the blank before
// ORDER BY kept; without an ORDER BY the rest of the text is returned.
QString extractWhere(const QString& sql)
{
    const int where =
        sql.indexOf(QRegularExpression(QStringLiteral("WHERE"), QRegularExpression::CaseInsensitiveOption));
    if (where < 0)
        return {};
    // The search starts at the WHERE, so an ORDER BY standing before it is ignored and the length
    // order - where below cannot be negative.
    const int order = sql.indexOf(
        QRegularExpression(QStringLiteral("ORDER\\s+BY"), QRegularExpression::CaseInsensitiveOption), where);
    return order < 0 ? sql.mid(where) : sql.mid(where, order - where);
}

QString defaultListSql()
{
    // runStoredQuery depends on this text's names: it finds NUM_ADR and SOCIETE_ADR by column name
    // and binds pcat_adr by parameter name. Renaming one of them here means changing it there too.
    return QStringLiteral("SELECT DISTINCT SOCIETE_ADR,NUM_ADR,ADRESSE1_ADR,ADRESSE2_ADR,ADRESSE3_ADR,ADRESSE4_ADR,"
                          "ADRESSE5_ADR,ADRESSE6_ADR,MAIL_ADR,NUM_TEL_ADR,NUM_FAX_ADR,NUM_PORT_ADR,ADRESSE_POSTAL_ADR")
        + Crlf + QStringLiteral("FROM P_V_GEN_ADRESSE(:pcat_adr) PVGA");
}

QString writeDefinition(const QString& query, const QList<QStringList>& rows)
{
    // Both line endings are accepted and the empty lines at the end dropped, so that saving a
    // definition again does not add blank lines. "A\nB\n\n" without rows becomes "A\r\nB\r\n"; an
    // empty query without rows becomes a single CR LF.
    QStringList lines = query.split(QRegularExpression(QStringLiteral("\r\n|\n")));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (!rows.isEmpty())
        lines << TFilterDefinitionBlock::write(rows);
    return lines.join(Crlf) + Crlf;
}

QList<QStringList> readDefinition(const QString& text)
{
    // Only one empty field is taken off the end of each row: a row "A", "", "" keeps "A", "".
    // Empty fields inside a row stay, since the position of a field matters to its reader.
    QList<QStringList> rows = TFilterDefinitionBlock::read(text);
    for (QStringList& row : rows)
        if (!row.isEmpty() && row.last().isEmpty())
            row.removeLast();
    return rows;
}

QString definitionTooLongMessage()
{
    return QStringLiteral(
        "La définition de la liste dépasse 4096 caractères : simplifiez les conditions ou la requête.");
}

void checkDefinitionLength(const QString& definition)
{
    // The limit applies to the finished text, condition block and line ends included, so the text
    // to pass is the result of writeDefinition. A size of 4096 passes and 4097 raises.
    if (definition.size() > DefinitionLimit)
        throw EMailingList(definitionTooLongMessage());
}

QString staticAddMessage(int added, int individuals, int companies, int resultRows)
{
    // %2 stands twice in the first sentence and one arg call fills both places, so the noun and
    // the participle agree together: "1 enregistrement ajouté", "3 enregistrements ajoutés".
    QString text = QStringLiteral("%1 enregistrement%2 ajouté%2 à la liste, dont :").arg(added).arg(plural(added))
        + Crlf + QStringLiteral(" - %1 individu%2").arg(individuals).arg(plural(individuals)) + Crlf
        + QStringLiteral(" - %1 société%2").arg(companies).arg(plural(companies));
    // Rows of the result that were not added are reported as already present: 10 rows with 7 added
    // give "3 se trouvaient déjà dans la liste". The sentence is left out when the difference is
    // zero.
    const int present = resultRows - added;
    if (present > 0)
        text += QStringLiteral("\r\n\n\n%1 se trouvai%2t déjà dans la liste.")
                    .arg(present)
                    .arg(present > 1 ? QStringLiteral("en") : QString());
    return text;
}

QString mailSeparatorFor(const QString& handler)
{
    // The name is searched as a substring, so a desktop entry name that merely contains
    // "thunderbird" matches. An empty handler, as defaultMailHandler returns on failure, falls to
    // ";".
    return handler.contains(QStringLiteral("thunderbird"), Qt::CaseInsensitive) ? QStringLiteral(",")
                                                                                : QStringLiteral(";");
}

QString defaultMailHandler()
{
    QProcess process;
    process.start(QStringLiteral("xdg-settings"),
                  {QStringLiteral("get"), QStringLiteral("default-url-scheme-handler"), QStringLiteral("mailto")});
    // This blocks the calling thread for up to three seconds. A tool that cannot start, does not
    // finish in time or ends with a non-zero code gives an empty handler; the kill is there for
    // the one still running after the wait.
    if (!process.waitForFinished(3000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// Letters, digits, "-", ".", "_", "~" and the characters passed as exclusions are kept; the rest
// is encoded byte by byte from UTF-8, so a blank becomes %20 and "é" becomes %C3%A9. By that list
// a comma becomes %2C and a semicolon %3B, which keeps them distinct from the separators that
// mailtoLine puts between addresses.
QString percentEncode(const QString& text)
{
    // RFC 6068: unreserved characters and those of some-delims that need no
    // escaping inside an addr-spec ("@", ".", "!", "$", "'", "(", ")", "*",
    // "+", ",", ";", ":") stay; "%", "?", "&", "=", "#", blanks, controls and
    // non-ASCII (UTF-8) are encoded. Separators are added by the caller.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(QByteArrayLiteral("@!$'()*+:")));
}

QString joinedAddresses(const QStringList& addresses, const QString& separator)
{
    return addresses.join(separator);
}

MailtoLine mailtoLine(const QStringList& addresses, const QString& separator, const QString& subject)
{
    // Addresses are encoded one by one before joining, so that the separator itself stays
    // unencoded.
    QStringList encoded;
    encoded.reserve(addresses.size());
    for (const QString& address : addresses)
        encoded << percentEncode(address);
    const QString tail = QStringLiteral("?subject=") + percentEncode(subject) + QStringLiteral("&body=");
    MailtoLine result;
    result.line = QStringLiteral("mailto:") + encoded.join(separator) + tail;
    // The length is measured after encoding. The fixed parts take 22 characters ("mailto:" 7,
    // "?subject=" 9, "&body=" 6), which leaves 228 of the 250 for the encoded addresses, their
    // separators and the subject. Beyond that the line keeps only the subject, and the addresses
    // go to the clipboard unencoded, since they are meant to be pasted as they read.
    if (result.line.size() > MailtoLimit) {
        result.tooLong = true;
        result.clipboard = joinedAddresses(addresses, separator);
        result.line = QStringLiteral("mailto:") + tail;
    }
    return result;
}

QString clipboardColumn(const QStringList& values)
{
    QStringList kept;
    // Trimming serves only to detect blank values; those kept are copied with their own spaces.
    for (const QString& value : values)
        if (!value.trimmed().isEmpty())
            kept << value;
    return kept.join(Crlf);
}

// Only a reference is held, so the database must outlive the store.
TMailingListStore::TMailingListStore(db::Database& database) : m_database(database) {}

QList<Element> TMailingListStore::visibleElements(int user) const
{
    db::Transaction transaction(&m_database);
    transaction.setParams(TStoredSelect::readOnlyParams());
    transaction.start();
    db::Statement query(&m_database, &transaction);
    // The join yields an element once for each group of the user that holds a right on it;
    // "distinct" brings these back to one row.
    query.prepare(
        QStringLiteral("select distinct PUB.NUM_PUB, PUB.MASTER_PUB, PUB.LIBELLE_PUB, PUB.ICON_PUB, PUB.CODE_SQL_PUB, "
                       "PUB.COMMENTAIRE_PUB from GEN_PUB_CAT PUB "
                       "inner join GEN_PUB_DROIT LIA on PUB.NUM_PUB = LIA.NUM_PUB_PDR "
                       "inner join LIA_CONS_GRP LIACG on LIA.NUM_GRP_PDR = LIACG.NUM_GRP_LIA "
                       "where LIACG.NUM_CONS_LIA = ? order by PUB.MASTER_PUB, PUB.LIBELLE_PUB"));
    query.setParam(0, user);
    query.execute();
    QList<Element> elements;
    // The columns are not read in the order of the select: Element takes the kind (column 3)
    // before the name (column 2). A change to the select or to the fields of Element must keep the
    // two in step, here and in element().
    while (query.fetch())
        elements << Element{query.value(0).toInt(),    query.value(1).toInt(),    query.value(3).toInt(),
                            query.value(2).toString(), query.value(4).toString(), query.value(5).toString()};
    query.close();
    transaction.commit();
    return elements;
}

Element TMailingListStore::element(int number) const
{
    db::Transaction transaction(&m_database);
    transaction.setParams(TStoredSelect::readOnlyParams());
    transaction.start();
    db::Statement query(&m_database, &transaction);
    query.prepare(QStringLiteral("select NUM_PUB, MASTER_PUB, LIBELLE_PUB, ICON_PUB, CODE_SQL_PUB, COMMENTAIRE_PUB "
                                 "from GEN_PUB_CAT where NUM_PUB = ?"));
    query.setParam(0, number);
    query.execute();
    // A missing row means that the number the caller holds, read earlier with the tree, no longer
    // exists.
    if (!query.fetch())
        throw EMailingList(ChangedElsewhereMessage);
    Element found{query.value(0).toInt(),    query.value(1).toInt(),    query.value(3).toInt(),
                  query.value(2).toString(), query.value(4).toString(), query.value(5).toString()};
    query.close();
    transaction.commit();
    return found;
}

int TMailingListStore::createElement(int parent, const QString& name, int kind, const QString& creator)
{
    // The name is checked before a transaction is opened, so a refusal leaves nothing to undo.
    checkName(name, kind == Folder ? QStringLiteral("Nom du nouveau dossier") : QStringLiteral("Nom de la liste"));
    db::Transaction transaction(&m_database);
    transaction.start();
    db::Statement statement(&m_database, &transaction);
    // The parent must still be a folder: another user may have deleted it
    // since the tree was read.
    statement.prepare(QStringLiteral(
        "insert into GEN_PUB_CAT (MASTER_PUB, LIBELLE_PUB, CONSEILLER_MOD_PUB, ICON_PUB, CAT_ADR_PUB) "
        "select NUM_PUB, ?, ?, ?, ? from GEN_PUB_CAT where NUM_PUB = ? and ICON_PUB = 0 returning NUM_PUB"));
    statement.setParam(0, name);
    // Unlike the name, which is refused when too long, the creator is silently cut to 80
    // characters.
    statement.setParam(1, creator.left(80));
    statement.setParam(2, kind);
    // A folder stores null as its address category, a list -1.
    statement.setParam(3, kind == Folder ? QVariant() : QVariant(-1));
    statement.setParam(4, parent);
    statement.execute();
    // The insert takes its row from the parent, so a parent that is gone or is no folder inserts
    // nothing and returns no number. That case is rolled back and raised as a change made
    // elsewhere.
    const QVariant number = statement.hasRow() ? statement.value(0) : QVariant();
    if (number.isNull()) {
        transaction.rollback();
        throw EMailingList(ChangedElsewhereMessage);
    }
    transaction.commit();
    return number.toInt();
}

void TMailingListStore::deleteElement(int number)
{
    db::Transaction transaction(&m_database);
    transaction.start();
    db::Statement statement(&m_database, &transaction);
    // The second condition protects the root: asking for its deletion matches no row and ends in
    // the same exception as an element already gone.
    statement.prepare(QStringLiteral("delete from GEN_PUB_CAT where NUM_PUB = ? and NUM_PUB <> ?"));
    statement.setParam(0, number);
    statement.setParam(1, RootNumber);
    statement.execute();
    const qint64 deleted = statement.rowsAffected();
    transaction.commit();
    if (deleted == 0)
        throw EMailingList(ChangedElsewhereMessage);
}

bool TMailingListStore::move(int number, int newParent)
{
    // Neither the root nor a move of an element onto itself reaches the database.
    if (number == RootNumber || number == newParent)
        return false;
    db::Transaction transaction(&m_database);
    transaction.start();
    db::Statement statement(&m_database, &transaction);
    // The checks are part of the update, so the element's kind and the target's being a folder are
    // judged by the statement that writes. The new parent is bound twice, as the value to store
    // and in the "exists" test.
    statement.prepare(
        QStringLiteral("update GEN_PUB_CAT set MASTER_PUB = ? where NUM_PUB = ? and ICON_PUB in (0, 2, 4) "
                       "and exists (select 1 from GEN_PUB_CAT P where P.NUM_PUB = ? and P.ICON_PUB = 0)"));
    statement.setParam(0, newParent);
    statement.setParam(1, number);
    statement.setParam(2, newParent);
    try {
        statement.execute();
    } catch (const db::DatabaseError&) {
        // Under itself or one of its descendants: the trigger refuses it.
        transaction.rollback();
        return false;
    }
    // No row was touched: the element is gone or of another kind, or the target is not an existing
    // folder.
    if (statement.rowsAffected() == 0) {
        transaction.rollback();
        return false;
    }
    transaction.commit();
    return true;
}

QList<GroupRight> TMailingListStore::rights(int number) const
{
    db::Transaction transaction(&m_database);
    transaction.setParams(TStoredSelect::readOnlyParams());
    transaction.start();
    db::Statement query(&m_database, &transaction);
    // The groups lead the query, so one without any right on the element is listed too, with 0,
    // and the caller can offer it for granting.
    query.prepare(QStringLiteral("select GRP.NUM_GRP, GRP.LIBELLE_GRP, iif(exists (select 1 from GEN_PUB_DROIT DR "
                                 "where DR.NUM_PUB_PDR = ? and DR.NUM_GRP_PDR = GRP.NUM_GRP), 1, 0) "
                                 "from GEN_CONS_GROUP GRP order by GRP.LIBELLE_GRP"));
    query.setParam(0, number);
    query.execute();
    QList<GroupRight> result;
    while (query.fetch())
        result << GroupRight{query.value(0).toInt(), query.value(1).toString(), query.value(2).toInt() == 1};
    query.close();
    transaction.commit();
    return result;
}

void TMailingListStore::setRight(int number, int group, bool granted, bool isAdministrator)
{
    // The administrator flag is taken from the caller and not looked up here. Both refusals come
    // before any transaction, and the supervisor group is refused for granting as well as for
    // withdrawing.
    if (!isAdministrator)
        throw EMailingList(NotAdminMessage);
    if (group == SupervisorGroup)
        throw EMailingList(SupervisorMessage);
    db::Transaction transaction(&m_database);
    transaction.start();
    db::Statement statement(&m_database, &transaction);
    // Both statements take the element and then the group, which lets the bindings below serve
    // either. Repeating a call does no harm: "matching" finds the existing right again, and
    // deleting an absent one affects no row.
    statement.prepare(granted ? QStringLiteral("update or insert into GEN_PUB_DROIT (NUM_PUB_PDR, NUM_GRP_PDR) "
                                               "values (?, ?) matching (NUM_PUB_PDR, NUM_GRP_PDR)")
                              : QStringLiteral("delete from GEN_PUB_DROIT where NUM_PUB_PDR = ? and NUM_GRP_PDR = ?"));
    statement.setParam(0, number);
    statement.setParam(1, group);
    statement.execute();
    transaction.commit();
}

bool TMailingListStore::insertMember(db::Transaction& transaction, int list, int contact, int kind)
{
    db::Statement statement(&m_database, &transaction);
    // RDB$DATABASE holds a single row, so the select offers one row to insert, or none when the
    // contact is already in the list. The list and the contact are bound twice for that reason.
    statement.prepare(
        QStringLiteral("insert into GEN_PUB_DETAIL (NUM_PUB_PDET, NUM_ADR_PDET, SEQ_ADR_PDET, EST_SOCIETE_PDET) "
                       "select ?, ?, 0, ? from RDB$DATABASE where not exists (select 1 from GEN_PUB_DETAIL "
                       "where NUM_PUB_PDET = ? and NUM_ADR_PDET = ? and SEQ_ADR_PDET = 0)"));
    statement.setParam(0, list);
    statement.setParam(1, contact);
    statement.setParam(2, kind);
    statement.setParam(3, list);
    statement.setParam(4, contact);
    // The savepoint limits a failure to this one member: rolling back to it keeps the members the
    // caller inserted earlier in the same transaction.
    transaction.savepoint(QStringLiteral("MEMBER"));
    try {
        statement.execute();
    } catch (const db::DatabaseError& error) {
        // Another user added it meanwhile: it is in the list, once.
        transaction.rollbackToSavepoint(QStringLiteral("MEMBER"));
        if (isDuplicate(error))
            return false;
        throw;
    }
    transaction.releaseSavepoint(QStringLiteral("MEMBER"));
    // False here means that "not exists" found the contact already in the list, the same answer as
    // for a duplicate key.
    return statement.rowsAffected() > 0;
}

bool TMailingListStore::addByNumber(int list, const QString& text)
{
    bool ok = false;
    // Blanks around the number are accepted, so " 42 " reads as 42, while "42a" or an empty text
    // is refused before the database is asked.
    const int number = text.trimmed().toInt(&ok);
    if (!ok)
        throw EMailingList(QStringLiteral("%1 n'est pas un N°RUO.").arg(text));
    db::Transaction transaction(&m_database);
    transaction.start();
    db::Statement check(&m_database, &transaction);
    // Kind 2, a group, is excluded: a group can be dropped on a list, where it is expanded, but
    // not added by its number.
    check.prepare(QStringLiteral(
        "select EST_SOC_INDIV from GEN_INDIV where NUM_INDIV = ? and SEQ_INDIV = 0 and EST_SOC_INDIV <> 2"));
    check.setParam(0, number);
    check.execute();
    if (!check.fetch()) {
        transaction.rollback();
        throw EMailingList(QStringLiteral("L'individu/société n°%1 n'existe pas dans Tamro.").arg(text));
    }
    const int kind = check.value(0).toInt();
    check.close();
    const bool added = insertMember(transaction, list, number, kind);
    transaction.commit();
    return added;
}

// Adds the contacts of a group, going down into the groups it contains. visitedGroups, present and
// added are shared by the whole recursion and by the caller's other rows. With group A holding
// contact 10 and group B, and B holding A, 10 and 11, A is not entered again, 10 is skipped the
// second time, and added grows by 2 if neither contact was in the list.
void TMailingListStore::expandGroup(db::Transaction& transaction, int list, int group, QSet<int>& visitedGroups,
                                    QSet<int>& present, int& added)
{
    // Groups may contain each other: each is expanded once.
    if (visitedGroups.contains(group))
        return;
    visitedGroups.insert(group);
    // The rows are read in full and the query closed before the recursion, so no cursor stays open
    // while members are inserted or deeper groups read.
    QList<std::pair<int, int>> rows;
    {
        db::Statement query(&m_database, &transaction);
        query.prepare(QStringLiteral("select EST_SOC_LIA, NUM_INDIV_LIA from V_LIA_INDIV_GRP "
                                     "where NUM_GRP_LIA = ? and SEQ_GRP_LIA = 0"));
        query.setParam(0, group);
        query.execute();
        while (query.fetch())
            rows << std::pair{query.value(0).toInt(), query.value(1).toInt()};
        query.close();
    }
    for (const auto& [kind, contact] : rows) {
        if (kind == 2) {
            expandGroup(transaction, list, contact, visitedGroups, present, added);
            continue;
        }
        if (present.contains(contact))
            continue;
        // The contact is marked before the insert and whatever its answer, so one that another
        // user has just added is not tried again from another group.
        present.insert(contact);
        if (insertMember(transaction, list, contact, kind))
            ++added;
    }
}

int TMailingListStore::addDropped(int list, const QList<DroppedRow>& rows)
{
    QSet<int> present;
    // The current members are read first, in a transaction of their own that ends before the
    // writing one starts. They only spare useless inserts; insertMember still checks each contact
    // against the table.
    for (int member : members(list))
        present.insert(member);
    QSet<int> visitedGroups;
    int added = 0;
    db::Transaction transaction(&m_database);
    transaction.start();
    // The drop is all or nothing: a failure on one row, or in the commit, undoes the members added
    // before it. Whatever the error, the user gets the one general message.
    try {
        for (const DroppedRow& row : rows) {
            if (row.kind == 2) {
                expandGroup(transaction, list, row.number, visitedGroups, present, added);
                continue;
            }
            if (present.contains(row.number))
                continue;
            present.insert(row.number);
            if (insertMember(transaction, list, row.number, row.kind))
                ++added;
        }
        transaction.commit();
    } catch (...) {
        transaction.rollback();
        throw EMailingList(InsertFailedMessage);
    }
    return added;
}

bool TMailingListStore::removeMember(int list, int contact)
{
    // The kind is read from the database at the time of the call, not taken from the tree on
    // screen. element() raises if the list is gone.
    if (element(list).kind != StaticList)
        return false;
    db::Transaction transaction(&m_database);
    transaction.start();
    db::Statement statement(&m_database, &transaction);
    statement.prepare(
        QStringLiteral("delete from GEN_PUB_DETAIL where NUM_PUB_PDET = ? and NUM_ADR_PDET = ? and SEQ_ADR_PDET = 0"));
    statement.setParam(0, list);
    statement.setParam(1, contact);
    statement.execute();
    transaction.commit();
    // True says that the list is static and the delete ran; a contact that was not in it gives
    // true as well.
    return true;
}

QList<int> TMailingListStore::members(int list) const
{
    db::Transaction transaction(&m_database);
    transaction.setParams(TStoredSelect::readOnlyParams());
    transaction.start();
    db::Statement query(&m_database, &transaction);
    query.prepare(QStringLiteral(
        "select NUM_ADR_PDET from GEN_PUB_DETAIL where NUM_PUB_PDET = ? and SEQ_ADR_PDET = 0 order by NUM_ADR_PDET"));
    query.setParam(0, list);
    query.execute();
    QList<int> result;
    while (query.fetch())
        result << query.value(0).toInt();
    query.close();
    transaction.commit();
    return result;
}

QList<TMailingListStore::Address> TMailingListStore::runStoredQuery(const QString& sql, int category) const
{
    db::Transaction transaction(&m_database);
    transaction.setParams(TStoredSelect::readOnlyParams());
    transaction.start();
    // The check must come before the prepare and the execution: it refuses a text that is no
    // select or that lacks the NUM_ADR column read below.
    TStoredSelect::check(transaction, sql, TStoredSelect::MailingListNotASelect, QStringLiteral("NUM_ADR"),
                         TStoredSelect::MailingListWithoutNumAdr);
    db::Statement query(&m_database, &transaction);
    query.prepare(sql);
    // A stored query need not use the category, so it is bound only when the parameter exists.
    if (query.hasParam(QStringLiteral("pcat_adr")))
        query.setParam(QStringLiteral("pcat_adr"), category);
    query.execute();
    // Columns are looked up by name because each stored query chooses its own order. NUM_ADR was
    // required by the check; SOCIETE_ADR is optional, and without it each address counts as kind
    // 0, an individual.
    const int number = query.columnIndex(QStringLiteral("NUM_ADR"));
    const int kind = query.columnIndex(QStringLiteral("SOCIETE_ADR"));
    QList<Address> result;
    while (query.fetch())
        result << Address{query.value(number).toInt(), kind < 0 ? 0 : query.value(kind).toInt()};
    query.close();
    transaction.rollback();
    return result;
}

// Copies the result of a query into a static list without committing: the caller owns the
// transaction and decides its end. For rows 10 (kind 0), 11 (kind 1) and 12 (kind 0), with 12
// already in the list, it returns 3 result rows, 2 added, 1 individual and 1 company.
QueryAdd TMailingListStore::addQueryResult(db::Transaction& transaction, int list, const QString& sql, int category,
                                           const std::function<bool(int done, int total)>& step)
{
    // The query runs to its end in its own read-only transaction before the writing one is needed,
    // so a refused or failing query raises before anything is inserted.
    const QList<Address> rows = runStoredQuery(sql, category);
    QueryAdd result;
    result.resultRows = rows.size();
    transaction.ensureStarted();
    QSet<int> seen;
    int done = 0;
    // Thousands of rows: one prepared insert, and no savepoint of its own, since
    // a failed statement undoes only itself and leaves the add going on.
    db::Statement insert(&m_database, &transaction);
    insert.prepare(
        QStringLiteral("insert into GEN_PUB_DETAIL (NUM_PUB_PDET, NUM_ADR_PDET, SEQ_ADR_PDET, EST_SOCIETE_PDET) "
                       "select ?, ?, 0, ? from RDB$DATABASE where not exists (select 1 from GEN_PUB_DETAIL "
                       "where NUM_PUB_PDET = ? and NUM_ADR_PDET = ? and SEQ_ADR_PDET = 0)"));
    for (const Address& row : rows) {
        // step is called before each row is handled, repeated contacts included, with the number
        // of rows already passed: three rows give 0, 1 and 2 of 3, and no call follows the last
        // row. On a cancel the rows inserted so far are still in the transaction.
        if (step && !step(done++, rows.size())) {
            result.cancelled = true;
            return result;
        }
        // A query may return the same contact several times; the first row decides the kind stored
        // for it.
        if (seen.contains(row.number))
            continue;
        seen.insert(row.number);
        insert.setParam(0, list);
        insert.setParam(1, row.number);
        insert.setParam(2, row.kind);
        insert.setParam(3, list);
        insert.setParam(4, row.number);
        try {
            insert.execute();
        } catch (const db::DatabaseError& error) {
            // Another user added it meanwhile: it is in the list, once.
            if (isDuplicate(error))
                continue;
            throw;
        }
        if (insert.rowsAffected() == 0)
            continue;
        ++result.added;
        // Any other kind is counted in added alone, so individuals and companies together can be
        // fewer than added.
        if (row.kind == 0)
            ++result.individuals;
        else if (row.kind == 1)
            ++result.companies;
    }
    return result;
}

} // namespace sales::mailing

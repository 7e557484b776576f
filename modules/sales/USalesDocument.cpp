/*
 * Loads, edits, totals, copies and saves one sales document: a FAC_COMMANDE header row with its
 * lines, discounts, reminders and progress steps. A document works either on its own, with a
 * transaction it creates on first use, or for a window that lends its transaction and header
 * query. Header values are cached in m_header, and header writes go through the open header
 * dataset when there is one, else straight to the table. The same business rules therefore exist
 * twice, as methods for code and as dataset events for what the user types, with m_modelWriting
 * keeping the two from running on top of each other. open, startNew or followHeader must set
 * m_number before the rest is used. save compares the modification stamp, posts pending rows,
 * recomputes the totals and commits.
 */
#include "modules/sales/USalesDocument.h"

#include "modules/sales/USalesDiscounts.h"
#include "modules/sales/USalesNumbering.h"
#include "modules/sales/USalesRounding.h"
#include "platform/db/database_error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"

#include <QDateTime>
#include <QRegularExpression>

namespace sales {

namespace {

// The header columns a copy takes from its source; the number, type and
// every date stay the target's own. The actions are copied on their own.
const QStringList CopiedHeaderColumns{
    QStringLiteral("LIBELLE_COM"),     QStringLiteral("MODE_REGL_COM"),  QStringLiteral("ID_REGL_COM"),
    QStringLiteral("INFO_REGL_COM"),   QStringLiteral("NUM_CONS_COM"),   QStringLiteral("NUM_INDIV_COM"),
    QStringLiteral("NUM_SUIVI_COM"),   QStringLiteral("ADRESSE1_COM"),   QStringLiteral("ADRESSE2_COM"),
    QStringLiteral("ADRESSE3_COM"),    QStringLiteral("ADRESSE4_COM"),   QStringLiteral("ADRESSE5_COM"),
    QStringLiteral("ADRESSE6_COM"),    QStringLiteral("OBS_COM"),        QStringLiteral("TOTAL_HT_BRUT"),
    QStringLiteral("TOTAL_HT_NET"),    QStringLiteral("TOTAL_TVA"),      QStringLiteral("TOTAL_TTC"),
    QStringLiteral("DATE_EXPORT_COM"), QStringLiteral("NUM_PARENT_COM"), QStringLiteral("CONS_MOD_COM")};
// DupliqueFact appends these to the copied columns only when the source has an action and the copy
// is silent or the user agreed.
const QStringList ActionColumns{QStringLiteral("NUM_ACTION_TPS_COM"), QStringLiteral("NUM_ACTION_PRG_COM")};

// The header's text columns and their lengths, so that a value too long is
// refused in French before the server answers in English.
const QMap<QString, int>& headerTextLengths()
{
    // writeHeader refuses a longer value, setCustomer cuts address lines to these lengths, and
    // checkLengths applies them when the window posts. A column missing from this map is not
    // checked.
    static const QMap<QString, int> lengths{
        {QStringLiteral("NUM_ADM_COM"), 50},   {QStringLiteral("LIBELLE_COM"), 50},
        {QStringLiteral("ID_REGL_COM"), 50},   {QStringLiteral("INFO_REGL_COM"), 255},
        {QStringLiteral("ADRESSE1_COM"), 150}, {QStringLiteral("ADRESSE2_COM"), 100},
        {QStringLiteral("ADRESSE3_COM"), 50},  {QStringLiteral("ADRESSE4_COM"), 100},
        {QStringLiteral("ADRESSE5_COM"), 50},  {QStringLiteral("ADRESSE6_COM"), 50},
        {QStringLiteral("OBS_COM"), 500},      {QStringLiteral("CONS_MOD_COM"), 80}};
    return lengths;
}

// This one list serves three purposes: the select of reloadHeader, the columns writeHeader
// accepts, and the columns the header dataset writes back. A header column added to the table has
// to be added here to be cached or written.
const QStringList& headerColumns()
{
    static const QStringList columns{QStringLiteral("NUM_COM"),
                                     QStringLiteral("NUM_ADM_COM"),
                                     QStringLiteral("TYPE_COM"),
                                     QStringLiteral("LIBELLE_COM"),
                                     QStringLiteral("DATE_COM"),
                                     QStringLiteral("DATE_EMI_COM"),
                                     QStringLiteral("DATE_ECH_COM"),
                                     QStringLiteral("DATE_REGL_COM"),
                                     QStringLiteral("MODE_REGL_COM"),
                                     QStringLiteral("ID_REGL_COM"),
                                     QStringLiteral("INFO_REGL_COM"),
                                     QStringLiteral("NUM_CONS_COM"),
                                     QStringLiteral("NUM_INDIV_COM"),
                                     QStringLiteral("SEQ_INDIV_COM"),
                                     QStringLiteral("NUM_SUIVI_COM"),
                                     QStringLiteral("NUM_ACTION_TPS_COM"),
                                     QStringLiteral("NUM_ACTION_PRG_COM"),
                                     QStringLiteral("ADRESSE1_COM"),
                                     QStringLiteral("ADRESSE2_COM"),
                                     QStringLiteral("ADRESSE3_COM"),
                                     QStringLiteral("ADRESSE4_COM"),
                                     QStringLiteral("ADRESSE5_COM"),
                                     QStringLiteral("ADRESSE6_COM"),
                                     QStringLiteral("OBS_COM"),
                                     QStringLiteral("TOTAL_HT_BRUT"),
                                     QStringLiteral("TOTAL_HT_NET"),
                                     QStringLiteral("TOTAL_TVA"),
                                     QStringLiteral("TOTAL_TTC"),
                                     QStringLiteral("DATE_EDIT_COM"),
                                     QStringLiteral("DATE_EXPORT_COM"),
                                     QStringLiteral("NUM_PARENT_COM"),
                                     QStringLiteral("VALID_BL_COM"),
                                     QStringLiteral("DATE_CRE_COM"),
                                     QStringLiteral("DATE_MOD_COM"),
                                     QStringLiteral("CONS_MOD_COM")};
    return columns;
}

// Turns a typed or stored value into a number. An empty value counts as 0, and text that is still
// not a number throws, naming the field by its label.
double numberOf(const QVariant& value, const QString& label)
{
    if (value.isNull() || !value.isValid())
        return 0;
    bool ok = false;
    double number = value.toDouble(&ok);
    // Reached only when the plain conversion failed, so "12.5" is already done. "1 234,50" loses
    // its space, its comma becomes a point and it gives 1234.5, while "1.234,50" becomes
    // "1.234.50" and is refused.
    if (!ok && value.typeId() == QMetaType::QString) {
        QString text = value.toString().trimmed();
        text.remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.'));
        number = text.toDouble(&ok);
    }
    if (!ok)
        throw db::DatabaseError(
            QStringLiteral("« %1 » n'est pas un nombre valide pour le champ %2.").arg(value.toString(), label));
    return number;
}

// Fixed notation with exactly the given number of decimals and no grouping: 1234.5 with 2 decimals
// gives "1234.50".
QString amountText(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// Uses the number drawer's own test, so a lock conflict is recognised by the same codes when
// drawing a number, running a statement or saving.
bool isConflict(const db::DatabaseError& error)
{
    return TNumberDrawer::isConflictCode(error.firebirdCode());
}

} // namespace

// Gives exactly six entries whatever the input, so callers can index 0 to 5 for the six address
// columns. Lines beyond the sixth are dropped and missing ones are empty strings.
QStringList PostalAddressLines(const QString& postalText)
{
    // The two-character line end must come first in the alternation. Otherwise "A\r\nB" would
    // split twice and put an empty line between A and B.
    QStringList lines = postalText.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    while (lines.size() > 6)
        lines.removeLast();
    while (lines.size() < 6)
        lines.append(QString());
    return lines;
}

// No transaction exists yet: m_tx stays null until ensureTransaction makes one, which this object
// then owns.
TSalesDocument::TSalesDocument(db::Database& database) : m_database(database) {}

// The transaction and header query are borrowed: m_transaction stays null, so the destructor ends
// nothing. Both must outlive this object. The parameters are set only on a transaction that has
// not started; a running one keeps its own.
TSalesDocument::TSalesDocument(db::Database& database, db::Transaction& transaction, db::Query& header)
    : m_database(database),
      m_tx(&transaction),
      m_windowHeader(&header)
{
    // Never wait for another workstation: a document it holds fails at once.
    if (!transaction.active())
        transaction.setParams({QStringLiteral("write"), QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                               QStringLiteral("nowait")});
}

// Work not committed by now is rolled back when the transaction is the document's own, so a
// document that goes out of scope after an exception leaves its last transaction undone.
TSalesDocument::~TSalesDocument()
{
    // A window's transaction is the window's to end.
    if (m_transaction && m_transaction->active()) {
        // An exception leaving a destructor would end the program, so a failed rollback is
        // swallowed.
        try {
            m_transaction->rollback();
        } catch (...) {}
    }
}

// Only remembers the user. applySaveDefaults and beforeHeaderPost write these into the header
// later, and a consNumber of 0 or less means that no NUM_CONS_COM is filled in.
void TSalesDocument::setUser(int consNumber, const QString& userName)
{
    m_consNumber = consNumber;
    m_userName = userName;
}

// Comes before the database work of the other methods. It creates the document's own transaction
// the first time and starts it again whenever a commit or rollback has ended it, so callers need
// not know which state it is in.
void TSalesDocument::ensureTransaction()
{
    if (!m_tx) {
        m_transaction = std::make_unique<db::Transaction>(&m_database);
        m_tx = m_transaction.get();
        // Never wait for another workstation: a document it holds fails at once.
        m_transaction->setParams({QStringLiteral("write"), QStringLiteral("read_committed"),
                                  QStringLiteral("rec_version"), QStringLiteral("nowait")});
    }
    // The same transaction object is reused after a commit, so statements and datasets holding
    // m_tx stay bound to it.
    if (!m_tx->active())
        m_tx->start();
}

// Runs one statement in the document's transaction and returns the first column of its first row.
// Without a row it returns an invalid QVariant, which isNull() reports just like a database null.
// It also serves the "insert ... returning" statements that hand back a new key. Unlike exec it
// passes conflicts on unchanged.
QVariant TSalesDocument::scalar(const QString& sql, const QVariantList& params)
{
    ensureTransaction();
    db::Statement statement(&m_database, m_tx);
    statement.prepare(sql);
    for (int index = 0; index < params.size(); ++index)
        statement.setParam(index, params.at(index));
    statement.execute();
    // fetch is called only when execute has not already left a row to read.
    if (statement.hasRow() || statement.fetch())
        return statement.value(0);
    return {};
}

// The counterpart of scalar for statements whose result is not needed.
void TSalesDocument::exec(const QString& sql, const QVariantList& params)
{
    ensureTransaction();
    db::Statement statement(&m_database, m_tx);
    statement.prepare(sql);
    for (int index = 0; index < params.size(); ++index)
        statement.setParam(index, params.at(index));
    try {
        statement.execute();
    } catch (const db::DatabaseError& error) {
        // The transaction does not wait: a row another workstation is
        // changing fails at once, in words the user can act on.
        if (isConflict(error))
            throw db::DatabaseError(BusyElsewhereText, error.firebirdCode(), error.sqlCode());
        // Other database errors go on untouched. A conflict was rethrown above with its original
        // codes, so that save can still recognise it and give its own wording.
        throw;
    }
}

// Read from APP_PARAM on each call and not cached, so a changed setting applies at the next use. A
// missing row and a null value both reach WholeNumberParam as empty text.
int TSalesDocument::wholeParam(const QString& name)
{
    const QVariant value = scalar(QStringLiteral("select VALUE_PARAM from APP_PARAM where ID_PARAM = ?"), {name});
    return WholeNumberParam(name, value.toString());
}

// Rebuilds m_header from the stored row. It reads in the document's own transaction and so sees
// writes that are not committed yet, but not a window edit that is still unposted.
void TSalesDocument::reloadHeader()
{
    ensureTransaction();
    db::Statement statement(&m_database, m_tx);
    statement.prepare(QStringLiteral("select %1 from FAC_COMMANDE where NUM_COM = ?")
                          .arg(headerColumns().join(QStringLiteral(", "))));
    statement.setParam(0, m_number);
    statement.execute();
    // Thrown before the cache is cleared, so a row that has disappeared leaves the previous values
    // in place.
    if (!statement.fetch())
        throw db::DatabaseError(MissingSourceText);
    m_header.clear();
    // Values are read by position, which matches because the select was built from the same
    // headerColumns() list. Nulls are stored as invalid values, so that isNull() tests on the
    // cache work.
    for (int index = 0; index < headerColumns().size(); ++index)
        m_header.insert(headerColumns().at(index), statement.isNull(index) ? QVariant() : statement.value(index));
}

// Loads an existing document and remembers its DATE_MOD_COM as the state the user saw. save
// compares the stored value with this one.
void TSalesDocument::open(int numCom)
{
    m_number = numCom;
    reloadHeader();
    m_readModification = m_header.value(QStringLiteral("DATE_MOD_COM"));
}

// Inserts the row at once rather than at save, because lines and discounts need the document's
// key. The row belongs to the open transaction: without a later save or commit it disappears
// again.
void TSalesDocument::startNew(int type, int consNumber, const QString& userName)
{
    setUser(consNumber, userName);
    ensureTransaction();
    const QVariant number = scalar(QStringLiteral("insert into FAC_COMMANDE (TYPE_COM, SEQ_INDIV_COM, NUM_CONS_COM, "
                                                  "CONS_MOD_COM, DATE_CRE_COM, DATE_MOD_COM) values (?, 0, ?, ?, "
                                                  "current_timestamp, current_timestamp) returning NUM_COM"),
                                   {type, consNumber > 0 ? QVariant(consNumber) : QVariant(), userName});
    m_number = number.toInt();
    // The cache must be filled before applySaveDefaults, which decides by the nulls in m_header
    // what to fill in.
    reloadHeader();
    applySaveDefaults();
    // Taken after the defaults are written, so that the first save compares against the row in its
    // final state.
    m_readModification = m_header.value(QStringLiteral("DATE_MOD_COM"));
}

int TSalesDocument::type() const
{
    return m_header.value(QStringLiteral("TYPE_COM")).toInt();
}

// Looks up the nature of the document's type, or -1 when the type is unknown or has none. Natures
// are tested for 0 elsewhere, which is why "not found" must not come back as 0.
int TSalesDocument::nature() const
{
    // The query may have to start the transaction, which scalar cannot do as a const method.
    auto* self = const_cast<TSalesDocument*>(this);
    const QVariant value =
        self->scalar(QStringLiteral("select NATURE_TYP from REF_FAC_TYP where NUM_TYP = ?"), {type()});
    return value.isNull() ? -1 : value.toInt();
}

// Two separate things lock a document: an edition date, or VALID_BL_COM equal to 1. Both are read
// from the cache, so the answer is as fresh as the last reloadHeader or writeHeader. A null flag
// counts as 0 and does not lock.
bool TSalesDocument::locked() const
{
    return !m_header.value(QStringLiteral("DATE_EDIT_COM")).isNull()
        || m_header.value(QStringLiteral("VALID_BL_COM")).toInt() == 1;
}

// Column names are accepted in any case. A name that is not cached gives an invalid QVariant, not
// an error.
QVariant TSalesDocument::headerValue(const QString& column) const
{
    return m_header.value(column.toUpper());
}

// Stamps DATE_MOD_COM after a change to the document or its child rows, so that another
// workstation's save notices the change even when no header column was touched.
void TSalesDocument::touch()
{
    if (openHeader()) {
        // If this leads to a post, the header's afterPost rule renews m_readModification; if the
        // user is still editing, the stamp waits in the pending edit.
        writeHeader(QStringLiteral("DATE_MOD_COM"), QDateTime::currentDateTime());
        return;
    }
    exec(QStringLiteral("update FAC_COMMANDE set DATE_MOD_COM = current_timestamp where NUM_COM = ?"), {m_number});
    // The server set the time, so it is read back and becomes the new reference. Without this,
    // save would take the document's own stamp for someone else's change.
    m_readModification = scalar(QStringLiteral("select DATE_MOD_COM from FAC_COMMANDE where NUM_COM = ?"), {m_number});
    m_header.insert(QStringLiteral("DATE_MOD_COM"), m_readModification);
}

// The one way to change a single header column: it checks the name and length, writes through the
// open dataset or by SQL, and updates m_header. It does not look at the lock; callers that must
// respect it check first.
void TSalesDocument::writeHeader(const QString& column, const QVariant& value)
{
    const QString name = column.toUpper();
    // The column name is put into the SQL text below and cannot be a parameter, so only listed
    // names may pass. NUM_COM is the row's key and is refused.
    if (!headerColumns().contains(name) || name == QLatin1String("NUM_COM"))
        throw db::DatabaseError(QStringLiteral("Colonne inconnue : %1").arg(column));
    const auto length = headerTextLengths().constFind(name);
    if (length != headerTextLengths().constEnd() && value.toString().size() > *length)
        throw db::DatabaseError(QStringLiteral("Le champ %1 ne peut dépasser %2 caractères.").arg(name).arg(*length));
    if (db::Query* header = openHeader()) {
        // The window shows the header: write through it, so that it neither
        // goes stale nor writes an old value back at its next post.
        const bool started = !header->isEditing();
        // If the user is already editing, the value joins that edit and is stored by the user's
        // own post. Otherwise this method opens an edit of its own and posts it below.
        if (started)
            header->edit();
        // While the flag is set, the onChange rules return at once and beforeHeaderPost skips its
        // defaults. Left on after an exception it would silence the rules for the user's typing,
        // so each failure path resets it before rethrowing.
        m_modelWriting = true;
        try {
            header->fieldByName(name)->setValue(value);
        } catch (...) {
            m_modelWriting = false;
            throw;
        }
        m_modelWriting = false;
        if (started) {
            // post raises beforePost and afterPost. The first must see the flag; the second
            // reloads m_header and m_readModification.
            m_modelWriting = true;
            try {
                header->post();
            } catch (...) {
                m_modelWriting = false;
                throw;
            }
            m_modelWriting = false;
        }
        // Needed when the value only joined the user's edit: nothing was posted, so no afterPost
        // has refreshed the cache.
        m_header.insert(name, value);
        return;
    }
    exec(QStringLiteral("update FAC_COMMANDE set %1 = ? where NUM_COM = ?").arg(name), {value, m_number});
    m_header.insert(name, value);
}

void TSalesDocument::refuseWhileLocked() const
{
    if (locked())
        throw db::DatabaseError(LockedText);
}

// The guarded way to change a header column. A locked document accepts only the columns listed
// below, compared in upper case, and throws LockedText for others.
void TSalesDocument::setHeaderValue(const QString& column, const QVariant& value)
{
    // What stays open on a printed document: its payment, observations,
    // dossier and actions.
    static const QStringList openWhileLocked{
        QStringLiteral("DATE_REGL_COM"),      QStringLiteral("MODE_REGL_COM"),     QStringLiteral("ID_REGL_COM"),
        QStringLiteral("INFO_REGL_COM"),      QStringLiteral("OBS_COM"),           QStringLiteral("NUM_SUIVI_COM"),
        QStringLiteral("NUM_ACTION_TPS_COM"), QStringLiteral("NUM_ACTION_PRG_COM")};
    if (!openWhileLocked.contains(column.toUpper()))
        refuseWhileLocked();
    writeHeader(column, value);
}

// An invalid date clears the payment date and leaves the payment mode alone. A valid date on a
// document of nature 0 also fills in a default mode, but only if none is chosen yet.
void TSalesDocument::setPaymentDate(const QDate& date)
{
    setHeaderValue(QStringLiteral("DATE_REGL_COM"), date.isValid() ? QVariant(date) : QVariant());
    if (!date.isValid() || nature() != 0 || !m_header.value(QStringLiteral("MODE_REGL_COM")).isNull())
        return;
    const QVariant first = scalar(QStringLiteral("select first 1 NUM_REF_SP from REF_SP where NUM_CAT_REF_SP = 231 "
                                                 "and VUE_REF_SP = 1 order by ORDER_REF_SP, LIBELLE_REF_SP"),
                                  {});
    // With no visible entry in the list the query returns nothing, and the mode simply stays
    // empty.
    if (!first.isNull())
        writeHeader(QStringLiteral("MODE_REGL_COM"), first);
}

// Sets or clears the issue date. For nature 0 a valid date also moves the due date: with
// FAC_DELAIS_REGL at 30, an issue on 10 March falls due on 9 April. Clearing the issue date leaves
// the due date as it is.
void TSalesDocument::setIssueDate(const QDate& date)
{
    refuseWhileLocked();
    writeHeader(QStringLiteral("DATE_EMI_COM"), date.isValid() ? QVariant(date) : QVariant());
    // The due date has to be written here even with a window open, because the onChange rule that
    // would compute it is silent during writeHeader.
    if (date.isValid() && nature() == 0)
        writeHeader(QStringLiteral("DATE_ECH_COM"), date.addDays(wholeParam(QStringLiteral("FAC_DELAIS_REGL"))));
}

// Sets the customer, copies the postal address into the header and, for an issued document of
// nature 0, replaces the reminders. The header's NUM_INDIV_COM rules do the same for a customer
// picked in the window, so a change here usually belongs there too.
void TSalesDocument::setCustomer(int numIndiv, int seqIndiv)
{
    refuseWhileLocked();
    const QVariant kind =
        scalar(QStringLiteral("select EST_SOC_INDIV from GEN_INDIV where NUM_INDIV = ? and SEQ_INDIV = ?"),
               {numIndiv, seqIndiv});
    // Tested before the first write, so a refused group leaves customer and address untouched. A
    // customer who is not found converts to 0 and is not refused here.
    if (kind.toInt() == 2)
        throw db::DatabaseError(GroupCustomerText);
    writeHeader(QStringLiteral("NUM_INDIV_COM"), numIndiv);
    writeHeader(QStringLiteral("SEQ_INDIV_COM"), seqIndiv);
    const QString postal =
        scalar(QStringLiteral("select PADRESSE from P_ADRESSE_POSTAL(?, ?, 108001)"), {numIndiv, seqIndiv}).toString();
    const QStringList lines = PostalAddressLines(postal);
    // All six columns are written each time, with null for a blank line, so nothing of the
    // previous customer's address survives.
    for (int index = 0; index < 6; ++index) {
        const QString column = QStringLiteral("ADRESSE%1_COM").arg(index + 1);
        const int length = headerTextLengths().value(column);
        // Cut to the column's length, so the length check in writeHeader cannot refuse it: a third
        // line of 60 characters keeps its first 50, as ADRESSE3_COM holds 50.
        const QString line = lines.at(index).left(length);
        writeHeader(column, line.isEmpty() ? QVariant() : QVariant(line));
    }
    const QVariant issue = m_header.value(QStringLiteral("DATE_EMI_COM"));
    if (issue.isNull() || nature() != 0 || m_number == 0)
        return;
    const int delay = wholeParam(QStringLiteral("FAC_DELAIS_RELANCE"));
    // A delay of 0 turns automatic reminders off, and the ones already there are kept.
    if (delay == 0)
        return;
    replaceReminders(issue.toDate().addDays(delay));
}

// Leaves exactly one reminder: every existing one of this document goes, those entered by hand
// included. The stamp and the refresh of the grid come from addReminder.
void TSalesDocument::replaceReminders(const QDate& date)
{
    exec(QStringLiteral("delete from FAC_COM_RELANC where NUM_COM_REL = ?"), {m_number});
    addReminder(date);
}

// Adds a line at the end and returns its key, or 0 without an error when the document is locked. A
// label, price or VAT rate passed in wins over the catalogue, which only fills the gaps. The
// document's totals are not recomputed here; that takes CalculTOTAL or save.
int TSalesDocument::addLine(const QString& reference, const QVariant& quantity, const QVariant& unitPrice,
                            const QString& designation, const QVariant& vatRate)
{
    if (locked())
        return 0;
    const double count = numberOf(quantity, QStringLiteral("Quantité"));
    QVariant price = unitPrice;
    QString label = designation;
    QVariant unit;
    QVariant vat = vatRate;
    QVariant accountManagement;
    QVariant accountVat;
    if (!reference.isEmpty()) {
        db::Statement article(&m_database, m_tx);
        ensureTransaction();
        // The statement was built with the m_tx of that moment, which is null in a new stand-alone
        // document. ensureTransaction may have created it since, so it has to be assigned again
        // before prepare.
        article.setTransaction(m_tx);
        article.prepare(QStringLiteral("select A.LIBELLE_ART, A.UNITE_ART, A.MONTANT_UNIT_HT_ART, T.VAL_TVA, "
                                       "A.CODE_CPT_GEST_ART, A.CODE_CPT_TVA_ART from REF_FAC_ARTICLE A "
                                       "left join REF_FAC_TVA T on T.CODE_TVA = A.CODE_TVA_ART where A.REF_ART = ?"));
        article.setParam(0, reference);
        article.execute();
        // A reference missing from the catalogue is no error: the line keeps it as free text, with
        // the values the caller gave.
        if (article.fetch()) {
            if (label.isEmpty())
                label = article.value(0).toString();
            unit = article.value(1);
            // Only a missing price is replaced. A price of 0 is a value and stays 0.
            if (!price.isValid() || price.isNull())
                price = article.value(2);
            if (!vat.isValid() || vat.isNull())
                vat = article.isNull(3) ? QVariant() : article.value(3);
            accountManagement = article.value(4);
            accountVat = article.value(5);
        }
    }
    if (reference.size() > 50)
        throw db::DatabaseError(QStringLiteral("Le champ Réf article ne peut dépasser 50 caractères."));
    // Checked after the lookup, because the label may have come from the catalogue.
    if (label.size() > 50)
        throw db::DatabaseError(QStringLiteral("Le champ Désignation ne peut dépasser 50 caractères."));
    const double unitValue = numberOf(price, QStringLiteral("Montant unit. HT"));
    // A missing rate must stay null: the VAT query in CalculTOTAL leaves out lines without a rate,
    // whereas 0 would form a rate group of its own.
    const QVariant vatValue =
        vat.isNull() || !vat.isValid() ? QVariant() : QVariant(numberOf(vat, QStringLiteral("TVA")));
    // Each line is rounded by itself, and the document's gross is the sum of these stored amounts.
    // With 2 decimals, 3 at 1.111 gives 3.333, stored as 3.33.
    const double amount = SalesRound(count * unitValue, wholeParam(QStringLiteral("FAC_DECIM_LIGNE")));
    // On a document without lines max() is null, which converts to 0, so the first line gets 1.
    // Gaps are not reused: after 1, 2 and 5 comes 6.
    const int order =
        scalar(QStringLiteral("select max(ORDER_ART) from FAC_COM_DETAIL where NUM_COM_ART = ?"), {m_number}).toInt()
        + 1;
    const QVariant key = scalar(
        QStringLiteral("insert into FAC_COM_DETAIL (NUM_COM_ART, ORDER_ART, NUM_ART, LIBELLE_ART, NB_ART, UNITE_ART, "
                       "M_UNIT_HT_ART, M_TOTAL_HT_ART, TVA_ART, CODE_CPT_GEST_ART, CODE_CPT_TVA_ART) values "
                       "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) returning NUM_LINE_ART"),
        {m_number, order, reference.isEmpty() ? QVariant() : QVariant(reference), label, count, unit, unitValue, amount,
         vatValue, accountManagement, accountVat});
    touch();
    refreshOpen(1);
    return key.toInt();
}

// Adds a discount after the existing ones and returns its key, or 0 without an error when the
// document is locked. With a percentage the amount is provisional and CalculTOTAL replaces it;
// without one the amount is fixed.
int TSalesDocument::addDiscount(const QString& label, const QVariant& percent, const QVariant& amount)
{
    if (locked())
        return 0;
    if (label.size() > 50)
        throw db::DatabaseError(QStringLiteral("Le champ Libellé remise globale ne peut dépasser 50 caractères."));
    // Null must not become 0 here, as numberOf alone would make it. CalculTOTAL would take 0 for a
    // percentage and overwrite a fixed amount of 50 with 0.
    const QVariant percentValue =
        percent.isNull() || !percent.isValid() ? QVariant() : QVariant(numberOf(percent, QStringLiteral("%")));
    const QVariant amountValue =
        amount.isNull() || !amount.isValid() ? QVariant() : QVariant(numberOf(amount, QStringLiteral("Montant")));
    const int order =
        scalar(QStringLiteral("select max(ORDER_REM) from FAC_COM_REMISE where NUM_COM_REM = ?"), {m_number}).toInt()
        + 1;
    const QVariant key =
        scalar(QStringLiteral("insert into FAC_COM_REMISE (NUM_COM_REM, ORDER_REM, LIB_REM, "
                              "POURCENT_REM, MONTANT_HT_REM) values (?, ?, ?, ?, ?) returning NUM_REM"),
               {m_number, order, label, percentValue, amountValue});
    touch();
    refreshOpen(2);
    return key.toInt();
}

// There is no lock test, so reminders can be added to a printed document as well. A long
// observation is cut to 255 characters rather than refused.
void TSalesDocument::addReminder(const QDate& date, const QString& observation)
{
    exec(QStringLiteral("insert into FAC_COM_RELANC (NUM_COM_REL, DATE_REL, OBS_REL) values (?, ?, ?)"),
         {m_number, date, observation.isEmpty() ? QVariant() : QVariant(observation.left(255))});
    touch();
    refreshOpen(3);
}

// Works on a locked document too, which GenerateFromQuote needs in order to mark a quote that is
// already printed. The observation is cut to 500 characters.
void TSalesDocument::addProgressStep(int state, const QDate& date, const QString& observation)
{
    exec(QStringLiteral("insert into FAC_COM_AVANCE (NUM_COM_AVC, DATE_AVC, NUM_STATE_AVC, OBS_AVC) "
                        "values (?, ?, ?, ?)"),
         {m_number, date, state, observation.isEmpty() ? QVariant() : QVariant(observation.left(500))});
    touch();
    refreshOpen(4);
}

// Fills in what a document must have before it is stored. Apart from the user name and the type 4
// case it touches only empty columns, so running it at creation and again at each save changes
// nothing already set. beforeHeaderPost applies the matching defaults to the user's own posts.
void TSalesDocument::applySaveDefaults()
{
    const QDate today = QDate::currentDate();
    if (!m_userName.isEmpty())
        writeHeader(QStringLiteral("CONS_MOD_COM"), m_userName.left(80));
    if (m_header.value(QStringLiteral("SEQ_INDIV_COM")).isNull())
        writeHeader(QStringLiteral("SEQ_INDIV_COM"), 0);
    if (m_header.value(QStringLiteral("NUM_CONS_COM")).isNull() && m_consNumber > 0)
        writeHeader(QStringLiteral("NUM_CONS_COM"), m_consNumber);
    // Goes through setIssueDate rather than writeHeader so that a document of nature 0 gets its
    // due date at the same time.
    if (m_header.value(QStringLiteral("DATE_EMI_COM")).isNull() && type() != 4)
        setIssueDate(today);
    if (m_header.value(QStringLiteral("DATE_COM")).isNull())
        writeHeader(QStringLiteral("DATE_COM"), today);
    // The models are copied from, never issued.
    if (type() == 4)
        writeHeader(QStringLiteral("DATE_EMI_COM"), QVariant());
}

// Computes gross, discounts, net, VAT and total from the stored rows, so edits still unposted in a
// grid do not count. An unlocked document has its discount amounts and header totals rewritten. A
// locked one is only read, so a printed document keeps the figures it was printed with.
TSalesTotals TSalesDocument::CalculTOTAL()
{
    const int decimals = wholeParam(QStringLiteral("FAC_DECIM_TOTAL"));
    const bool isLocked = locked();
    TSalesTotals totals;

    const double summed =
        scalar(QStringLiteral("select coalesce(sum(M_TOTAL_HT_ART), 0) from FAC_COM_DETAIL where NUM_COM_ART = ?"),
               {m_number})
            .toDouble();
    double gross = summed;
    if (!isLocked)
        gross = SalesRound(summed, decimals);
    totals.gross = gross;

    // The cascade: each percentage applies to what the earlier discounts left.
    struct Discount {
        int key;
        QVariant percent;
        double amount;
    };
    std::vector<Discount> discounts;
    {
        // The rows are read completely and the statement is closed before the loop below updates
        // the same table. NUM_REM settles the order of rows with equal ORDER_REM, since the order
        // decides the amounts.
        ensureTransaction();
        db::Statement read(&m_database, m_tx);
        read.prepare(QStringLiteral("select NUM_REM, POURCENT_REM, MONTANT_HT_REM from FAC_COM_REMISE "
                                    "where NUM_COM_REM = ? order by ORDER_REM, NUM_REM"));
        read.setParam(0, m_number);
        read.execute();
        while (read.fetch())
            discounts.push_back({read.value(0).toInt(), read.isNull(1) ? QVariant() : read.value(1),
                                 read.isNull(2) ? 0.0 : read.value(2).toDouble()});
    }
    if (!isLocked) {
        // With a gross of 1000, a first discount of 10 % gives 100 and leaves 900, and a second of
        // 5 % gives 45 and leaves 855. A fixed amount is taken off as it stands, and the next
        // percentage applies to the rest.
        double running = gross;
        for (auto& discount : discounts) {
            if (!discount.percent.isNull()) {
                discount.amount = SalesRound(discount.percent.toDouble() * running / 100.0, decimals);
                exec(QStringLiteral(
                         "update FAC_COM_REMISE set MONTANT_HT_REM = ? where NUM_COM_REM = ? and NUM_REM = ?"),
                     {discount.amount, m_number, discount.key});
            }
            // Rounded at each step, so the next percentage starts from an amount that could itself
            // be printed.
            running = SalesRound(running - discount.amount, decimals);
        }
    }
    double discountSum = 0;
    for (const auto& discount : discounts)
        discountSum += discount.amount;
    totals.totalDiscount = SalesRound(discountSum, decimals);
    // A locked document's net starts from the gross stored in its header, not from today's sum of
    // the lines.
    const double storedGross = isLocked ? m_header.value(QStringLiteral("TOTAL_HT_BRUT")).toDouble() : gross;
    totals.net = SalesRound(storedGross - totals.totalDiscount, decimals);
    // The gross reported for a locked document is the plain sum of its lines, while its net was
    // taken from the stored gross above.
    if (isLocked)
        totals.gross = summed;

    double vatSum = 0;
    {
        // P_FAC_CALC_REMISE receives only the line amount and the document number, so this query
        // has to run after the discount amounts above are stored in the same transaction.
        db::Statement vat(&m_database, m_tx);
        vat.prepare(QStringLiteral(
            "select sum((select M_REMISE from P_FAC_CALC_REMISE(M_TOTAL_HT_ART, :NUM_COM))) BASE_HT, TVA_ART, "
            "sum((select M_REMISE from P_FAC_CALC_REMISE(M_TOTAL_HT_ART, :NUM_COM)) * TVA_ART / 100) M_TOTAL_TVA_ART "
            "from FAC_COM_DETAIL where NUM_COM_ART = :NUM_COM and TVA_ART is not null group by TVA_ART order by "
            "TVA_ART"));
        vat.setParam(QStringLiteral("NUM_COM"), m_number);
        vat.execute();
        while (vat.fetch())
            vatSum += vat.isNull(2) ? 0.0 : vat.value(2).toDouble();
    }
    // Rounded once, after all rates are added: 10.004 and 5.004 make 15.008 and give 15.01, where
    // rounding each first would give 15.00.
    totals.vat = isLocked ? vatSum : SalesRound(vatSum, decimals);
    totals.netToPay = totals.net + totals.vat;
    totals.ttc = isLocked ? totals.netToPay : SalesRound(totals.netToPay, decimals);
    // The text always shows the configured number of decimals, even when the sum for a locked
    // document was left unrounded.
    totals.netToPayText = amountText(totals.netToPay, decimals);

    if (!isLocked) {
        // An open header must receive the totals through its dataset, otherwise the window would
        // keep showing the old ones. Without it, one update stores all four.
        if (openHeader()) {
            writeHeader(QStringLiteral("TOTAL_HT_BRUT"), gross);
            writeHeader(QStringLiteral("TOTAL_HT_NET"), totals.net);
            writeHeader(QStringLiteral("TOTAL_TVA"), totals.vat);
            writeHeader(QStringLiteral("TOTAL_TTC"), totals.ttc);
        } else {
            exec(QStringLiteral("update FAC_COMMANDE set TOTAL_HT_BRUT = ?, TOTAL_HT_NET = ?, TOTAL_TVA = ?, "
                                "TOTAL_TTC = ? where NUM_COM = ?"),
                 {gross, totals.net, totals.vat, totals.ttc, m_number});
        }
        // Keeps the cache in step after the direct update, which does not touch m_header. The
        // discount rules read TOTAL_HT_NET from there for their provisional values.
        m_header.insert(QStringLiteral("TOTAL_HT_BRUT"), gross);
        m_header.insert(QStringLiteral("TOTAL_HT_NET"), totals.net);
        m_header.insert(QStringLiteral("TOTAL_TVA"), totals.vat);
        m_header.insert(QStringLiteral("TOTAL_TTC"), totals.ttc);
    }
    return totals;
}

// Returns the number the document has afterwards, or MaskErrorText for the caller to show. The
// existing number comes back unchanged when DocumentMayDrawNumber refuses. The new number is
// written in the open transaction, and committing it is left to the caller.
QString TSalesDocument::drawNumber(TNumberDrawer& drawer, bool canModify)
{
    const QString current = m_header.value(QStringLiteral("NUM_ADM_COM")).toString();
    if (!DocumentMayDrawNumber(current, locked(), canModify))
        return current;
    const QString drawn = drawer.draw(type());
    // The error text and an empty result are handed back but kept out of the header.
    if (!drawn.isEmpty() && drawn != MaskErrorText)
        writeHeader(QStringLiteral("NUM_ADM_COM"), drawn);
    return drawn;
}

// Replaces the content of this document with that of another: the listed header columns, lines and
// discounts. The target's own lines and discounts are deleted, while its reminders and progress
// steps are neither removed nor supplemented. silent copies the actions without asking; without
// silent and without a callback they are left out.
void TSalesDocument::DupliqueFact(int sourceNumber, bool silent,
                                  const std::function<bool(const QString&)>& askCopyActions)
{
    if (locked())
        throw db::DatabaseError(EditedTargetText);
    // Must come before the first write: with no source row the subselects below would return null
    // and empty the target's columns.
    if (scalar(QStringLiteral("select NUM_COM from FAC_COMMANDE where NUM_COM = ?"), {sourceNumber}).isNull())
        throw db::DatabaseError(MissingSourceText);
    // coalesce is non-null if either action is set, so the question comes up only when there is
    // something to copy.
    const QVariant sourceActions =
        scalar(QStringLiteral("select coalesce(NUM_ACTION_TPS_COM, NUM_ACTION_PRG_COM) from FAC_COMMANDE "
                              "where NUM_COM = ?"),
               {sourceNumber});
    bool copyActions = false;
    if (!sourceActions.isNull())
        copyActions = silent || (askCopyActions && askCopyActions(CopyActionsQuestion));
    QStringList columns = CopiedHeaderColumns;
    if (copyActions)
        columns += ActionColumns;
    QStringList assignments;
    // Each assignment carries one placeholder of its own for the source number, so the parameter
    // list must repeat that number once per column.
    for (const QString& column : columns)
        assignments << QStringLiteral("%1 = (select S.%1 from FAC_COMMANDE S where S.NUM_COM = ?)").arg(column);
    QVariantList params;
    for (int index = 0; index < columns.size(); ++index)
        params << sourceNumber;
    // The last placeholder is the where clause, so the target's number has to come after all the
    // source numbers.
    params << m_number;
    // A copy is never a validated delivery note: its articles have not left
    // the stock, and the flag would lock it at once.
    exec(QStringLiteral("update FAC_COMMANDE set %1, SEQ_INDIV_COM = 0, VALID_BL_COM = 0 where NUM_COM = ?")
             .arg(assignments.join(QStringLiteral(", "))),
         params);

    // The old lines go first, or the copies would be added to them. NUM_LINE_ART is absent from
    // the insert, as NUM_REM is for the discounts, so the copies do not take over the source's
    // keys.
    exec(QStringLiteral("delete from FAC_COM_DETAIL where NUM_COM_ART = ?"), {m_number});
    exec(QStringLiteral("insert into FAC_COM_DETAIL (NUM_COM_ART, ORDER_ART, NUM_ART, LIBELLE_ART, NB_ART, UNITE_ART, "
                        "M_UNIT_HT_ART, M_TOTAL_HT_ART, TVA_ART, OBS_ART, CODE_CPT_GEST_ART, CODE_CPT_TVA_ART) "
                        "select ?, ORDER_ART, NUM_ART, LIBELLE_ART, NB_ART, UNITE_ART, M_UNIT_HT_ART, M_TOTAL_HT_ART, "
                        "TVA_ART, OBS_ART, CODE_CPT_GEST_ART, CODE_CPT_TVA_ART from FAC_COM_DETAIL "
                        "where NUM_COM_ART = ? order by ORDER_ART, NUM_LINE_ART"),
         {m_number, sourceNumber});
    exec(QStringLiteral("delete from FAC_COM_REMISE where NUM_COM_REM = ?"), {m_number});
    exec(QStringLiteral("insert into FAC_COM_REMISE (NUM_COM_REM, ORDER_REM, LIB_REM, POURCENT_REM, MONTANT_HT_REM) "
                        "select ?, ORDER_REM, LIB_REM, POURCENT_REM, MONTANT_HT_REM from FAC_COM_REMISE "
                        "where NUM_COM_REM = ? order by ORDER_REM, NUM_REM"),
         {m_number, sourceNumber});
    // The statements above bypassed the cache and the open datasets. Both are refreshed before
    // touch and CalculTOTAL, which read m_header and may write through the header dataset.
    reloadHeader();
    refreshDatasets();
    touch();
    CalculTOTAL();
    // A second refresh, because CalculTOTAL has changed discount amounts by direct SQL that an
    // open grid does not see.
    refreshDatasets();
}

// Stores everything and commits. On failure the exception goes to the caller with the transaction
// still open, so the caller decides whether to roll back. After success a new transaction is
// already running, because the reload starts one.
void TSalesDocument::save()
{
    ensureTransaction();
    try {
        const QVariant stored =
            scalar(QStringLiteral("select DATE_MOD_COM from FAC_COMMANDE where NUM_COM = ?"), {m_number});
        // The transaction is read committed, so this sees a stamp another workstation has
        // committed since the document was read. The test comes before any write, so the other
        // user's work is not overwritten.
        if (stored != m_readModification)
            throw db::DatabaseError(ChangedElsewhereText);
        // Pending edits must be in the tables before the totals are computed from them. The stamp
        // and the totals then go into the same commit.
        postDatasets();
        applySaveDefaults();
        touch();
        CalculTOTAL();
        m_tx->commit();
    } catch (const db::DatabaseError& error) {
        // A row held or changed by another workstation means the same to the user as a changed
        // stamp, so both get the same message.
        if (isConflict(error))
            throw db::DatabaseError(ChangedElsewhereText, error.firebirdCode(), error.sqlCode());
        throw;
    }
    // The committed row becomes the new reference, so a second save of the same document does not
    // mistake the first for a foreign change.
    reloadHeader();
    m_readModification = m_header.value(QStringLiteral("DATE_MOD_COM"));
    refreshDatasets();
}

// Ends the transaction without the checks, defaults and totals of save. It does nothing when no
// transaction is active.
void TSalesDocument::commit()
{
    if (m_tx && m_tx->active())
        m_tx->commit();
}

// Undoes the database work only. m_number, m_header and the datasets are not reset here, so reload
// the document before working on with it.
void TSalesDocument::rollback()
{
    if (m_tx && m_tx->active())
        m_tx->rollback();
}

namespace {

// Runs one statement in a transaction of its own and commits at once, independently of any
// document's open transaction. If the statement throws, the commit is not reached.
void runShort(db::Database& database, const QString& sql, const QVariantList& params)
{
    db::Transaction transaction(&database);
    transaction.start();
    {
        // The inner block destroys the statement before its transaction is committed.
        db::Statement statement(&database, &transaction);
        statement.prepare(sql);
        for (int index = 0; index < params.size(); ++index)
            statement.setParam(index, params.at(index));
        statement.execute();
    }
    transaction.commit();
}

} // namespace

// Setting the edition date is what makes locked() true. A document already loaded notices it only
// once its header is read again.
void TSalesDocument::stampEdition(db::Database& database, int numCom)
{
    runShort(database, QStringLiteral("update fac_commande set date_edit_com = current_date where num_com = ?"),
             {numCom});
}

// Removes the edition lock. A document with VALID_BL_COM at 1 remains locked all the same.
void TSalesDocument::cancelEdition(db::Database& database, int numCom)
{
    runShort(database, QStringLiteral("update fac_commande set date_edit_com = null where num_com = ?"), {numCom});
}

// Makes a new document of the given type out of a quote, numbers it, and records a progress step
// on the quote. Returns the new document's key. The two documents use separate transactions, so an
// error on the quote's side does not undo the new document, which is committed by then.
int TSalesDocument::GenerateFromQuote(db::Database& database, int quoteNumber, int type, TNumberDrawer& drawer,
                                      int consNumber, const QString& userName)
{
    TSalesDocument created(database);
    created.startNew(type, consNumber, userName);
    created.DupliqueFact(quoteNumber, true);
    created.setHeaderValue(QStringLiteral("TYPE_COM"), type);
    // Must follow DupliqueFact, which copies NUM_PARENT_COM from the quote and would overwrite
    // this link.
    created.setHeaderValue(QStringLiteral("NUM_PARENT_COM"), quoteNumber);
    created.setHeaderValue(QStringLiteral("NUM_ADM_COM"), QVariant());
    const int nature = created.nature();
    // save commits, and its reload starts the transaction in which drawNumber then writes; the
    // commit after that keeps the number.
    created.save();
    // The number is drawn once the document stands, so a failed save leaves
    // a gap rather than a number given twice.
    created.drawNumber(drawer);
    created.commit();

    TSalesDocument quote(database);
    quote.setUser(consNumber, userName);
    quote.open(quoteNumber);
    // Only natures 0 and 3 leave a step on the quote, each with its own state. For another nature
    // the quote is opened but not changed.
    if (nature == 0 || nature == 3)
        quote.addProgressStep(nature == 0 ? 232006 : 232007, QDate::currentDate());
    quote.commit();
    return created.number();
}

namespace {

// Describes one dataset of the document. A null table means the dataset is read-only, and the key,
// generator and columns then stay unused.
struct DatasetSpec {
    const char* select;
    const char* table;
    const char* keyColumn; // the row's own key, drawn on post
    const char* documentColumn; // the column naming the document
    const char* generator;
    QStringList columns; // every column the row writes back
};

// The positions are fixed and used as numbers elsewhere: 0 header, 1 lines, 2 discounts, 3
// reminders, 4 progress steps, 5 document types, 6 VAT per rate. Inserting an entry in the middle
// would break refreshOpen, openHeader and createDatasets. In the discounts query the grouping
// includes NUM_REM, so TOTAL_REM is each row's own stored amount.
const std::vector<DatasetSpec>& datasetSpecs()
{
    static const std::vector<DatasetSpec> specs{
        {"select * from FAC_COMMANDE where NUM_COM=:pNUM_COM", "FAC_COMMANDE", "NUM_COM", nullptr,
         "INC_NUM_COM_FAC_COMMANDE", headerColumns()},
        {"select * from FAC_COM_DETAIL where NUM_COM_ART=:NUM_COM order by ORDER_ART",
         "FAC_COM_DETAIL",
         "NUM_LINE_ART",
         "NUM_COM_ART",
         "INC_NUM_LINE_FAC",
         {QStringLiteral("NUM_COM_ART"), QStringLiteral("NUM_LINE_ART"), QStringLiteral("ORDER_ART"),
          QStringLiteral("NUM_ART"), QStringLiteral("LIBELLE_ART"), QStringLiteral("NB_ART"),
          QStringLiteral("UNITE_ART"), QStringLiteral("M_UNIT_HT_ART"), QStringLiteral("M_TOTAL_HT_ART"),
          QStringLiteral("TVA_ART"), QStringLiteral("OBS_ART"), QStringLiteral("CODE_CPT_GEST_ART"),
          QStringLiteral("CODE_CPT_TVA_ART")}},
        {"select NUM_COM_REM, NUM_REM, LIB_REM, POURCENT_REM, MONTANT_HT_REM, ORDER_REM, sum(MONTANT_HT_REM) "
         "TOTAL_REM from FAC_COM_REMISE where NUM_COM_REM=:NUM_COM group by NUM_COM_REM, NUM_REM, LIB_REM, "
         "POURCENT_REM, MONTANT_HT_REM, ORDER_REM order by ORDER_REM",
         "FAC_COM_REMISE",
         "NUM_REM",
         "NUM_COM_REM",
         "INC_NUM_FAC_COM_REMISE",
         {QStringLiteral("NUM_COM_REM"), QStringLiteral("NUM_REM"), QStringLiteral("LIB_REM"),
          QStringLiteral("POURCENT_REM"), QStringLiteral("MONTANT_HT_REM"), QStringLiteral("ORDER_REM")}},
        {"select * from FAC_COM_RELANC where NUM_COM_REL=:NUM_COM order by DATE_REL DESC",
         "FAC_COM_RELANC",
         "NUM_REL",
         "NUM_COM_REL",
         "INC_NUM_FAC_COM_RELANC",
         {QStringLiteral("NUM_COM_REL"), QStringLiteral("NUM_REL"), QStringLiteral("DATE_REL"),
          QStringLiteral("OBS_REL")}},
        {"select * from FAC_COM_AVANCE where NUM_COM_AVC=:NUM_COM order by DATE_AVC",
         "FAC_COM_AVANCE",
         "NUM_AVC",
         "NUM_COM_AVC",
         "INC_NUM_FAC_COM_AVC",
         {QStringLiteral("NUM_AVC"), QStringLiteral("NUM_COM_AVC"), QStringLiteral("DATE_AVC"),
          QStringLiteral("NUM_STATE_AVC"), QStringLiteral("OBS_AVC")}},
        {"select * from REF_FAC_TYP order by LOCK_TYP desc, ORDER_TYP", nullptr, nullptr, nullptr, nullptr, {}},
        {"select sum((select M_REMISE from P_FAC_CALC_REMISE(M_TOTAL_HT_ART,:NUM_COM))) BASE_HT,TVA_ART,"
         "sum((select M_REMISE from P_FAC_CALC_REMISE(M_TOTAL_HT_ART,:NUM_COM)) * TVA_ART /100) M_TOTAL_TVA_ART "
         "from FAC_COM_DETAIL where NUM_COM_ART=:NUM_COM and TVA_ART is not null group by TVA_ART order by TVA_ART",
         nullptr,
         nullptr,
         nullptr,
         nullptr,
         {}},
    };
    return specs;
}

// The statements a dataset writes its rows with: every column by the row's key.
void setUpdateStatements(db::Query& query, db::UpdateSQL& update, const DatasetSpec& spec)
{
    const QString table = QString::fromLatin1(spec.table);
    QStringList keys{QString::fromLatin1(spec.keyColumn)};
    // Rows are found by document and own key together, for example NUM_COM_ART and NUM_LINE_ART.
    // FAC_COM_AVANCE is found by NUM_AVC alone, and the header has no document column.
    if (spec.documentColumn && QString::fromLatin1(spec.table) != QLatin1String("FAC_COM_AVANCE"))
        keys.prepend(QString::fromLatin1(spec.documentColumn));
    QStringList assignments;
    QStringList names;
    QStringList values;
    for (const QString& column : spec.columns) {
        names << column;
        values << QLatin1Char(':') + column;
        // Key columns go into the insert but not into the set list of the update. They appear in
        // the where clause with their OLD_ values.
        if (!keys.contains(column))
            assignments << QStringLiteral("%1 = :%1").arg(column);
    }
    QStringList where;
    for (const QString& key : keys)
        where << QStringLiteral("%1 = :OLD_%1").arg(key);
    update.setModifySQL(QStringLiteral("update %1 set %2 where %3")
                            .arg(table, assignments.join(QStringLiteral(", ")), where.join(QStringLiteral(" and "))));
    update.setInsertSQL(QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(table, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    update.setDeleteSQL(QStringLiteral("delete from %1 where %2").arg(table, where.join(QStringLiteral(" and "))));
    query.setUpdateObject(&update);
    query.setKeyFields(QString::fromLatin1(spec.keyColumn));
    query.setGenerator(QString::fromLatin1(spec.keyColumn), QString::fromLatin1(spec.generator));
}

// The text columns of the child rows and their lengths, refused in French.
const QMap<QString, QPair<int, QString>>& childTextLengths()
{
    // Each entry holds the length and the label for the message, so the user reads the name shown
    // on screen rather than the column's.
    static const QMap<QString, QPair<int, QString>> lengths{
        {QStringLiteral("NUM_ART"), {50, QStringLiteral("Réf article")}},
        {QStringLiteral("LIBELLE_ART"), {50, QStringLiteral("Désignation")}},
        {QStringLiteral("UNITE_ART"), {50, QStringLiteral("Unité")}},
        {QStringLiteral("OBS_ART"), {500, QStringLiteral("Observation")}},
        {QStringLiteral("CODE_CPT_GEST_ART"), {50, QStringLiteral("Code compta gestion")}},
        {QStringLiteral("CODE_CPT_TVA_ART"), {50, QStringLiteral("Code compta TVA")}},
        {QStringLiteral("LIB_REM"), {50, QStringLiteral("Libellé remise globale")}},
        {QStringLiteral("OBS_REL"), {255, QStringLiteral("Observation")}},
        {QStringLiteral("OBS_AVC"), {500, QStringLiteral("Observation")}}};
    return lengths;
}

// Called before each post of a writable dataset, so an over-long text stops the post before
// anything is sent. Fields found in neither map pass unchecked.
void checkLengths(db::DataSet& data)
{
    for (db::Field* field : data.fields()) {
        const QString name = field->fieldName().toUpper();
        if (const auto header = headerTextLengths().constFind(name); header != headerTextLengths().constEnd()) {
            if (field->asString().size() > *header)
                throw db::DatabaseError(
                    QStringLiteral("Le champ %1 ne peut dépasser %2 caractères.").arg(name).arg(*header));
        } else if (const auto child = childTextLengths().constFind(name); child != childTextLengths().constEnd()) {
            if (field->asString().size() > child->first)
                throw db::DatabaseError(
                    QStringLiteral("Le champ %1 ne peut dépasser %2 caractères.").arg(child->second).arg(child->first));
        }
    }
}

} // namespace

// Builds the datasets in the order of datasetSpecs() and attaches their rules, without opening
// them. Callers run it only while m_datasets is empty. m_datasets holds plain pointers: the
// document owns its queries through m_ownedDatasets, but not a header lent by the window.
void TSalesDocument::createDatasets()
{
    ensureTransaction();
    const auto& specs = datasetSpecs();
    for (size_t index = 0; index < specs.size(); ++index) {
        db::Query* query = nullptr;
        if (index == 0 && m_windowHeader) {
            query = m_windowHeader;
        } else {
            m_ownedDatasets.push_back(std::make_unique<db::Query>(&m_database, m_tx));
            query = m_ownedDatasets.back().get();
        }
        query->setSql(QString::fromUtf8(specs[index].select));
        if (specs[index].table) {
            auto* update = new db::UpdateSQL(query);
            setUpdateStatements(*query, *update, specs[index]);
            // The child rows go to the database as soon as they are posted,
            // within the document's transaction, so that the totals read them.
            if (index > 0) {
                query->setCachedUpdates(true);
                query->setApplyEachChange(true);
            } else {
                // Only the columns changed are written, each required to
                // still hold what was read: a header another workstation
                // changed meanwhile is refused rather than overwritten.
                update->setCheckOldValues(true);
            }
        } else {
            query->setReadOnly(true);
        }
        m_datasets.push_back(query);
    }
    // The rules have to be in place before the first opening, because the field rules are attached
    // in afterOpen.
    installHeaderRules(*m_datasets[0]);
    installLineRules(*m_datasets[1]);
    installDiscountRules(*m_datasets[2]);
    // Reminders and progress steps need no field rules and have no lock test, so they stay
    // editable on a printed document.
    for (int index : {3, 4}) {
        db::Query& child = *m_datasets[size_t(index)];
        const QString documentColumn = QString::fromLatin1(specs[size_t(index)].documentColumn);
        child.events.beforePost = [this, documentColumn](db::DataSet& data) {
            checkLengths(data);
            data.fieldByName(documentColumn)->setValue(m_number);
        };
        child.events.afterPost = [this](db::DataSet&) { afterChildChange(); };
        child.events.afterDelete = [this](db::DataSet&) { afterChildChange(); };
    }
}

// Like nature(), but for a type given by the caller. The header rules pass the field's current
// value, which the user may have changed without posting, while m_header still holds the old type.
int TSalesDocument::natureOf(const QVariant& type)
{
    if (type.isNull() || !type.isValid())
        return -1;
    const QVariant value = scalar(QStringLiteral("select NATURE_TYP from REF_FAC_TYP where NUM_TYP = ?"), {type});
    return value.isNull() ? -1 : value.toInt();
}

// Attaches the rules for a header edited in the window. They mirror setIssueDate, setPaymentDate
// and setCustomer, but set fields in the running edit rather than writing to the table. The
// handlers keep a pointer to this document, so the header must not be used after the document is
// gone.
void TSalesDocument::installHeaderRules(db::Query& header)
{
    header.events.beforePost = [this](db::DataSet& data) { beforeHeaderPost(static_cast<db::Query&>(data)); };
    // For a row the window has just inserted, this is where the document learns its number. The
    // number must be set first, as reloadHeader selects by it.
    header.events.afterPost = [this](db::DataSet& data) {
        if (db::Field* key = data.findField(QStringLiteral("NUM_COM")); key && !key->isNull())
            m_number = key->asInteger();
        reloadHeader();
        m_readModification = m_header.value(QStringLiteral("DATE_MOD_COM"));
    };
    // The fields exist once the header is open: their rules attach then.
    header.events.afterOpen = [this](db::DataSet& data) {
        // Nothing happens while the model writes, because setIssueDate computes the due date
        // itself. An emptied date leaves the due date alone.
        data.fieldByName(QStringLiteral("DATE_EMI_COM"))->onChange = [this, &data](db::Field& field) {
            if (m_modelWriting || field.isNull())
                return;
            if (natureOf(data.fieldByName(QStringLiteral("TYPE_COM"))->value()) == 0)
                data.fieldByName(QStringLiteral("DATE_ECH_COM"))
                    ->setValue(field.asDate().addDays(wholeParam(QStringLiteral("FAC_DELAIS_REGL"))));
        };
        data.fieldByName(QStringLiteral("DATE_REGL_COM"))->onChange = [this, &data](db::Field& field) {
            if (m_modelWriting || field.isNull())
                return;
            db::Field* mode = data.fieldByName(QStringLiteral("MODE_REGL_COM"));
            // A mode the user has already chosen is kept.
            if (!mode->isNull() || natureOf(data.fieldByName(QStringLiteral("TYPE_COM"))->value()) != 0)
                return;
            const QVariant first =
                scalar(QStringLiteral("select first 1 NUM_REF_SP from REF_SP where NUM_CAT_REF_SP = 231 "
                                      "and VUE_REF_SP = 1 order by ORDER_REF_SP, LIBELLE_REF_SP"),
                       {});
            if (!first.isNull())
                mode->setValue(first);
        };
        db::Field* customer = data.fieldByName(QStringLiteral("NUM_INDIV_COM"));
        // Reads the sequence at the moment of the call, so it can be kept by the handlers. A row
        // without one counts as sequence 0.
        auto sequenceOf = [&data]() {
            db::Field* sequence = data.fieldByName(QStringLiteral("SEQ_INDIV_COM"));
            return sequence->isNull() ? QVariant(0) : sequence->value();
        };
        // A group is refused before it is taken: the customer stays as it was.
        customer->onValidate = [this, sequenceOf](db::Field& field) {
            if (field.isNull())
                return;
            // This check does not look at m_modelWriting, so it also applies when the model sets
            // the customer through the dataset.
            const QVariant kind =
                scalar(QStringLiteral("select EST_SOC_INDIV from GEN_INDIV where NUM_INDIV = ? and SEQ_INDIV = ?"),
                       {field.value(), sequenceOf()});
            if (kind.toInt() == 2)
                throw db::DatabaseError(GroupCustomerText);
        };
        customer->onChange = [this, &data, sequenceOf](db::Field& field) {
            if (m_modelWriting || field.isNull())
                return;
            const QVariant sequence = sequenceOf();
            const QString postal =
                scalar(QStringLiteral("select PADRESSE from P_ADRESSE_POSTAL(?, ?, 108001)"), {field.value(), sequence})
                    .toString();
            const QStringList lines = PostalAddressLines(postal);
            // Sets all six fields, blank ones to null, so the old address disappears completely.
            // They are stored with the user's post.
            for (int index = 0; index < 6; ++index) {
                const QString column = QStringLiteral("ADRESSE%1_COM").arg(index + 1);
                const QString line = lines.at(index).left(headerTextLengths().value(column));
                data.fieldByName(column)->setValue(line.isEmpty() ? QVariant() : QVariant(line));
            }
            db::Field* issue = data.fieldByName(QStringLiteral("DATE_EMI_COM"));
            // A row that has not been posted has no number, so a reminder would have no document
            // to refer to.
            if (issue->isNull() || m_number == 0
                || natureOf(data.fieldByName(QStringLiteral("TYPE_COM"))->value()) != 0)
                return;
            const int delay = wholeParam(QStringLiteral("FAC_DELAIS_RELANCE"));
            if (delay != 0)
                replaceReminders(issue->asDate().addDays(delay));
        };
    };
}

// Runs before each post of the header. The lengths are checked for the model's writes too; the
// defaults and the stamp apply only to the user's own posts. Values set here travel in the same
// post.
void TSalesDocument::beforeHeaderPost(db::Query& header)
{
    checkLengths(header);
    if (m_modelWriting)
        return; // the model's own writes stamp what they change
    auto field = [&header](const char* name) { return header.fieldByName(QString::fromLatin1(name)); };
    const QDate today = QDate::currentDate();
    if (!m_userName.isEmpty())
        field("CONS_MOD_COM")->setValue(m_userName.left(80));
    if (field("SEQ_INDIV_COM")->isNull())
        field("SEQ_INDIV_COM")->setValue(0);
    if (field("NUM_CONS_COM")->isNull() && m_consNumber > 0)
        field("NUM_CONS_COM")->setValue(m_consNumber);
    if (field("DATE_CRE_COM")->isNull())
        field("DATE_CRE_COM")->setValue(QDateTime::currentDateTime());
    field("DATE_MOD_COM")->setValue(QDateTime::currentDateTime());
    if (field("DATE_EMI_COM")->isNull())
        field("DATE_EMI_COM")->setValue(today); // its rule gives an invoice its due date
    if (field("DATE_COM")->isNull())
        field("DATE_COM")->setValue(today);
    // The models are copied from, never issued.
    if (field("TYPE_COM")->asInteger() == 4)
        field("DATE_EMI_COM")->setValue(QVariant());
}

// Copies the catalogue entry into the line being edited. Unlike addLine it overwrites what was
// typed, and a null in the catalogue empties the field. Setting M_UNIT_HT_ART fires the amount
// rule, so the line total follows.
void TSalesDocument::fillLineFromCatalogue(db::Query& lines, const QString& reference)
{
    ensureTransaction();
    db::Statement article(&m_database, m_tx);
    article.prepare(QStringLiteral("select A.LIBELLE_ART, A.UNITE_ART, A.MONTANT_UNIT_HT_ART, A.OBS_ART, T.VAL_TVA, "
                                   "A.CODE_CPT_TVA_ART, A.CODE_CPT_GEST_ART from REF_FAC_ARTICLE A "
                                   "left join REF_FAC_TVA T on T.CODE_TVA = A.CODE_TVA_ART where A.REF_ART = ?"));
    article.setParam(0, reference);
    article.execute();
    if (!article.fetch())
        return; // any other text stays a free reference
    // Must keep the order of the select above, since the loop pairs them by position: column 0
    // goes to LIBELLE_ART, column 4 to TVA_ART.
    static const char* const targets[] = {"LIBELLE_ART", "UNITE_ART",        "M_UNIT_HT_ART",    "OBS_ART",
                                          "TVA_ART",     "CODE_CPT_TVA_ART", "CODE_CPT_GEST_ART"};
    for (int index = 0; index < 7; ++index)
        lines.fieldByName(QString::fromLatin1(targets[index]))
            ->setValue(article.isNull(index) ? QVariant() : article.value(index));
    lines.fieldByName(QStringLiteral("NUM_COM_ART"))->setValue(m_number);
}

// Rules for lines typed in the grid. The field rules are attached again after each opening, which
// also covers the close and reopen done by refreshOpen.
void TSalesDocument::installLineRules(db::Query& lines)
{
    lines.events.beforePost = [this](db::DataSet& data) {
        // A printed document takes no line: refused without a word, the
        // padlock and the status text already say why.
        if (locked())
            throw db::Abort();
        checkLengths(data);
        data.fieldByName(QStringLiteral("NUM_COM_ART"))->setValue(m_number);
        db::Field* order = data.fieldByName(QStringLiteral("ORDER_ART"));
        // Only a new line is given a place, after the highest stored one; an edited line keeps its
        // own. The first line gets 1, because max() over no rows converts to 0.
        if (order->isNull())
            order->setValue(
                scalar(QStringLiteral("select max(ORDER_ART) from FAC_COM_DETAIL where NUM_COM_ART = ?"), {m_number})
                    .toInt()
                + 1);
    };
    lines.events.afterPost = [this](db::DataSet&) { afterChildChange(); };
    lines.events.afterDelete = [this](db::DataSet&) { afterChildChange(); };
    lines.events.afterOpen = [this](db::DataSet& data) {
        auto& query = static_cast<db::Query&>(data);
        data.fieldByName(QStringLiteral("NUM_ART"))->onChange = [this, &query](db::Field& field) {
            if (!field.isNull())
                fillLineFromCatalogue(query, field.asString());
        };
        // Shared by quantity and unit price, so changing either recomputes the total with the same
        // rounding as addLine.
        auto amount = [this, &data](db::Field&) {
            const double count = data.fieldByName(QStringLiteral("NB_ART"))->asDouble();
            const double price = data.fieldByName(QStringLiteral("M_UNIT_HT_ART"))->asDouble();
            data.fieldByName(QStringLiteral("M_TOTAL_HT_ART"))
                ->setValue(SalesRound(count * price, wholeParam(QStringLiteral("FAC_DECIM_LIGNE"))));
        };
        data.fieldByName(QStringLiteral("NB_ART"))->onChange = amount;
        data.fieldByName(QStringLiteral("M_UNIT_HT_ART"))->onChange = amount;
    };
}

// Rules for discounts typed in the grid: the lock test, key and order number as for lines, plus
// the link between percentage and amount.
void TSalesDocument::installDiscountRules(db::Query& discounts)
{
    discounts.events.beforePost = [this](db::DataSet& data) {
        if (locked())
            throw db::Abort();
        checkLengths(data);
        data.fieldByName(QStringLiteral("NUM_COM_REM"))->setValue(m_number);
        db::Field* order = data.fieldByName(QStringLiteral("ORDER_REM"));
        if (order->isNull())
            order->setValue(
                scalar(QStringLiteral("select max(ORDER_REM) from FAC_COM_REMISE where NUM_COM_REM = ?"), {m_number})
                    .toInt()
                + 1);
    };
    discounts.events.afterPost = [this](db::DataSet&) { afterChildChange(); };
    discounts.events.afterDelete = [this](db::DataSet&) { afterChildChange(); };
    discounts.events.afterOpen = [this](db::DataSet& data) {
        // The provisional values while the user types; CalculTOTAL sets the
        // final ones. A rule setting the other column does not run it back.
        auto entered = [this, &data](bool percentTyped) {
            static bool running = false;
            // Setting the other column below fires its own onChange and leads back here. With a
            // net of 1000, typing 10 % sets the amount to 100, which must not go on to recompute
            // the percentage.
            if (running)
                return;
            running = true;
            try {
                const int decimals = wholeParam(QStringLiteral("FAC_DECIM_TOTAL"));
                // The net is the one last computed for the whole document, not the step of the
                // cascade this row stands on. With a gross of 1000 and one stored discount of 10
                // %, the net is 900, so typing 20 % over it shows 180 until CalculTOTAL sets 200.
                const double net = m_header.value(QStringLiteral("TOTAL_HT_NET")).toDouble();
                db::Field* stored = data.findField(QStringLiteral("TOTAL_REM"));
                // TOTAL_REM comes from the query and is not changed by typing, so it still gives
                // the row's stored amount while MONTANT_HT_REM is being edited.
                const double storedTotal = stored && !stored->isNull() ? stored->asDouble() : 0.0;
                db::Field* percent = data.fieldByName(QStringLiteral("POURCENT_REM"));
                db::Field* amount = data.fieldByName(QStringLiteral("MONTANT_HT_REM"));
                const TDiscountEntry entry = percentTyped
                    ? DiscountPercentEntered(percent->asDouble(), net, storedTotal, decimals)
                    : DiscountAmountEntered(amount->asDouble(), net, storedTotal, decimals);
                if (percentTyped)
                    amount->setValue(entry.amount);
                else
                    percent->setValue(entry.percent);
            } catch (...) {
                // Without this reset, one failed entry would leave the flag on and stop the
                // calculation for later entries.
                running = false;
                throw;
            }
            running = false;
        };
        // An emptied field leaves the other column as it is. The same holds for the amount below.
        data.fieldByName(QStringLiteral("POURCENT_REM"))->onChange = [entered](db::Field& field) {
            if (!field.isNull())
                entered(true);
        };
        data.fieldByName(QStringLiteral("MONTANT_HT_REM"))->onChange = [entered](db::Field& field) {
            if (!field.isNull())
                entered(false);
        };
    };
}

// Runs after a post or delete in any of the four child datasets. The totals are left to
// CalculTOTAL.
void TSalesDocument::afterChildChange()
{
    // The header records that its document changed.
    touch();
}

// Decides how the header is written: a pointer means through the window's dataset, null means by
// direct SQL. Datasets not created, a closed header and one without a row all give null.
db::Query* TSalesDocument::openHeader()
{
    if (m_datasets.empty() || !m_datasets[0]->active() || m_datasets[0]->isEmpty())
        return nullptr;
    return m_datasets[0];
}

// Creates the datasets if needed and opens the requested one on first use. One that is already
// open is returned without being read again. An index outside the list throws, because of at().
db::Query& TSalesDocument::dataset(int index)
{
    if (m_datasets.empty())
        createDatasets();
    db::Query& query = *m_datasets.at(size_t(index));
    if (!query.active()) {
        ensureTransaction();
        // The parameter is called pNUM_COM in the header query and NUM_COM in the others, and the
        // type list has none. Looping over the names covers all three cases.
        for (const QString& name : query.paramNames())
            query.setParam(name, m_number);
        query.open();
    }
    return query;
}

// Reads an open dataset again after its table was changed by SQL. A closed one stays closed, and
// one being edited is left alone so that the user's typing is not lost.
void TSalesDocument::refreshOpen(int index)
{
    if (m_datasets.empty())
        return;
    db::Query& query = *m_datasets.at(size_t(index));
    if (!query.active() || query.isEditing())
        return;
    for (const QString& name : query.paramNames())
        query.setParam(name, m_number);
    query.close();
    query.open();
}

void TSalesDocument::prepareDatasets()
{
    if (m_datasets.empty())
        createDatasets();
}

// Opens, or opens again, everything but the header for the current m_number. There is no test for
// a running edit as in refreshOpen, so call it when no child row is being edited.
void TSalesDocument::openChildDatasets()
{
    prepareDatasets();
    for (int index = 1; index < int(m_datasets.size()); ++index) {
        db::Query& query = *m_datasets[size_t(index)];
        if (query.active())
            query.close();
        for (const QString& name : query.paramNames())
            query.setParam(name, m_number);
        query.open();
    }
}

// Brings the document in line with the row the header dataset stands on. It reads the row's
// number, then the cache and the reference stamp that save compares.
void TSalesDocument::followHeader()
{
    db::Query* header = openHeader();
    const QVariant key = header ? header->fieldByName(QStringLiteral("NUM_COM"))->value() : QVariant();
    m_number = key.isNull() ? 0 : key.toInt();
    if (m_number > 0) {
        reloadHeader();
        m_readModification = m_header.value(QStringLiteral("DATE_MOD_COM"));
    } else {
        // A row not yet stored cannot be read from the table, so the cache is filled from its
        // fields and type() and locked() still answer for it. Without an open header the cache is
        // simply empty.
        m_header.clear();
        if (header)
            for (db::Field* field : header->fields())
                m_header.insert(field->fieldName().toUpper(), field->value());
    }
}

// Safe to call before the datasets exist, when the loop has nothing to do.
void TSalesDocument::refreshDatasets()
{
    for (int index = 0; index < int(m_datasets.size()); ++index)
        refreshOpen(index);
}

void TSalesDocument::postDatasets()
{
    // The children first: their posts stamp the header, posted last.
    for (int index = int(m_datasets.size()) - 1; index >= 0; --index) {
        db::Query& query = *m_datasets[size_t(index)];
        // Read-only datasets, the type list and the VAT summary, have nothing to store, and closed
        // ones hold no pending edit.
        if (query.active() && !query.readOnly())
            query.storeChanges();
    }
}

} // namespace sales

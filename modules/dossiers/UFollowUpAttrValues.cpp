/*
 * Turns the ATTR_<type> row of a follow-up into editable grid rows and writes them back, all
 * inside the caller's transaction, with no commit here. LoadAttr must come first: it reads the
 * item catalogue, builds one row per visible item and fills in the labels of stored keys. The grid
 * then works on copies from FilterAttr, hands its edits back through updateRow, and SaveAttr
 * converts each row by the kind of its item. Item definitions, rows, lookup lists and choices are
 * shared state that lasts until the next LoadAttr.
 */
#include "modules/dossiers/UFollowUpAttrValues.h"

#include "platform/db/database.h"
#include "platform/db/sql_quoting.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/text/french_date.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <optional>

namespace {

// Kinds are compared exactly, accents and case included, with the trimmed TYPE_MOD_DON. A
// catalogue value that matches none of them is handled as plain text.
const QString kConseiller = QStringLiteral("Conseiller");
const QString kIndividu = QStringLiteral("Individu");
const QString kExploitation = QStringLiteral("Exploitation");
const QString kReferentiel = QStringLiteral("Référentiel");
const QString kOuiNon = QStringLiteral("Oui/Non");
const QString kDate = QStringLiteral("Date");
const QString kEntier = QStringLiteral("Entier");
const QString kFlottant = QStringLiteral("Flottant");
const QString kTexte = QStringLiteral("Texte");

// The production reference rows: those of the categories whose parent category has category 41 as parent.
constexpr int kProductionCategory = 41;

// For these four kinds the column holds a key, so Row::ValRef is what gets saved and Row::Valeur
// is only its label.
bool isLookup(const QString& kind)
{
    return kind == kConseiller || kind == kIndividu || kind == kExploitation || kind == kReferentiel;
}

// The text a stored value shows as on a French workstation.
QString storedText(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate: return text::FrenchDate::shortDate(value.toDate());
    case QMetaType::QDateTime: return text::FrenchDate::shortDateTime(value.toDateTime());
    case QMetaType::Double:
    // Fifteen significant digits hide binary rounding: 0.30000000000000004 shows as "0,3". A large
    // value may come out with an exponent, which readsAsFloat accepts when the row is written
    // back.
    case QMetaType::Float: return QString::number(value.toDouble(), 'g', 15).replace(u'.', u',');
    default: return value.toString().trimmed();
    }
}

// Gives nothing for null and for a value that does not convert, which keeps "no key" distinct from
// a stored key 0.
std::optional<qint64> integerKey(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 key = value.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return key;
}

// The range is that of a 32-bit int, so "3000000000" does not read as an integer. Surrounding
// blanks are accepted.
bool readsAsInteger(const QString& value)
{
    bool ok = false;
    value.trimmed().toInt(&ok);
    return ok;
}

// Comma and point both serve as the decimal separator, and there is no thousands separator:
// "1234,5" reads as 1234.5, while "1.234,5" becomes "1.234.5" and is refused. The number is left
// untouched on failure.
bool readsAsFloat(const QString& value, double* number = nullptr)
{
    static const QRegularExpression decimal(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    QString point = value;
    point.replace(u',', u'.');
    if (!decimal.match(point).hasMatch())
        return false;
    if (number)
        *number = point.trimmed().toDouble();
    return true;
}

} // namespace

// The caption doubles as a key: FilterAttr compares its argument with this text to decide whether
// to show everything, so tabs and FilterAttr must both take it from here.
QString TFollowUpAttrValues::allTabCaption()
{
    return QStringLiteral("Toutes les données");
}

// Only references are kept, so the database and the transaction must outlive this object.
TFollowUpAttrValues::TFollowUpAttrValues(db::Database& database, db::Transaction& transaction)
    : m_database(database),
      m_transaction(transaction)
{}

QString TFollowUpAttrValues::tableName(int type) const
{
    return db::quoteIdentifier(QStringLiteral("ATTR_") + QString::number(type));
}

// Looks before inserting, so it can be called again for the same follow-up, as LoadAttr and
// SaveAttr both do. The row must exist before SaveAttr runs, because its updates would otherwise
// match nothing. A new row holds just NUM_SUIV.
void TFollowUpAttrValues::EnsureAttrRow(int type, int numSuiv)
{
    m_transaction.ensureStarted();
    db::Statement exists(&m_database, &m_transaction);
    exists.prepare(QStringLiteral("select NUM_SUIV from ") + tableName(type) + QStringLiteral(" where NUM_SUIV = ?"));
    exists.setParam(0, numSuiv);
    exists.execute();
    if (exists.fetch())
        return;
    db::Statement insert(&m_database, &m_transaction);
    insert.prepare(QStringLiteral("insert into ") + tableName(type) + QStringLiteral(" (NUM_SUIV) values (?)"));
    insert.setParam(0, numSuiv);
    insert.execute();
}

// Replaces everything held from an earlier load, unsaved edits included. Pointers from item and
// row and references from lookupList are no longer valid afterwards.
void TFollowUpAttrValues::LoadAttr(int type, int numSuiv)
{
    EnsureAttrRow(type, numSuiv);
    m_type = type;
    m_items.clear();
    m_rows.clear();
    m_lookups.clear();
    m_choices.clear();

    db::Statement libDon(&m_database, &m_transaction);
    // The order set here is the order of the grid rows. An item whose TYPE_MOD_DON is null is left
    // out too, since <> is not true for null in SQL.
    libDon.prepare(QStringLiteral("select * from REF_MODELE_DON where ACTIVITE_MOD_DON = ? "
                                  "and NUM_PARENT_MOD_DON is null and TYPE_MOD_DON <> 'Tableau' "
                                  "order by ORDER_MOD_DON, LIB_MOD_DON"));
    libDon.setParam(0, type);
    libDon.execute();
    while (libDon.fetch()) {
        Item item;
        item.NUM_MOD_DON = libDon.value(QStringLiteral("NUM_MOD_DON")).toInt();
        item.LIB_MOD_DON = libDon.value(QStringLiteral("LIB_MOD_DON")).toString();
        item.UNITE_MOD_DON = libDon.value(QStringLiteral("UNITE_MOD_DON")).toString();
        item.TYPE_MOD_DON = libDon.value(QStringLiteral("TYPE_MOD_DON")).toString().trimmed();
        item.ONGLET_MOD_DON = libDon.value(QStringLiteral("ONGLET_MOD_DON")).toString();
        const QVariant visible = libDon.value(QStringLiteral("VISIBLE_DON"));
        // A null flag counts as hidden, although the default of the struct is 1.
        item.VISIBLE_DON = visible.isNull() ? 0 : visible.toInt();
        item.NUM_CAT_REF_MOD_DON = libDon.value(QStringLiteral("NUM_CAT_REF_MOD_DON"));
        m_items.push_back(item);
    }

    db::Statement attr(&m_database, &m_transaction);
    attr.prepare(QStringLiteral("select * from ") + tableName(type) + QStringLiteral(" where NUM_SUIV = ?"));
    attr.setParam(0, numSuiv);
    attr.execute();
    const bool hasValues = attr.fetch();

    for (const Item& item : m_items) {
        // Hidden items stay in m_items but get no row, so a save leaves their columns alone.
        if (item.VISIBLE_DON != 1)
            continue;
        Row row;
        row.Donnee = item.LIB_MOD_DON;
        row.Unit = item.UNITE_MOD_DON;
        row.NUM_MOD_DON = item.NUM_MOD_DON;
        row.Onglet = item.ONGLET_MOD_DON;
        const QString column = QStringLiteral("C_") + QString::number(item.NUM_MOD_DON);
        QVariant stored;
        // If ATTR_<type> has no column for the item, the value stays null and the row is shown as
        // unset.
        if (hasValues && attr.columnIndex(column) >= 0)
            stored = attr.value(column);
        row.Valeur = storedText(stored);
        const QString& kind = item.TYPE_MOD_DON;
        if (kind == kOuiNon) {
            // Anything but 1, null included, shows as "Non", and writeValue then turns that into
            // 0: a null column becomes 0 at the next save.
            row.Valeur = integerKey(stored).value_or(0) == 1 ? QStringLiteral("Oui") : QStringLiteral("Non");
        } else if (kind == kIndividu) {
            // Never set: empty and key 0, so that the next save writes 0.
            row.ValRef = 0;
            // Clears the raw number that storedText put there. A contact that is not found thus
            // shows as empty while its key stays in ValRef; the other lookup kinds keep showing
            // the number.
            row.Valeur.clear();
            if (const auto key = integerKey(stored)) {
                bool found = false;
                const QString label = lookupLabel(item, *key, &found);
                row.ValRef = *key;
                if (found)
                    row.Valeur = label;
            }
        } else if (isLookup(kind)) {
            if (const auto key = integerKey(stored)) {
                bool found = false;
                const QString label = lookupLabel(item, *key, &found);
                // A key the lookup no longer finds stays as loaded and is written back unchanged.
                row.ValRef = *key;
                if (found)
                    row.Valeur = label;
            }
        }
        m_rows.push_back(row);
    }
    // SaveAttr writes no values and tabs lists no groups until this is set.
    m_loaded = true;
}

// Reads a whole list once per kind and category and keeps it until the next LoadAttr. The
// reference returned stays valid that long, because adding other lists to a std::map does not move
// this one. "Individu" must not be passed: it has no branch here and would run the reference
// query; lookupLabel deals with it beforehand.
const std::map<int, QString>& TFollowUpAttrValues::lookupList(const QString& kind, int category)
{
    const QString cacheKey = kind + u'|' + QString::number(category);
    auto found = m_lookups.find(cacheKey);
    if (found != m_lookups.end())
        return found->second;
    std::map<int, QString>& list = m_lookups[cacheKey];
    db::Statement query(&m_database, &m_transaction);
    if (kind == kConseiller) {
        query.prepare(QStringLiteral("select num_cons, full_nom_cons from v_gen_conseiller"));
    } else if (kind == kExploitation) {
        query.prepare(QStringLiteral("select num_exp, nom_exp from v_gen_exploit_all"));
    } else if (category == kProductionCategory) {
        query.prepare(QStringLiteral("select num_ref_sp, libelle_ref_sp from ref_sp where num_cat_ref_sp in "
                                     "(select num_cat from ref_categorie_sp where master_cat in "
                                     "(select num_cat from ref_categorie_sp where master_cat = 41))"));
    } else {
        query.prepare(QStringLiteral("select num_ref_sp, libelle_ref_sp from ref_sp where num_cat_ref_sp = ?"));
        query.setParam(0, category);
    }
    query.execute();
    while (query.fetch())
        list.emplace(query.value(0).toInt(), query.value(1).toString().trimmed());
    return list;
}

QString TFollowUpAttrValues::lookupLabel(const Item& item, const QVariant& key, bool* found)
{
    *found = false;
    const QString& kind = item.TYPE_MOD_DON;
    if (kind == kIndividu) {
        // Contacts are fetched one at a time by key and not cached, unlike the other kinds, which
        // load their full list.
        db::Statement query(&m_database, &m_transaction);
        query.prepare(QStringLiteral("select NOM_ADR from V_GEN_ADRESSE where num_adr = ?"));
        query.setParam(0, key);
        query.execute();
        if (!query.fetch())
            return {};
        *found = true;
        return query.value(0).toString().trimmed();
    }
    // Advisers and farms have no category; 0 gives each a single cache entry, such as
    // "Conseiller|0".
    const int category = kind == kReferentiel ? item.NUM_CAT_REF_MOD_DON.toInt() : 0;
    const std::map<int, QString>& list = lookupList(kind, category);
    const auto match = list.find(key.toInt());
    if (match == list.end())
        return {};
    *found = true;
    return match->second;
}

// The pointer is into m_items and holds until the next LoadAttr; null when the number is unknown.
const TFollowUpAttrValues::Item* TFollowUpAttrValues::item(int numModDon) const
{
    for (const Item& candidate : m_items)
        if (candidate.NUM_MOD_DON == numModDon)
            return &candidate;
    return nullptr;
}

// Points at the stored row itself, so a change made through it is what SaveAttr writes, with no
// need for updateRow.
TFollowUpAttrValues::Row* TFollowUpAttrValues::row(int numModDon)
{
    for (Row& candidate : m_rows)
        if (candidate.NUM_MOD_DON == numModDon)
            return &candidate;
    return nullptr;
}

// The conditions must stay in step with LoadAttr (visible, top level, not a table); otherwise a
// tab could appear that has no rows. Before a load, the only tab is the one for all the data.
QStringList TFollowUpAttrValues::tabs() const
{
    QStringList groups;
    if (m_loaded) {
        db::Statement query(&m_database, &m_transaction);
        query.prepare(QStringLiteral("select distinct ONGLET_MOD_DON from REF_MODELE_DON where ACTIVITE_MOD_DON = ? "
                                     "and visible_don = 1 and ONGLET_MOD_DON is not null "
                                     "and NUM_PARENT_MOD_DON is null and TYPE_MOD_DON <> 'Tableau' "
                                     "order by ONGLET_MOD_DON"));
        query.setParam(0, m_type);
        query.execute();
        while (query.fetch())
            groups << query.value(0).toString();
    }
    groups << allTabCaption();
    return groups;
}

// Returns copies, so an edit made on them is lost unless it goes back through updateRow.
std::vector<TFollowUpAttrValues::Row> TFollowUpAttrValues::FilterAttr(const QString& group) const
{
    std::vector<Row> shown;
    const bool all = group.isEmpty() || group == allTabCaption();
    for (const Row& candidate : m_rows)
        if (all || candidate.Onglet == group)
            shown.push_back(candidate);
    return shown;
}

// The whole row is replaced, ValRef included. For a lookup kind the caller must therefore set the
// key as well as the label, since the key alone is saved. An unknown item number is ignored.
void TFollowUpAttrValues::updateRow(const Row& edited)
{
    if (Row* target = row(edited.NUM_MOD_DON))
        *target = edited;
}

QStringList TFollowUpAttrValues::choices(int numModDon)
{
    const Item* definition = item(numModDon);
    if (!definition)
        return {};
    if (definition->TYPE_MOD_DON == kOuiNon)
        return {QStringLiteral("Oui"), QStringLiteral("Non")};
    if (definition->TYPE_MOD_DON != kTexte)
        return {};
    auto cached = m_choices.find(numModDon);
    if (cached != m_choices.end())
        return cached->second;
    QStringList list;
    db::Statement query(&m_database, &m_transaction);
    query.prepare(QStringLiteral("select LIB_MOD_DON_CH from REF_MODELE_DON_CHOIX where NUM_MOD_DON_CH = ? "
                                 "order by ORDER_MOD_DON_CH, LIB_MOD_DON_CH"));
    query.setParam(0, numModDon);
    query.execute();
    while (query.fetch())
        list << query.value(0).toString();
    // The blank entry lets the user clear the value. It is added only when there are choices, so
    // an empty list still means that no drop-down is offered.
    if (!list.isEmpty())
        list.prepend(QString());
    // An empty list is cached too, so an item without choices is queried once per load.
    m_choices[numModDon] = list;
    return list;
}

// Splits at the first blank: in "05/03/2024 14:30" it is at index 10, leaving the date on its left
// and "14:30" on its right. A date alone gets midnight. A valid date followed by an unreadable
// time makes the whole value invalid.
QDateTime TFollowUpAttrValues::readDateValue(const QString& value)
{
    const QString trimmed = value.trimmed();
    const int blank = trimmed.indexOf(u' ');
    const QDate date = text::FrenchDate::parseShortDate(blank < 0 ? trimmed : trimmed.left(blank));
    if (!date.isValid())
        return {};
    if (blank < 0)
        return QDateTime(date, QTime(0, 0));
    const QString timeText = trimmed.mid(blank + 1).trimmed();
    QTime time = QTime::fromString(timeText, QStringLiteral("H:mm"));
    if (!time.isValid())
        time = QTime::fromString(timeText, QStringLiteral("H:mm:ss"));
    if (!time.isValid())
        return {};
    return QDateTime(date, time);
}

// Empty text passes for every kind, and text or lookup kinds are not checked at all. This only
// produces the warning: neither updateRow nor SaveAttr calls it, so the caller must check before
// saving.
QString TFollowUpAttrValues::CheckAttrValue(const QString& value, const QString& kind)
{
    if (value.isEmpty())
        return {};
    if (kind == kEntier && !readsAsInteger(value))
        return QStringLiteral("Votre donnée n'est pas de type Entier !");
    if (kind == kDate && !readDateValue(value).isValid())
        return QStringLiteral("Votre donnée n'est pas de type Date !");
    if (kind == kFlottant && !readsAsFloat(value))
        return QStringLiteral("Votre donnée n'est pas de type Flottant !");
    if (kind == kOuiNon && value != QLatin1String("oui") && value != QLatin1String("non")
        && value != QLatin1String("Oui") && value != QLatin1String("Non"))
        return QStringLiteral("Votre donnée n'est pas de type Oui/Non !");
    return {};
}

QVariant TFollowUpAttrValues::writeValue(const Row& row, const QString& kind)
{
    // Tested before the empty case, so an empty yes/no is written as 0 and not as null.
    if (kind == kOuiNon)
        return (row.Valeur == QLatin1String("Oui") || row.Valeur == QLatin1String("oui")) ? 1 : 0;
    // The label is ignored here: changing Valeur without ValRef saves the old key, and a null
    // ValRef clears the column.
    if (isLookup(kind))
        return row.ValRef.isNull() ? QVariant() : QVariant(row.ValRef.toLongLong());
    if (row.Valeur.isEmpty())
        return {};
    // A text that does not read as its kind is sent as it stands: the
    // database refuses it with its conversion error, as it refused the literal.
    if (kind == kEntier) {
        bool ok = false;
        const int number = row.Valeur.trimmed().toInt(&ok);
        return ok ? QVariant(number) : QVariant(row.Valeur);
    }
    if (kind == kFlottant) {
        double number = 0;
        return readsAsFloat(row.Valeur, &number) ? QVariant(number) : QVariant(row.Valeur);
    }
    if (kind == kDate) {
        const QDateTime date = readDateValue(row.Valeur);
        return date.isValid() ? QVariant(date.date()) : QVariant(row.Valeur);
    }
    return row.Valeur;
}

// Writes each shown row, changed or not, without comparing it with what was loaded. LoadAttr does
// not keep the follow-up number, so the caller must pass the one the rows belong to.
void TFollowUpAttrValues::SaveAttr(int type, int numSuiv)
{
    // Reset before the early return, so a save that writes no values reports 0.
    m_lastWriteCount = 0;
    EnsureAttrRow(type, numSuiv);
    // Rows loaded for another type carry item numbers that belong to another ATTR_ table, so they
    // must not be written here.
    if (!m_loaded || m_rows.empty() || m_items.empty() || type != m_type)
        return;
    for (const Row& current : m_rows) {
        const Item* definition = item(current.NUM_MOD_DON);
        if (!definition || definition->VISIBLE_DON != 1)
            continue;
        db::Statement update(&m_database, &m_transaction);
        update.prepare(QStringLiteral("update ") + tableName(type) + QStringLiteral(" set ")
                       + db::quoteIdentifier(QStringLiteral("C_") + QString::number(current.NUM_MOD_DON))
                       + QStringLiteral(" = ? where NUM_SUIV = ?"));
        update.setParam(0, writeValue(current, definition->TYPE_MOD_DON));
        update.setParam(1, numSuiv);
        update.execute();
        ++m_lastWriteCount;
    }
}

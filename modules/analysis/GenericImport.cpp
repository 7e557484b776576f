/*
 * Copies contacts and follow-ups from an external table into GEN_INDIV, GEN_SUIVI_INDIV and the
 * ATTR_ table of a follow-up type, as a list of mappings from source column or fixed value to
 * destination column says. individualRows() and followUpRows() give the mappings to fill in, and
 * the two import methods read the source row by row and apply them. Contacts come first, because
 * importFollowUps() finds the contact of a row through the identifier importIndividuals() stored,
 * or else through its number. The inserted rows stay pending in m_import, which is neither
 * committed nor rolled back here. Stages, progress, result lines, warnings and questions go out
 * through m_sinks.
 */
#include "modules/analysis/GenericImport.h"

#include "core/framework/Session.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_quoting.h"
#include "platform/db/transaction.h"
#include "platform/extdb/source.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <cstring>

namespace {

// A destination column and the remark that goes with it. In kIndividualHints the entries merely
// add remarks to rows that exist already; in kFollowUpRows they are the rows themselves. The
// remarks hold accented letters and are read as UTF-8.
struct Hint {
    const char* destination;
    const char* comment;
};

// The order here is the order of the rows individualRows() returns. The import looks destinations
// up by name, so moving an entry changes the list and not the result.
const char* const kIndividualDestinations[] = {"NUM_PAC_INDIV",
                                               "NUM_RUE_INDIV",
                                               "CPLT_NUM_RUE_INDIV",
                                               "RUE_INDIV",
                                               "LIEU_DIT_INDIV",
                                               "COD_POS_INDIV",
                                               "NUM_INSEE_COMMUNE_INDIV",
                                               "NUM_TEL_INDIV",
                                               "NUM_FAX_INDIV",
                                               "MAIL_INDIV",
                                               "EST_SOC_INDIV",
                                               "NOM_INDIV",
                                               "PNOM_INDIV",
                                               "SEXE_INDIV",
                                               "RAISON_INDIV",
                                               "FORMJUR_INDIV",
                                               "SIRET_INDIV",
                                               "ARCHIVE_INDIV",
                                               "DAT_NAISS_INDIV",
                                               "NOM_PAT_INDIV",
                                               "DATE_INSTALL_INDIV",
                                               "NUM_INSEE_COM_NAISS_INDIV",
                                               "NUM_DIPLOME_INDIV",
                                               "RIB_CODE_ET_INDIV",
                                               "RIB_CODE_GUICHET_INDIV",
                                               "RIB_COMPTE_INDIV",
                                               "RIB_CLEF_INDIV",
                                               "RIB_DOM_INDIV",
                                               "NUM_SS_INDIV",
                                               "NUM_NAT_INDIV",
                                               "NUM_TITRE_INDIV",
                                               "NUM_SITFAM_INDIV",
                                               "COMMENT_INDIV",
                                               "PROFESSION_CONJ_INDIV",
                                               "COD_COLOR_INDIV",
                                               "CLEF_SS_INDIV",
                                               "NUM_STAT_ACT_INDIV",
                                               "NUM_PORT_INDIV",
                                               "ID_IMPORT_INDIV"};

// Matched by name in individualRows(); an entry whose destination is not in
// kIndividualDestinations has no effect.
const Hint kIndividualHints[] = {
    {"RAISON_INDIV", "A renseigner en cas de société en plus du NOM_INDIV"},
    {"NUM_INSEE_COMMUNE_INDIV", "Numéro INSEE de commune"},
    {"EST_SOC_INDIV", "1=Société, 0=Individu"},
    {"FORMJUR_INDIV", "Ref.forme juridique "},
    {"NUM_TITRE_INDIV", "Ref.Titre individu"},
    {"NUM_DIPLOME_INDIV", "Ref.Diplome"},
    {"NUM_NAT_INDIV", "Ref.Nationnalité"},
    {"NUM_SITFAM_INDIV", "Ref.Situation familiale"},
    {"NUM_STAT_ACT_INDIV", "Ref.Statut individu"},
    {"ID_IMPORT_INDIV", "Votre identifiant individu"},
};

// The positions count: followUpRows() presets the value of the row at index 3, so NUM_ACT_SUIV
// must stay the fourth entry.
const Hint kFollowUpRows[] = {
    {"DATE_DEB_SUIV", ""},
    {"DATE_FIN_SUIV", ""},
    {"NUM_CONS_SUIV", "N°RUO de conseiller"},
    {"NUM_ACT_SUIV", "N°RUO de type de suivi (900 0XX)"},
    {"NUM_INDIV_SUIV", "Votre Identifiant individus"},
    {"NUM_ADM_SUIV", ""},
    {"OBS_SUIV", ""},
};

// The reference destinations and the category their value must belong to.
struct Reference {
    const char* destination;
    int category;
};
// A value is kept when REF_SP has that number under the category given here. A NUM_NAT_INDIV of
// 12, for example, needs a row 12 in category 105; a row 12 in category 106 does not count.
const Reference kReferences[] = {{"FORMJUR_INDIV", 201},
                                 {"NUM_NAT_INDIV", 105},
                                 {"NUM_TITRE_INDIV", 106},
                                 {"NUM_SITFAM_INDIV", 103},
                                 {"NUM_STAT_ACT_INDIV", 602}};

// Both imports pass the values of these columns through dateValue(), so a new date column that may
// arrive as text has to be added here.
const QStringList kDateDestinations{QStringLiteral("DAT_NAISS_INDIV"), QStringLiteral("DATE_INSTALL_INDIV"),
                                    QStringLiteral("DATE_DEB_SUIV"), QStringLiteral("DATE_FIN_SUIV")};

// Null, invalid and empty values have no text. A blank does count as text, and so does the number
// 0, which is why a mapped 0 is not replaced by a default.
bool hasText(const QVariant& value)
{
    return value.isValid() && !value.isNull() && !value.toString().isEmpty();
}

// A date typed as text in a French source is written day first; what the
// driver gives as a date stays one.
QVariant dateValue(const QVariant& value)
{
    if (!hasText(value) || value.metaType().id() != QMetaType::QString)
        return value;
    // Anchored at the start alone, so a time after the date is accepted and dropped: 3/7/1985
    // 00:00 becomes 3 July 1985.
    static const QRegularExpression dayFirst(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})"));
    const QRegularExpressionMatch match = dayFirst.match(value.toString());
    if (!match.hasMatch())
        return value;
    const QDate date(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    // A day that does not exist, such as 31/02/2020, is handed on as the text it was.
    return date.isValid() ? QVariant(date) : value;
}

// Finds the column by its exact name, case included. A mapping to a column the source no longer
// has raises an error instead of filling the destination with nulls.
QVariant sourceValue(const extdb::Reader& reader, const QStringList& columns, const QString& column)
{
    const int index = int(columns.indexOf(column));
    if (index < 0)
        throw db::DatabaseError(QStringLiteral("La colonne « %1 » n'existe pas dans la table source.").arg(column));
    return reader.value(index);
}

// Accepts blanks around a whole number and raises on anything else, such as 12A or 4.5. Callers
// turn the number back into text, so that 007 is stored as 7, the form resolveContact() searches
// for.
qint64 identifierOf(const QVariant& value)
{
    bool ok = false;
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    if (!ok)
        throw db::DatabaseError(
            QStringLiteral("L'identifiant « %1 » n'est pas un nombre entier.").arg(value.toString()));
    return number;
}

QString columnList(const QStringList& columns)
{
    QStringList quoted;
    for (const QString& column : columns)
        quoted << db::quoteIdentifier(column);
    return quoted.join(QStringLiteral(", "));
}

// Names the parameters by position: a count of 3 gives :P0, :P1, :P2, the names insertRow() then
// fills.
QString paramList(int count)
{
    QStringList params;
    for (int index = 0; index < count; ++index)
        params << QStringLiteral(":P%1").arg(index);
    return params.join(QStringLiteral(", "));
}

// The value at an index goes to the column at the same index, so both lists must have the same
// length and order. Table and column names become part of the SQL text through quoteIdentifier(),
// while the values are bound as parameters.
void insertRow(db::Database& database, db::Transaction& transaction, const QString& table, const QStringList& columns,
               const QVariantList& values)
{
    db::Query insert(&database, &transaction);
    insert.setSql(QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(db::quoteIdentifier(table), columnList(columns), paramList(int(columns.size()))));
    for (int index = 0; index < values.size(); ++index)
        insert.setParam(QStringLiteral("P%1").arg(index), values[index]);
    insert.execSQL();
}

} // namespace

const QStringList GenericImport::RequiredIndividualRows{QStringLiteral("EST_SOC_INDIV"), QStringLiteral("NOM_INDIV"),
                                                        QStringLiteral("PNOM_INDIV"), QStringLiteral("DAT_NAISS_INDIV"),
                                                        QStringLiteral("ID_IMPORT_INDIV")};
const QStringList GenericImport::RequiredFollowUpRows{QStringLiteral("DATE_DEB_SUIV"),
                                                      QStringLiteral("NUM_INDIV_SUIV")};

// A read-only transaction that sees what others commit while it is open. With rec_version it reads
// the last committed version of a row that another transaction is changing, instead of stopping on
// it.
const QStringList GenericImport::LookupTransactionParams{QStringLiteral("read"), QStringLiteral("read_committed"),
                                                         QStringLiteral("rec_version")};

// The two transactions must be different ones. ConvertIndivValue() commits the look-up transaction
// in the middle of an import, which would make the rows inserted so far permanent if it were also
// the import transaction.
GenericImport::GenericImport(db::Database& database, db::Transaction& importTransaction,
                             db::Transaction& lookupTransaction, Sinks sinks)
    : m_database(database),
      m_import(importTransaction),
      m_lookup(lookupTransaction),
      m_sinks(std::move(sinks))
{}

QList<GenericImport::Mapping> GenericImport::individualRows()
{
    QList<Mapping> rows;
    for (const char* destination : kIndividualDestinations) {
        // Source and fixed value start empty; a row left that way is not part of the insert.
        Mapping row{QLatin1String(destination), {}, {}, {}};
        for (const Hint& hint : kIndividualHints)
            if (qstrcmp(hint.destination, destination) == 0)
                row.comment = QString::fromUtf8(hint.comment);
        rows << row;
    }
    return rows;
}

// Gives the fixed follow-up columns first, then one row per item of the type. An item numbered 412
// of type Date and labelled Visite becomes the destination C_412 with the remark "( Date )
// Visite". importFollowUps() tells the two kinds apart by the C_ prefix.
QList<GenericImport::Mapping> GenericImport::followUpRows(db::Database& database, db::Transaction& transaction,
                                                          int typeNumber)
{
    QList<Mapping> rows;
    for (const Hint& hint : kFollowUpRows)
        rows << Mapping{QLatin1String(hint.destination), {}, {}, QString::fromUtf8(hint.comment)};
    // A fixed value wins over a source column in importFollowUps(), so the follow-ups get this
    // type as long as the value is left in place.
    rows[3].value = QString::number(typeNumber); // NUM_ACT_SUIV: the chosen type
    // Items stored in the type's own table: neither table items nor their columns.
    db::Query items(&database, &transaction);
    items.setSql(QStringLiteral("select NUM_MOD_DON, TYPE_MOD_DON, LIB_MOD_DON from REF_MODELE_DON where "
                                "ACTIVITE_MOD_DON = :TYPE and NUM_PARENT_MOD_DON is null and TYPE_MOD_DON <> "
                                "'Tableau' order by ORDER_MOD_DON, NUM_MOD_DON"));
    items.setParam(QStringLiteral("TYPE"), typeNumber);
    items.open();
    for (items.first(); !items.eof(); items.next())
        rows << Mapping{QStringLiteral("C_") + items.fieldByName(QStringLiteral("NUM_MOD_DON"))->asString(),
                        {},
                        {},
                        QStringLiteral("( ") + items.fieldByName(QStringLiteral("TYPE_MOD_DON"))->asString()
                            + QStringLiteral(" ) ") + items.fieldByName(QStringLiteral("LIB_MOD_DON"))->asString()};
    items.close();
    return rows;
}

// Works and commits in a transaction of its own, so the identifiers stay cleared even if a later
// import is rolled back. An identifier left from another source could otherwise be matched by
// resolveContact(), which looks at ID_IMPORT_INDIV first.
void GenericImport::clearImportIdentifiers(db::Database& database)
{
    db::Transaction transaction(&database);
    db::Query clear(&database, &transaction);
    clear.setSql(QStringLiteral("update GEN_INDIV set ID_IMPORT_INDIV = null where ID_IMPORT_INDIV is not null"));
    clear.execSQL();
    transaction.commit();
}

// Removes blanks at the end and nowhere else: "Dupont  " becomes "Dupont", while a leading blank
// or a tab stays. A text made of blanks becomes empty, which importIndividuals() treats as a
// missing name.
QVariant GenericImport::TrimImportValue(const QVariant& value)
{
    if (!hasText(value))
        return value;
    QString text = value.toString();
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    if (end == text.size() && value.metaType().id() != QMetaType::QString)
        return value; // a number or a date keeps its type
    text.truncate(end);
    return text;
}

// Checks a value against the reference tables and gives back either the value itself or a null. An
// unknown reference therefore leaves its column empty and does not stop the contact from being
// imported. The checks run one query per reference column and source row.
QVariant GenericImport::ConvertIndivValue(const QString& destination, const QVariant& value)
{
    // Tells whether the query finds a row for the value. The query object is local to the call, so
    // its cursor is gone before the next look-up commits the transaction.
    auto found = [&](const QString& sql, const QVariant& parameter) {
        // The look-up transaction is committed first, so every look-up sees
        // what other users committed meanwhile.
        if (m_lookup.active())
            m_lookup.commit();
        m_lookup.start();
        db::Query lookup(&m_database, &m_lookup);
        lookup.setSql(sql);
        lookup.setParam(QStringLiteral("VALUE"), parameter);
        try {
            lookup.open();
        } catch (const db::DatabaseError&) {
            return false; // not a number for a numbered reference
        }
        return !lookup.isEmpty();
    };
    // The code is compared as text because a French commune code can start with a zero or hold a
    // letter, as in 01004 or 2A004.
    if (destination == QLatin1String("NUM_INSEE_COMMUNE_INDIV")) {
        if (!hasText(value))
            return {};
        return found(QStringLiteral("select 1 from REF_COMMUNE where NUM_INSEE_COM = :VALUE"), value.toString())
            ? value
            : QVariant();
    }
    // The comparison is exact: a lower-case m or a word such as Masculin gives a null.
    if (destination == QLatin1String("SEXE_INDIV")) {
        const QString text = value.toString();
        return text == QLatin1String("M") || text == QLatin1String("F") ? value : QVariant();
    }
    for (const Reference& reference : kReferences) {
        if (destination != QLatin1String(reference.destination))
            continue;
        if (!hasText(value))
            return {};
        return found(QStringLiteral("select 1 from REF_SP where NUM_REF_SP = :VALUE and NUM_CAT_REF_SP = %1")
                         .arg(reference.category),
                     value.toString())
            ? value
            : QVariant();
    }
    // Destinations without a rule above pass through unchanged.
    return value;
}

QString GenericImport::duplicateQuestion(const QString& name)
{
    return QStringLiteral("l'individu ") + name + QStringLiteral(" existe déjà ") + QLatin1Char('\n')
        + QStringLiteral("Voulez vous l'ajouter quand même ?");
}

QString GenericImport::missingContactWarning(const QString& value)
{
    return QStringLiteral("Erreur sur l'importation de dossiers :\nl'individu n°") + value
        + QStringLiteral(" n'existe pas !\n\nImportation annulée !\n");
}

// RDB$DATABASE has exactly one row in Firebird, so the query yields one number. Sequences stand
// outside transaction control: a number drawn for an import that is rolled back is not handed out
// again, and gaps are normal.
qint64 GenericImport::nextValue(const QString& generator)
{
    db::Query number(&m_database, &m_import);
    number.setSql(QStringLiteral("select next value for %1 from RDB$DATABASE").arg(db::quoteIdentifier(generator)));
    number.open();
    const qint64 value = number.fields().front()->value().toLongLong();
    number.close();
    return value;
}

// Looks for a contact that is already there and returns its NUM_INDIV, or an invalid value when
// there is none; importIdentifier is written on a match alone. A company is compared by name
// without regard to case, a person by exact name, first name and birth date. If several contacts
// match, the server picks one, as the query sets no order.
QVariant GenericImport::findContact(const QString& name, const QVariant& firstName, const QVariant& birthDate,
                                    bool company, QVariant* importIdentifier)
{
    db::Query find(&m_database, &m_import);
    if (company) {
        // Upper-cased on both sides, as the expression index has it.
        find.setSql(QStringLiteral("select first 1 NUM_INDIV, ID_IMPORT_INDIV from GEN_INDIV where "
                                   "UPPER(NOM_INDIV) = UPPER(:NOM) and SEQ_INDIV = 0"));
    } else {
        // An empty birth date is the same as none: "exactly the same" to a user.
        find.setSql(QStringLiteral("select first 1 NUM_INDIV, ID_IMPORT_INDIV from GEN_INDIV where NOM_INDIV = :NOM "
                                   "and PNOM_INDIV is not distinct from :PNOM and DAT_NAISS_INDIV is not distinct "
                                   "from :NAISS and SEQ_INDIV = 0"));
        // Empty texts are bound as null because "is not distinct from" treats two nulls as equal,
        // where a plain = would find no match for a person without a first name.
        find.setParam(QStringLiteral("PNOM"), hasText(firstName) ? firstName : QVariant());
        find.setParam(QStringLiteral("NAISS"), hasText(birthDate) ? dateValue(birthDate) : QVariant());
    }
    find.setParam(QStringLiteral("NOM"), name);
    find.open();
    if (find.isEmpty())
        return {};
    *importIdentifier = find.fieldByName(QStringLiteral("ID_IMPORT_INDIV"))->value();
    return find.fieldByName(QStringLiteral("NUM_INDIV"))->value();
}

// For each source row, decides whether it is a company, looks for an existing contact, asks if
// there is one, then either inserts a new contact or completes the identifier of the old one. Rows
// are handled in source order, and a contact inserted earlier in the run is found again by
// findContact(), as both work in m_import. A conversion or database error leaves the method at
// once and the remaining rows are not read.
void GenericImport::importIndividuals(extdb::Source* source, const QString& table, const QList<Mapping>& rows,
                                      const std::atomic_bool* cancelled)
{
    if (!source || table.isEmpty()) {
        m_sinks.line(NoIndividualsLine);
        return;
    }
    // A destination missing from the list gives an empty mapping, which the code below treats like
    // a row with no source and no value.
    auto mapped = [&](const char* destination) {
        for (const Mapping& row : rows)
            if (row.destination == QLatin1String(destination))
                return row;
        return Mapping{};
    };
    const Mapping name = mapped("NOM_INDIV");
    const Mapping firstName = mapped("PNOM_INDIV");
    const Mapping birthDate = mapped("DAT_NAISS_INDIV");
    const Mapping identifier = mapped("ID_IMPORT_INDIV");
    const Mapping company = mapped("EST_SOC_INDIV");
    // The check is made when a row needs the column, not up front. A source of companies alone can
    // thus leave first name and birth date unmapped, and the error comes with the first person.
    auto required = [](const Mapping& row) {
        if (row.source.isEmpty())
            throw db::DatabaseError(QStringLiteral("Aucune colonne source n'est associée à %1.").arg(row.destination));
        return row.source;
    };

    m_sinks.stage(IndividualsStage, source->rowCount(table));
    extdb::Reader reader = source->read(table);
    const QStringList columns = reader.columnNames();
    // The text of a boolean is not "1", so a boolean column is read with toBool(). In other
    // columns 1 means a company, and anything else, such as 2 or Oui, means a person.
    bool companyIsBoolean = false;
    if (!company.source.isEmpty())
        for (const extdb::Column& column : reader.columns())
            if (column.name == company.source)
                companyIsBoolean = column.isBoolean();
    const QString user = Session::current().userFullName;
    // Takes the first two characters of the department code: 75 gives A075 and 974 gives A097.
    const QString site = QStringLiteral("A0") + Session::current().departmentCode.left(2);

    qint64 count = 0;
    while (reader.next()) {
        // Counted before the row is checked, so the number in the result line is the row's place
        // in the source, skipped rows included.
        ++count;
        m_sinks.progress(count);
        // Stops between two rows. What was inserted before stays pending in m_import, and the
        // caller decides whether to keep it.
        if (cancelled && *cancelled)
            return;
        const QString cleanedName = TrimImportValue(sourceValue(reader, columns, required(name))).toString();
        // A row without a name is passed over with no result line.
        if (cleanedName.isEmpty())
            continue;
        bool isCompany = false;
        if (!company.source.isEmpty()) {
            const QVariant value = sourceValue(reader, columns, company.source);
            if (hasText(value))
                isCompany = companyIsBoolean ? value.toBool() : value.toString().trimmed() == QLatin1String("1");
        } else {
            isCompany = company.value == QLatin1String("1");
        }
        // Both stay invalid for a company, whose look-up uses the name alone.
        QVariant cleanedFirstName;
        QVariant cleanedBirthDate;
        if (!isCompany) {
            cleanedFirstName = TrimImportValue(sourceValue(reader, columns, required(firstName)));
            cleanedBirthDate = TrimImportValue(sourceValue(reader, columns, required(birthDate)));
        }
        QVariant identifierValue;
        if (!identifier.source.isEmpty()) {
            identifierValue = TrimImportValue(sourceValue(reader, columns, identifier.source));
            // Brings the identifier to its plain number form, so 007 is stored as 7; a text that
            // is not a whole number raises an error and ends the import.
            if (hasText(identifierValue))
                identifierValue = QString::number(identifierOf(identifierValue));
        }

        QVariant existingIdentifier;
        const QVariant existing =
            findContact(cleanedName, cleanedFirstName, cleanedBirthDate, isCompany, &existingIdentifier);
        bool add = !existing.isValid();
        if (!add) {
            // The two "to all" answers are members, so they hold for the following rows and for
            // later calls on the same object. A plain yes or no applies to this contact, and the
            // next duplicate asks again. A refusal does not skip the row: it goes on to the
            // identifier update below.
            if (m_yesToAll) {
                add = true;
            } else if (!m_noToAll) {
                const ui::MessageAnswer answer = m_sinks.ask(duplicateQuestion(cleanedName));
                m_yesToAll = answer == ui::MessageAnswer::YesToAll;
                m_noToAll = answer == ui::MessageAnswer::NoToAll;
                add = answer == ui::MessageAnswer::Yes || answer == ui::MessageAnswer::YesToAll;
            }
        }

        if (add) {
            QStringList names;
            QVariantList values;
            for (const Mapping& row : rows) {
                QVariant value;
                // Here a source column wins over a fixed value, the reverse of importFollowUps().
                // A row with neither is left out of the insert, so the column takes the default of
                // the table.
                if (row.source.isEmpty()) {
                    if (row.value.isEmpty())
                        continue;
                    value = row.value;
                } else {
                    value =
                        TrimImportValue(ConvertIndivValue(row.destination, sourceValue(reader, columns, row.source)));
                }
                // Uses the number form worked out above instead of the raw text of the source.
                if (row.destination == QLatin1String("ID_IMPORT_INDIV") && !row.source.isEmpty())
                    value = identifierValue;
                if (kDateDestinations.contains(row.destination))
                    value = dateValue(value);
                // The source may say true, 1 or something else; what is stored is 1 or 0 as
                // decided for this row, and an empty cell stays null.
                if (row.destination == QLatin1String("EST_SOC_INDIV") && !row.source.isEmpty())
                    value = hasText(value) ? QVariant(isCompany ? 1 : 0) : QVariant();
                names << row.destination;
                values << value;
            }
            // Adds a column that was not mapped and fills one that was mapped but came out empty;
            // a value that has text is kept. ARCHIVE_INDIV mapped to an empty cell becomes 0,
            // while a mapped 1 stays 1. It must run after the mapped columns are gathered.
            auto defaultFor = [&](const QString& column, const QVariant& value) {
                const qsizetype index = names.indexOf(column);
                if (index < 0) {
                    names << column;
                    values << value;
                } else if (!hasText(values[index])) {
                    values[index] = value;
                }
            };
            // Read once, so that a new contact has the same creation and modification time.
            const QDateTime now = QDateTime::currentDateTime();
            defaultFor(QStringLiteral("CONS_MOD_INDIV"), user);
            defaultFor(QStringLiteral("COD_SIT_INDIV"), site);
            defaultFor(QStringLiteral("SEQ_INDIV"), 0);
            defaultFor(QStringLiteral("ARCHIVE_INDIV"), 0);
            defaultFor(QStringLiteral("DAT_CRE_INDIV"), now);
            defaultFor(QStringLiteral("DAT_MOD_INDIV"), now);
            // Both lists get the key at the front, which keeps names and values in step. The
            // number is drawn here, so contacts that are not added use none up.
            names.prepend(QStringLiteral("NUM_INDIV"));
            values.prepend(nextValue(QStringLiteral("INC_NUM_INDIV")));
            insertRow(m_database, m_import, QStringLiteral("GEN_INDIV"), names, values);
        } else if (!hasText(existingIdentifier)) {
            db::Query keep(&m_database, &m_import);
            keep.setSql(QStringLiteral("update GEN_INDIV set ID_IMPORT_INDIV = :ID where NUM_INDIV = :NUM and "
                                       "SEQ_INDIV = 0"));
            keep.setParam(QStringLiteral("ID"),
                          QString::number(identifierOf(identifierValue.isValid() ? identifierValue
                                                                                 : QVariant(required(identifier)))));
            keep.setParam(QStringLiteral("NUM"), existing);
            keep.execSQL();
        }
        QString line = QStringLiteral("#") + QString::number(count)
            + (add ? QStringLiteral(": Importation de ") : QStringLiteral(": Mise à jour de ")) + cleanedName;
        // The first name of a company is read for this line alone, as it was not needed for the
        // look-up.
        if (!firstName.source.isEmpty())
            line += QLatin1Char(' ')
                + (isCompany ? TrimImportValue(sourceValue(reader, columns, firstName.source)) : cleanedFirstName)
                      .toString();
        m_sinks.line(line + QStringLiteral(" réalisée."));
    }
}

// Tries the value as an import identifier, then as a contact number. For 42, a contact whose
// ID_IMPORT_INDIV is 42 wins over the contact whose NUM_INDIV is 42. A value that is no whole
// number, an empty one included, gives an invalid result, which ends the follow-up import.
QVariant GenericImport::resolveContact(const QVariant& sourceValue)
{
    bool ok = false;
    const qint64 number = sourceValue.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return {};
    for (const char* sql : {"select first 1 NUM_INDIV from GEN_INDIV where ID_IMPORT_INDIV = :VALUE and SEQ_INDIV = 0",
                            "select first 1 NUM_INDIV from GEN_INDIV where NUM_INDIV = :VALUE and SEQ_INDIV = 0"}) {
        db::Query find(&m_database, &m_import);
        find.setSql(QLatin1String(sql));
        // The identifier is bound as text, in the same form importIndividuals() stores it, and the
        // contact number as an integer.
        if (std::strstr(sql, "ID_IMPORT_INDIV"))
            find.setParam(QStringLiteral("VALUE"), QString::number(number));
        else
            find.setParam(QStringLiteral("VALUE"), number);
        find.open();
        if (!find.isEmpty())
            return find.fieldByName(QStringLiteral("NUM_INDIV"))->value();
    }
    return {};
}

// Handles each source row in two passes: the follow-up's own columns go to GEN_SUIVI_INDIV, then
// the item columns go to the type's ATTR_ table under the same NUM_SUIV. typeNumber chooses that
// table and the item types, whatever NUM_ACT_SUIV holds, so the two must agree. The items of a
// type can be filled in from a source column but not from a fixed value.
void GenericImport::importFollowUps(extdb::Source* source, const QString& table, const QList<Mapping>& rows,
                                    int typeNumber, const std::atomic_bool* cancelled)
{
    if (!source || table.isEmpty()) {
        m_sinks.line(NoFollowUpsLine);
        return;
    }
    // The item types, for the "Date" items read day first.
    QHash<QString, QString> itemTypes;
    {
        db::Query items(&m_database, &m_import);
        items.setSql(QStringLiteral("select NUM_MOD_DON, TYPE_MOD_DON from REF_MODELE_DON where ACTIVITE_MOD_DON = "
                                    ":TYPE"));
        items.setParam(QStringLiteral("TYPE"), typeNumber);
        items.open();
        for (items.first(); !items.eof(); items.next())
            itemTypes.insert(QStringLiteral("C_") + items.fieldByName(QStringLiteral("NUM_MOD_DON"))->asString(),
                             items.fieldByName(QStringLiteral("TYPE_MOD_DON"))->asString());
    }
    // Anchored at both ends, so C_12 gives 12 and C_12X is taken by neither pass.
    static const QRegularExpression itemColumn(QStringLiteral("^C_(\\d+)$"));

    m_sinks.stage(FollowUpsStage, source->rowCount(table));
    extdb::Reader reader = source->read(table);
    const QStringList columns = reader.columnNames();
    qint64 count = 0;
    while (reader.next()) {
        ++count;
        m_sinks.progress(count);
        if (cancelled && *cancelled)
            return;
        QStringList names;
        QVariantList values;
        for (const Mapping& row : rows) {
            if (row.destination.startsWith(QLatin1String("C_")))
                continue;
            QVariant value;
            bool given = false;
            if (!row.source.isEmpty()) {
                value = sourceValue(reader, columns, row.source);
                given = true;
                if (row.destination == QLatin1String("NUM_INDIV_SUIV")) {
                    const QVariant contact = resolveContact(value);
                    // An unknown contact ends the whole import, not just this row. Follow-ups
                    // inserted before it stay pending in m_import for the caller to keep or roll
                    // back.
                    if (!contact.isValid()) {
                        m_sinks.warn(missingContactWarning(value.toString()));
                        return;
                    }
                    value = contact;
                }
            }
            if (!row.value.isEmpty()) {
                value = row.value; // a fixed value wins over the source on its row
                given = true;
            }
            // With neither a source nor a fixed value the column is left out, unless one of the
            // defaults below adds it.
            if (!given)
                continue;
            if (kDateDestinations.contains(row.destination))
                value = dateValue(value);
            names << row.destination;
            values << value;
        }
        // Same rule as in importIndividuals(): a missing or empty value gets the default, and a
        // value with text stays.
        auto defaultFor = [&](const QString& column, const QVariant& value) {
            const qsizetype index = names.indexOf(column);
            if (index < 0) {
                names << column;
                values << value;
            } else if (!hasText(values[index])) {
                values[index] = value;
            }
        };
        defaultFor(QStringLiteral("DATE_DEB_SUIV"), QDateTime::currentDateTime());
        defaultFor(QStringLiteral("SEQ_INDIV_SUIV"), 0);
        // Kept in a variable because the attribute row and the result line need the same number.
        const qint64 number = nextValue(QStringLiteral("INC_NUM_SUIVI"));
        names.prepend(QStringLiteral("NUM_SUIV"));
        values.prepend(number);
        insertRow(m_database, m_import, QStringLiteral("GEN_SUIVI_INDIV"), names, values);

        QStringList attributeNames{QStringLiteral("NUM_SUIV")};
        QVariantList attributeValues{number};
        // Stays false when the mapped items of the row are all empty, and then no attribute row is
        // written. If one item has a value, the empty ones go in beside it as nulls.
        bool anyValue = false;
        for (const Mapping& row : rows) {
            const QRegularExpressionMatch match = itemColumn.match(row.destination);
            if (!match.hasMatch() || row.source.isEmpty())
                continue;
            const QVariant raw = sourceValue(reader, columns, row.source);
            QVariant value;
            if (hasText(raw)) {
                // A date from the driver is first written day first, so that the parsing below
                // reads it like a typed one.
                QString text = raw.metaType().id() == QMetaType::QDate
                    ? raw.toDate().toString(QStringLiteral("dd/MM/yyyy"))
                    : raw.toString();
                // The French words for true and false are stored as 1 and 0; the match is exact,
                // so vrai in lower case stays as text.
                if (text == QLatin1String("Vrai"))
                    text = QStringLiteral("1");
                else if (text == QLatin1String("Faux"))
                    text = QStringLiteral("0");
                value = text;
                if (itemTypes.value(row.destination) == QLatin1String("Date")) {
                    // Two attempts, strict then loose. 05/03/2024 00:00 is read from its first ten
                    // characters. For 5/3/2024 00:00 those are "5/3/2024 0", which fails, so the
                    // part before the blank is read with one-digit days and months allowed. A text
                    // neither form fits is passed on as it is.
                    const QDate date = QDate::fromString(text.left(10), QStringLiteral("dd/MM/yyyy"));
                    const QDate loose =
                        QDate::fromString(text.section(QLatin1Char(' '), 0, 0), QStringLiteral("d/M/yyyy"));
                    value = date.isValid() ? QVariant(date) : loose.isValid() ? QVariant(loose) : QVariant(text);
                }
                anyValue = true;
            }
            // The column name is rebuilt from the item's number, never taken from the grid's text.
            attributeNames << QStringLiteral("C_") + match.captured(1);
            attributeValues << value;
        }
        // Comes after the follow-up's own insert, so the follow-up row exists before attributes
        // carry its number.
        if (anyValue)
            insertRow(m_database, m_import, QStringLiteral("ATTR_") + QString::number(typeNumber), attributeNames,
                      attributeValues);
        m_sinks.line(QStringLiteral("#") + QString::number(count) + QStringLiteral(": Importation du suivi N°")
                     + QString::number(number) + QStringLiteral(" réalisée."));
    }
}

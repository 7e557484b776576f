// Times the generic import over a database of 100,000 contacts: 20,000
// individuals (one in twenty already a contact, found by the duplicate search
// and kept with its import identifier), then 20,000 follow-ups of a type with
// five attribute items, read from an SQLite file through the ODBC driver.
// Beside it, on an identical database, the same statements run bare through
// platform/db from values already in memory: per row the duplicate search,
// the reference look-ups with their commits, the generator and the inserts,
// without the source, the pane, the progress or any hand-over to a window.
// Target: at least 1,000 source rows per second, and at least 0.8 of the bare
// sequence's rate.

#include "bench/common/quick_mode.h"
#include "modules/analysis/GenericImport.h"

#include "core/framework/Session.h"
#include "core/framework/UAttribTableGenerator.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/extdb/connection_string.h"
#include "platform/extdb/source.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// bare() and outcome() spell the attribute table out as ATTR_900050, so a change of this number
// must reach them too.
constexpr int kType = 900050; // the follow-up type of the run
// Must equal the '1940-01-01' in makeDatabase's block: the duplicate search compares birth dates,
// and a shift of one day would turn the planned duplicates into new contacts.
const QDate kFirstContactBirth(1940, 1, 1);

// One source row of individuals. makeSource writes it out as text for the import, while bare()
// binds the same fields directly, so both sides start from the same values.
struct Individual {
    qint64 identifier;
    QString name;
    QString firstName;
    QDate birth;
    QString street;
    QString postcode;
    QString insee; // one in three a known commune
    QString legalForm; // one in two a known reference
    QString nationality; // one in two a known reference
    QString mail;
    QString sex;
};

// One source row of follow-ups. The contact is named by Individual::identifier, not by its number
// in the database, so it can be resolved only once the individuals have been stored with their
// import identifiers.
struct FollowUp {
    qint64 contactIdentifier;
    QDate start;
    QString administrative;
    QString remark;
    QDate entry; // "Date" item
    bool helped; // "Oui/Non" item, "Vrai" or "Faux" in the source
    QString note; // "Texte" item
    int count; // "Entier" item
    double amount; // "Flottant" item
};

// Mirrors 'FAMILLE' || mod(:i, 5000) in makeDatabase. Names repeat: contacts 1 and 5001 are both
// FAMILLE1, and 100,000 contacts put 20 on each name, so first name and birth date have to settle
// a match.
QString familyName(int number)
{
    return QStringLiteral("FAMILLE") + QString::number(number % 5000);
}

// The source rows; every twentieth individual is an existing contact exactly.
std::vector<Individual> makeIndividuals(int rows, int contacts)
{
    std::vector<Individual> individuals;
    individuals.reserve(rows);
    for (int k = 1; k <= rows; ++k) {
        Individual row;
        // Identifiers start at 500001 and are unique in the run, which lets a follow-up point at
        // exactly one row.
        row.identifier = 500000 + k;
        if (k % 20 == 0) {
            // Gives a number from 1 to contacts, the range makeDatabase fills. Row 20 becomes
            // contact 141: FAMILLE141, Prenom141, born 141 days after the first date. With the
            // sizes main passes, no contact is picked twice, so each duplicate meets a contact
            // without an import identifier.
            const int contact = (k * 7) % contacts + 1;
            row.name = familyName(contact);
            row.firstName = QStringLiteral("Prenom") + QString::number(contact);
            row.birth = kFirstContactBirth.addDays(contact % 20000);
        } else {
            row.name = familyName(k);
            // Existing contacts are all called Prenom plus a number, so an Import first name
            // cannot match one of them, and the row number keeps the new rows apart from each
            // other.
            row.firstName = QStringLiteral("Import") + QString::number(k);
            row.birth = QDate(1950, 1, 1).addDays(k % 15000);
        }
        row.street = QStringLiteral("%1 rue des Champs").arg(k % 200 + 1);
        // Pads to three digits, so row 7 gets 01007 and row 1000 gets 01000.
        row.postcode = QStringLiteral("01%1").arg(k % 1000, 3, 10, QLatin1Char('0'));
        // 01053 is the commune makeDatabase inserts. The other code is there to make the look-up
        // come back empty, which both sides must pay for as well.
        row.insee = k % 3 == 0 ? QStringLiteral("01053") : QStringLiteral("01999");
        row.legalForm = k % 2 == 0 ? QStringLiteral("201099") : QStringLiteral("201000");
        // Known on odd rows, where the legal form is known on even ones, so a new contact has one
        // reference found and the other not.
        row.nationality = k % 2 == 1 ? QStringLiteral("105099") : QStringLiteral("105000");
        row.mail = QStringLiteral("contact%1@example.org").arg(k);
        row.sex = k % 2 == 0 ? QStringLiteral("M") : QStringLiteral("F");
        individuals.push_back(row);
    }
    return individuals;
}

std::vector<FollowUp> makeFollowUps(int rows, const std::vector<Individual>& individuals)
{
    std::vector<FollowUp> followUps;
    followUps.reserve(rows);
    for (int k = 1; k <= rows; ++k) {
        FollowUp row;
        // Spreads the follow-ups over the individuals: the first goes to index 13, identifier
        // 500014. As 13 shares no factor with 20,000 or 200, equal row counts give every
        // individual one follow-up. The list must not be empty, because its size is the divisor.
        row.contactIdentifier = individuals[(k * 13) % individuals.size()].identifier;
        row.start = QDate(2020, 1, 1).addDays(k % 1500);
        row.administrative = QStringLiteral("ADM%1").arg(k);
        row.remark = QStringLiteral("Suivi importé n°%1").arg(k);
        row.entry = QDate(2019, 6, 1).addDays(k % 900);
        row.helped = k % 3 == 0;
        row.note = QStringLiteral("Remarque %1").arg(k);
        row.count = k % 50;
        // Steps of a quarter from 0 to 249.75. Binary floating point holds these exactly, so no
        // rounding creeps in on the way through SQLite or text.
        row.amount = (k % 1000) / 4.0;
        followUps.push_back(row);
    }
    return followUps;
}

// Writes 2 January 2020 as 02/01/2020.
QString dayFirst(const QDate& date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// Runs one or more statements separated by semicolons and throws on the first failure. SQLite
// allocates the message, so its text is copied before it is freed and the exception carries the
// copy.
void sqliteExec(sqlite3* file, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(file, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "sqlite3_exec failed";
        sqlite3_free(message);
        throw std::runtime_error(text);
    }
}

// Indexes count from 1, as SQLite has them. SQLITE_TRANSIENT makes SQLite take its own copy of the
// bytes, which is needed because the UTF-8 buffer dies when this method returns, before the
// statement is stepped.
void bindText(sqlite3_stmt* statement, int index, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    sqlite3_bind_text(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

// For statements that return no rows: anything but SQLITE_DONE is an error. The reset makes the
// statement ready for the next row; old bindings survive it, so the callers bind all parameters
// again.
void step(sqlite3_stmt* statement)
{
    if (sqlite3_step(statement) != SQLITE_DONE)
        throw std::runtime_error("sqlite3_step failed");
    sqlite3_reset(statement);
}

// The outside file the user would choose: dates as day-first text, as a
// French spreadsheet export has them.
void makeSource(const QString& path, const std::vector<Individual>& individuals, const std::vector<FollowUp>& followUps)
{
    // A file left by an earlier run already has both tables, and creating them again would fail.
    QFile::remove(path);
    sqlite3* file = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &file) != SQLITE_OK)
        throw std::runtime_error("cannot create the SQLite source");
    // The closing "begin" puts all the inserts into one transaction, ended by the "commit" below.
    // Without it SQLite would commit after every row, and making the file would take far longer.
    sqliteExec(file,
               "create table INDIVIDUS (ID integer, NOM text, PRENOM text, NAISS text, SOC text, SEXE text, "
               "RUE text, CP text, INSEE text, FORMJUR text, NAT text, MAIL text);"
               "create table SUIVIS (INDIV integer, DEBUT text, ADM text, OBS text, ENTREE text, AIDE text, "
               "REM text, NB integer, MONTANT real);"
               "begin");
    sqlite3_stmt* insert = nullptr;
    // SOC is the literal '0' and takes no parameter, so the twelve columns have eleven bindings
    // and the indexes after NAISS lag the column positions by one: SEXE is the sixth column but
    // parameter 5.
    sqlite3_prepare_v2(file, "insert into INDIVIDUS values (?, ?, ?, ?, '0', ?, ?, ?, ?, ?, ?, ?)", -1, &insert,
                       nullptr);
    for (const Individual& row : individuals) {
        sqlite3_bind_int64(insert, 1, row.identifier);
        bindText(insert, 2, row.name);
        bindText(insert, 3, row.firstName);
        bindText(insert, 4, dayFirst(row.birth));
        bindText(insert, 5, row.sex);
        bindText(insert, 6, row.street);
        bindText(insert, 7, row.postcode);
        bindText(insert, 8, row.insee);
        bindText(insert, 9, row.legalForm);
        bindText(insert, 10, row.nationality);
        bindText(insert, 11, row.mail);
        step(insert);
    }
    sqlite3_finalize(insert);
    // The variable is reused for the second table, which is why the first statement is finalized
    // before this line.
    sqlite3_prepare_v2(file, "insert into SUIVIS values (?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
    for (const FollowUp& row : followUps) {
        sqlite3_bind_int64(insert, 1, row.contactIdentifier);
        bindText(insert, 2, dayFirst(row.start));
        bindText(insert, 3, row.administrative);
        bindText(insert, 4, row.remark);
        bindText(insert, 5, dayFirst(row.entry));
        // The source has the yes/no item as words, which the import must translate; bare() binds 1
        // or 0 for the same value.
        bindText(insert, 6, row.helped ? QStringLiteral("Vrai") : QStringLiteral("Faux"));
        bindText(insert, 7, row.note);
        sqlite3_bind_int(insert, 8, row.count);
        sqlite3_bind_double(insert, 9, row.amount);
        step(insert);
    }
    sqlite3_finalize(insert);
    sqliteExec(file, "commit");
    sqlite3_close(file);
}

// A fresh database with the references the rows point at, the follow-up type
// with its five items and generated attribute table, and the contacts, made
// by the server in one block.
std::unique_ptr<db::Database> makeDatabase(int contacts)
{
    auto database = testdb::EmbeddedTestDatabase::connect(testdb::EmbeddedTestDatabase::freshCopy());
    // Literals go through fromUtf8 because some labels carry accents.
    auto exec = [&](const char* sql, const QVariantList& params = {}) {
        testdb::execute(*database, QString::fromUtf8(sql), params);
    };
    exec("insert into REF_COMMUNE (NUM_INSEE_COM, LIBELLE_COM) values ('01053', 'BOURG')");
    exec("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values (201099, 201, 'GAEC')");
    exec("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values (105099, 105, 'Française')");
    // The type number goes into both REF_SP and REF_SUIVI; the two rows together make the
    // follow-up type.
    exec("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values (?, 900, 'Import')", {kType});
    exec("insert into REF_SUIVI (NUM_ACT_SUIV, CODE_DEP_SUIV) values (?, 'IMP')", {kType});
    const char* items[][2] = {{"Date d'entrée", "Date"},
                              {"Aidé", "Oui/Non"},
                              {"Remarque", "Texte"},
                              {"Nombre", "Entier"},
                              {"Montant", "Flottant"}};
    int order = 1;
    // Items are numbered 501 to 505 in this order. Their numbers reappear as the columns C_501 to
    // C_505 in followUpMapping and in bare(), so adding or reordering items means changing those
    // lists as well.
    for (const auto& [label, kind] : items) {
        exec("insert into REF_MODELE_DON (NUM_MOD_DON, ACTIVITE_MOD_DON, LIB_MOD_DON, TYPE_MOD_DON, ORDER_MOD_DON) "
             "values (?, ?, ?, ?, ?)",
             {500 + order, kType, QString::fromUtf8(label), QString::fromUtf8(kind), order});
        ++order;
    }
    // Has to come after the items are stored, since the attribute table is generated from them.
    TAttribTableGenerator::run(*database, {QStringLiteral("USERPUBLIC"), QString()});
    // Counts from 1 to N, so that contact i has the name, first name and birth date
    // makeIndividuals works out for the same number. The numbers come from the generator that
    // later inserts also draw on, so the two cannot collide. ID_IMPORT_INDIV stays null, which
    // leaves a duplicate free to receive its identifier.
    exec("execute block (N integer = ?) as declare i integer = 1; begin while (:i <= :N) do begin "
         "insert into GEN_INDIV (NUM_INDIV, COD_SIT_INDIV, NOM_INDIV, PNOM_INDIV, DAT_NAISS_INDIV, EST_SOC_INDIV, "
         "SEXE_INDIV, RUE_INDIV, COD_POS_INDIV) values (next value for INC_NUM_INDIV, 'A001', "
         "'FAMILLE' || mod(:i, 5000), 'Prenom' || :i, dateadd(mod(:i, 20000) day to date '1940-01-01'), 0, 'M', "
         "'1 place de la Mairie', '01000'); i = :i + 1; end end",
         {contacts});
    return database;
}

// Starts from the rows the import itself offers and fills in the source column where the
// destination is listed here. A destination with no counterpart in those rows is passed over
// silently, so a misspelt name leaves its column unmapped.
QList<GenericImport::Mapping> individualMapping()
{
    const std::pair<const char*, const char*> sources[] = {
        {"ID_IMPORT_INDIV", "ID"},    {"NOM_INDIV", "NOM"},     {"PNOM_INDIV", "PRENOM"},
        {"DAT_NAISS_INDIV", "NAISS"}, {"EST_SOC_INDIV", "SOC"}, {"SEXE_INDIV", "SEXE"},
        {"RUE_INDIV", "RUE"},         {"COD_POS_INDIV", "CP"},  {"NUM_INSEE_COMMUNE_INDIV", "INSEE"},
        {"FORMJUR_INDIV", "FORMJUR"}, {"NUM_NAT_INDIV", "NAT"}, {"MAIL_INDIV", "MAIL"}};
    QList<GenericImport::Mapping> rows = GenericImport::individualRows();
    for (GenericImport::Mapping& row : rows)
        for (const auto& [destination, column] : sources)
            if (row.destination == QLatin1String(destination))
                row.source = QLatin1String(column);
    return rows;
}

// Needs the type and its items to exist already, because the rows are asked for by type and the C_
// columns stand for its items.
QList<GenericImport::Mapping> followUpMapping(db::Database& database)
{
    db::Transaction read(&database);
    QList<GenericImport::Mapping> rows = GenericImport::followUpRows(database, read, kType);
    read.commit();
    const std::pair<const char*, const char*> sources[] = {
        {"DATE_DEB_SUIV", "DEBUT"}, {"NUM_INDIV_SUIV", "INDIV"}, {"NUM_ADM_SUIV", "ADM"}, {"OBS_SUIV", "OBS"},
        {"C_501", "ENTREE"},        {"C_502", "AIDE"},           {"C_503", "REM"},        {"C_504", "NB"},
        {"C_505", "MONTANT"}};
    for (GenericImport::Mapping& row : rows) {
        for (const auto& [destination, column] : sources)
            if (row.destination == QLatin1String(destination))
                row.source = QLatin1String(column);
        // This destination has no source column and takes a constant instead, the same "1" that
        // bare() inserts.
        if (row.destination == QLatin1String("NUM_CONS_SUIV"))
            row.value = QStringLiteral("1");
    }
    return rows;
}

// Seconds per phase. The commit is kept apart because it covers both phases, but total() includes
// it, and the rates compared with the target come from total().
struct Timing {
    double individualsSeconds = 0;
    double followUpsSeconds = 0;
    double commitSeconds = 0;
    double total() const { return individualsSeconds + followUpsSeconds + commitSeconds; }
};

// Reads the timer without stopping it, so the callers restart it between phases.
double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

Timing throughGenericImport(db::Database& database, const QString& sourcePath, int& questions)
{
    // The mappings are prepared before the timer starts and do not count towards the import's
    // time.
    const QList<GenericImport::Mapping> individuals = individualMapping();
    const QList<GenericImport::Mapping> followUps = followUpMapping(database);
    db::Transaction transaction(&database);
    transaction.start();
    db::Transaction lookup(&database);
    // Look-ups get a transaction of their own, with the import's own parameters, so that
    // committing it between look-ups leaves the imported rows uncommitted in the main one.
    lookup.setParams(GenericImport::LookupTransactionParams);
    QStringList lines;
    QStringList warnings;
    // The user answers "Non à tout" at the first duplicate: every later one
    // is kept with its import identifier without a question.
    GenericImport import(database, transaction, lookup,
                         {[&](const QString& line) { lines << line; }, [](const QString&, qint64) {}, [](qint64) {},
                          [&](const QString&) {
                              // Counts the questions really asked, which main prints: after "no to
                              // all", later duplicates should not raise it.
                              ++questions;
                              return ui::MessageAnswer::NoToAll;
                          },
                          [&](const QString& warning) { warnings << warning; }});
    Timing timing;
    QElapsedTimer timer;
    timer.start();
    // Opening the source falls inside the individuals' time, a cost the bare sequence does not
    // have.
    extdb::Source source(extdb::sqliteConnectionString(sourcePath));
    import.importIndividuals(&source, QStringLiteral("INDIVIDUS"), individuals);
    timing.individualsSeconds = seconds(timer);
    timer.restart();
    import.importFollowUps(&source, QStringLiteral("SUIVIS"), followUps, kType);
    timing.followUpsSeconds = seconds(timer);
    timer.restart();
    // One commit covers both phases. The follow-ups run in the same transaction as the individuals
    // and so can find contacts that are not committed yet.
    transaction.commit();
    // The last look-up may leave its transaction open; ending it belongs to the commit time.
    if (lookup.active())
        lookup.commit();
    timing.commitSeconds = seconds(timer);
    // A warning ends the benchmark instead of giving a figure, as rows may then have been treated
    // differently from those of the bare sequence.
    if (!warnings.isEmpty())
        throw std::runtime_error(warnings.first().toStdString());
    return timing;
}

// The reference look-up as the import makes it: the look-up transaction
// committed and started again first.
bool lookUp(db::Database& database, db::Transaction& lookup, const QString& sql, const QString& value)
{
    // Committing here and not after the query means that one look-up stays open between calls; the
    // next call or the end of bare() closes it. The cost of a commit per look-up is part of what
    // is measured.
    if (lookup.active())
        lookup.commit();
    lookup.start();
    db::Query query(&database, &lookup);
    query.setSql(sql);
    query.setParam(QStringLiteral("VALUE"), value);
    // A database error while opening counts as "not found", so the caller stores null for the
    // reference and goes on with the row.
    try {
        query.open();
    } catch (const db::DatabaseError&) {
        return false;
    }
    return !query.isEmpty();
}

// The SQL must return one row with the number in its first field. RDB$DATABASE has exactly one
// row, which makes it fit for this. Firebird generators stand outside transactions, so a number
// drawn is not given back on a rollback.
qint64 nextValue(db::Database& database, db::Transaction& transaction, const char* sql)
{
    db::Query number(&database, &transaction);
    number.setSql(QLatin1String(sql));
    number.open();
    const qint64 value = number.fields().front()->value().toLongLong();
    number.close();
    return value;
}

// Numbers the parameters by column position: table T with columns A and B gives "insert into T (A,
// B) values (:P0, :P1)". insert() below relies on this naming.
QString insertSql(const char* table, const QStringList& columns)
{
    QStringList params;
    for (int index = 0; index < columns.size(); ++index)
        params << QStringLiteral(":P%1").arg(index);
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(QLatin1String(table), columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
}

// The values must stand in the order of the columns given to insertSql, because position is the
// sole link between the two. The query object is new for each row.
void insert(db::Database& database, db::Transaction& transaction, const QString& sql, const QVariantList& values)
{
    db::Query query(&database, &transaction);
    query.setSql(sql);
    for (int index = 0; index < values.size(); ++index)
        query.setParam(QStringLiteral("P%1").arg(index), values[index]);
    query.execSQL();
}

// The same statements in the same order with the same values, the rows
// taken from memory.
Timing bare(db::Database& database, const std::vector<Individual>& individuals, const std::vector<FollowUp>& followUps,
            const QStringList& lookupParams = {})
{
    // Both come from the session, which main fills beforehand. Department 01 gives the site A001,
    // the same code makeDatabase gives its contacts.
    const QString user = Session::current().userFullName;
    const QString site = QStringLiteral("A0") + Session::current().departmentCode.left(2);
    // The three insert texts are built before the timer starts. The value lists in the loops below
    // follow these column orders one for one: a column added here needs its value at the same
    // place there.
    const QString contactInsert =
        insertSql("GEN_INDIV",
                  {QStringLiteral("NUM_INDIV"), QStringLiteral("RUE_INDIV"), QStringLiteral("COD_POS_INDIV"),
                   QStringLiteral("NUM_INSEE_COMMUNE_INDIV"), QStringLiteral("MAIL_INDIV"),
                   QStringLiteral("EST_SOC_INDIV"), QStringLiteral("NOM_INDIV"), QStringLiteral("PNOM_INDIV"),
                   QStringLiteral("SEXE_INDIV"), QStringLiteral("FORMJUR_INDIV"), QStringLiteral("DAT_NAISS_INDIV"),
                   QStringLiteral("NUM_NAT_INDIV"), QStringLiteral("ID_IMPORT_INDIV"), QStringLiteral("CONS_MOD_INDIV"),
                   QStringLiteral("COD_SIT_INDIV"), QStringLiteral("SEQ_INDIV"), QStringLiteral("ARCHIVE_INDIV"),
                   QStringLiteral("DAT_CRE_INDIV"), QStringLiteral("DAT_MOD_INDIV")});
    const QString followUpInsert =
        insertSql("GEN_SUIVI_INDIV",
                  {QStringLiteral("NUM_SUIV"), QStringLiteral("DATE_DEB_SUIV"), QStringLiteral("NUM_CONS_SUIV"),
                   QStringLiteral("NUM_ACT_SUIV"), QStringLiteral("NUM_INDIV_SUIV"), QStringLiteral("NUM_ADM_SUIV"),
                   QStringLiteral("OBS_SUIV"), QStringLiteral("SEQ_INDIV_SUIV")});
    const QString attributeInsert =
        insertSql("ATTR_900050",
                  {QStringLiteral("NUM_SUIV"), QStringLiteral("C_501"), QStringLiteral("C_502"),
                   QStringLiteral("C_503"), QStringLiteral("C_504"), QStringLiteral("C_505")});

    db::Transaction transaction(&database);
    transaction.start();
    db::Transaction lookup(&database);
    lookup.setParams(lookupParams);
    Timing timing;
    QElapsedTimer timer;
    timer.start();
    for (const Individual& row : individuals) {
        db::Query find(&database, &transaction);
        // Runs in the main transaction and so also sees contacts inserted earlier in this run. "is
        // not distinct from" lets a null match a null, which "=" would not do.
        find.setSql(QStringLiteral("select first 1 NUM_INDIV, ID_IMPORT_INDIV from GEN_INDIV where NOM_INDIV = :NOM "
                                   "and PNOM_INDIV is not distinct from :PNOM and DAT_NAISS_INDIV is not distinct "
                                   "from :NAISS and SEQ_INDIV = 0"));
        find.setParam(QStringLiteral("PNOM"), row.firstName);
        find.setParam(QStringLiteral("NAISS"), row.birth);
        find.setParam(QStringLiteral("NOM"), row.name);
        find.open();
        const bool exists = !find.isEmpty();
        QVariant existing;
        QVariant existingIdentifier;
        if (exists) {
            // The values are copied out before the query is closed, since they are needed for the
            // update further down.
            existing = find.fieldByName(QStringLiteral("NUM_INDIV"))->value();
            existingIdentifier = find.fieldByName(QStringLiteral("ID_IMPORT_INDIV"))->value();
        }
        find.close();
        if (!exists) {
            // References are looked up for new contacts only. A code not found is stored as null:
            // row 1 loses its commune and legal form but keeps nationality 105099.
            const bool commune = lookUp(
                database, lookup, QStringLiteral("select 1 from REF_COMMUNE where NUM_INSEE_COM = :VALUE"), row.insee);
            const bool legalForm =
                lookUp(database, lookup,
                       QStringLiteral("select 1 from REF_SP where NUM_REF_SP = :VALUE and NUM_CAT_REF_SP = 201"),
                       row.legalForm);
            const bool nationality =
                lookUp(database, lookup,
                       QStringLiteral("select 1 from REF_SP where NUM_REF_SP = :VALUE and NUM_CAT_REF_SP = 105"),
                       row.nationality);
            // Taken once, so that creation and modification times are equal.
            const QDateTime now = QDateTime::currentDateTime();
            // The braces are evaluated first, so the generator is read before the insert statement
            // runs.
            insert(database, transaction, contactInsert,
                   {nextValue(database, transaction, "select next value for INC_NUM_INDIV from RDB$DATABASE"),
                    row.street, row.postcode, commune ? QVariant(row.insee) : QVariant(), row.mail, 0, row.name,
                    row.firstName, row.sex, legalForm ? QVariant(row.legalForm) : QVariant(), row.birth,
                    nationality ? QVariant(row.nationality) : QVariant(), QString::number(row.identifier), user, site,
                    0, 0, now, now});
        } else if (existingIdentifier.isNull() || existingIdentifier.toString().isEmpty()) {
            // The contact is otherwise left alone and just gets the import identifier, and this
            // only if it had none. Row 20 writes 500020 on contact 141; without this its follow-up
            // would find no contact.
            db::Query keep(&database, &transaction);
            keep.setSql(QStringLiteral("update GEN_INDIV set ID_IMPORT_INDIV = :ID where NUM_INDIV = :NUM and "
                                       "SEQ_INDIV = 0"));
            keep.setParam(QStringLiteral("ID"), QString::number(row.identifier));
            keep.setParam(QStringLiteral("NUM"), existing);
            keep.execSQL();
        }
    }
    timing.individualsSeconds = seconds(timer);
    timer.restart();
    for (const FollowUp& row : followUps) {
        db::Query find(&database, &transaction);
        find.setSql(
            QStringLiteral("select first 1 NUM_INDIV from GEN_INDIV where ID_IMPORT_INDIV = :VALUE and SEQ_INDIV = 0"));
        find.setParam(QStringLiteral("VALUE"), QString::number(row.contactIdentifier));
        find.open();
        // Every identifier was stored in the loop above, either by the insert or by the update, so
        // an empty result means the two phases no longer fit together.
        if (find.isEmpty())
            throw std::runtime_error("a follow-up's contact is missing from the bare sequence");
        const QVariant contact = find.fieldByName(QStringLiteral("NUM_INDIV"))->value();
        find.close();
        // The same number goes into the follow-up and its attribute row, and is what ties the two
        // together.
        const qint64 number = nextValue(database, transaction, "select next value for INC_NUM_SUIVI from RDB$DATABASE");
        insert(database, transaction, followUpInsert,
               {number, row.start, QStringLiteral("1"), QString::number(kType), contact, row.administrative, row.remark,
                0});
        // Numbers are bound as text. QString::number keeps six significant digits by default,
        // which is enough for the largest amount, 249.75.
        insert(database, transaction, attributeInsert,
               {number, row.entry, row.helped ? QStringLiteral("1") : QStringLiteral("0"), row.note,
                QString::number(row.count), QString::number(row.amount)});
    }
    timing.followUpsSeconds = seconds(timer);
    timer.restart();
    transaction.commit();
    if (lookup.active())
        lookup.commit();
    timing.commitSeconds = seconds(timer);
    return timing;
}

// What the run left, to check both sides did the same work.
QString outcome(db::Database& database)
{
    // Compares counts, not contents. In a full run 1,000 of the 20,000 individuals are existing
    // contacts, so 19,000 contacts are added, while 20,000 identifiers, follow-ups and attribute
    // rows are. One string lets main both print the result and test it for equality.
    return testdb::firstValue(database,
                              QStringLiteral("select (select count(*) from GEN_INDIV) || ' contacts, ' || (select "
                                             "count(*) from GEN_INDIV where ID_IMPORT_INDIV is not null) || ' with "
                                             "an import identifier, ' || (select count(*) from GEN_SUIVI_INDIV) || "
                                             "' follow-ups, ' || (select count(*) from ATTR_900050) || ' attribute "
                                             "rows' from RDB$DATABASE"))
        .toString();
}

// Reading the source alone through the ODBC driver, every value of every row.
double readingAlone(const QString& sourcePath)
{
    // The time includes opening the source, as it does in throughGenericImport.
    QElapsedTimer timer;
    timer.start();
    extdb::Source source(extdb::sqliteConnectionString(sourcePath));
    qint64 values = 0;
    for (const char* table : {"INDIVIDUS", "SUIVIS"}) {
        extdb::Reader reader = source.read(QLatin1String(table));
        const int columns = int(reader.columns().size());
        while (reader.next())
            for (int column = 0; column < columns; ++column)
                values += reader.value(column).isValid() ? 1 : 0;
    }
    // The count cannot be negative, so the elapsed time is what comes back; the test gives the
    // values read a use.
    return values >= 0 ? seconds(timer) : 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as it comes, also into a file
    const int contacts = bench::sized(100000, 2000);
    const int individualRows = bench::sized(20000, 200);
    const int followUpRows = bench::sized(20000, 200);
    // Set before either run, because bare() writes the user and the site into each new contact.
    Session::current().userFullName = QStringLiteral("Paul MARTIN");
    Session::current().departmentCode = QStringLiteral("01");

    const std::vector<Individual> individuals = makeIndividuals(individualRows, contacts);
    const std::vector<FollowUp> followUps = makeFollowUps(followUpRows, individuals);
    // SQLite creates the file but not its folder, so the folder has to exist before makeSource is
    // called.
    QDir().mkpath(bench::dataFolder(QStringLiteral("tamro-bench-import")));
    const QString sourcePath =
        QDir(bench::dataFolder(QStringLiteral("tamro-bench-import"))).filePath(QStringLiteral("source.sqlite"));

    QElapsedTimer timer;
    timer.start();
    makeSource(sourcePath, individuals, followUps);
    std::printf("SQLite source: %d individuals, %d follow-ups with five attribute columns, made in %.1f s\n",
                individualRows, followUpRows, seconds(timer));
    timer.restart();
    // Identical databases, so that neither run meets the other's rows.
    auto bareDatabase = makeDatabase(contacts);
    auto importDatabase = makeDatabase(contacts);
    auto readOnlyLookupDatabase = makeDatabase(contacts);
    std::printf("Three databases of %d contacts each, made in %.1f s\n", contacts, seconds(timer));

    const double reading = readingAlone(sourcePath);
    const Timing statements = bare(*bareDatabase, individuals, followUps);
    // For comparison only: the same statements with the look-ups in a
    // read-only read-committed transaction, whose commit writes nothing.
    const Timing readOnlyLookups = bare(*readOnlyLookupDatabase, individuals, followUps,
                                        {QStringLiteral("read"), QStringLiteral("read_committed"),
                                         QStringLiteral("rec_version"), QStringLiteral("nowait")});
    int questions = 0;
    const Timing imported = throughGenericImport(*importDatabase, sourcePath, questions);

    const QString bareOutcome = outcome(*bareDatabase);
    const QString importOutcome = outcome(*importDatabase);
    std::printf("Bare statements left %s\n", qPrintable(bareOutcome));
    std::printf("The import left      %s (%d duplicate question asked)\n", qPrintable(importOutcome), questions);
    // Rates say nothing if the work differed, so this comes before any of them is printed. Exit
    // status 2 marks this case.
    if (bareOutcome != importOutcome) {
        std::printf("The two runs did not do the same work\n");
        return 2;
    }

    const int rows = individualRows + followUpRows;
    // Returns 0 for a time of zero instead of dividing by it; 20,000 rows in 8 s give 2,500
    // rows/s.
    auto rate = [](int count, double time) { return time > 0 ? count / time : 0.0; };
    std::printf("Reading the source alone through ODBC: %.2f s, %.0f rows/s\n", reading, rate(rows, reading));
    std::printf("Bare statements: individuals %.2f s (%.0f rows/s), follow-ups %.2f s (%.0f rows/s), commit %.2f s\n",
                statements.individualsSeconds, rate(individualRows, statements.individualsSeconds),
                statements.followUpsSeconds, rate(followUpRows, statements.followUpsSeconds), statements.commitSeconds);
    std::printf("Generic import:  individuals %.2f s (%.0f rows/s), follow-ups %.2f s (%.0f rows/s), commit %.2f s\n",
                imported.individualsSeconds, rate(individualRows, imported.individualsSeconds),
                imported.followUpsSeconds, rate(followUpRows, imported.followUpsSeconds), imported.commitSeconds);
    std::printf("Bare statements, read-only look-up transaction (for comparison): individuals %.2f s (%.0f rows/s), "
                "follow-ups %.2f s (%.0f rows/s), commit %.2f s, %.0f rows/s in all\n",
                readOnlyLookups.individualsSeconds, rate(individualRows, readOnlyLookups.individualsSeconds),
                readOnlyLookups.followUpsSeconds, rate(followUpRows, readOnlyLookups.followUpsSeconds),
                readOnlyLookups.commitSeconds, rate(rows, readOnlyLookups.total()));
    // Both rates cover all source rows over the total time, commit included. If the import takes
    // 25 s for 40,000 rows and the bare statements 20 s, the rates are 1,600 and 2,000 and the
    // ratio is 0.8, which just meets the target.
    const double bareRate = rate(rows, statements.total());
    const double importRate = rate(rows, imported.total());
    const double ratio = bareRate > 0 ? importRate / bareRate : 0;
    std::printf("%d source rows over %d contacts: generic import %.0f rows/s, bare statements %.0f rows/s, ratio "
                "%.2f x (target: at least 1000 rows/s and 0.80 x)\n",
                rows, contacts, importRate, bareRate, ratio);
    // Both conditions must hold: a fast machine can pass the first while the import still adds too
    // much of its own work, which the ratio shows.
    const bool met = importRate >= 1000 && ratio >= 0.8;
    std::printf("%s\n", met ? "Target met" : "Target missed");
    return met ? 0 : bench::missedTarget(1);
}

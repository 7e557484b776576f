/*
 * Turns each source row into a membership of an intercommunality, creating the intercommunality
 * first when none is stored for it. run pulls the rows, importRow looks up the key through
 * findIntercom, inserts what is needed and hands a result line to the report callback. All
 * statements share the transaction given to the constructor, which is started here but neither
 * committed nor rolled back as a whole.
 */
#include "modules/analysis/UIntercomImport.h"

#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

TIntercomImport::TIntercomImport(db::Database& database, db::Transaction& transaction, int typeNumber)
    : m_database(database),
      m_transaction(transaction),
      m_typeNumber(typeNumber)
{}

QString TIntercomImport::creationText(const QString& label)
{
    return QStringLiteral("Création de l'intercommunalité ") + label;
}

QString TIntercomImport::membershipText(const QString& insee, const QString& label)
{
    return QStringLiteral("Insertion Commune: ") + insee + QStringLiteral(" dans InterCom: ") + label;
}

QString TIntercomImport::finishedText()
{
    return QStringLiteral("Importation terminée\n\n Choisissez le bouton 'OK' de la fiche pour valider votre "
                          "importation ou 'Annuler' pour laisser votre base de données inchangée");
}

// A null flag means the run cannot be cancelled. The flag is read before the source is asked, so a
// row once taken is imported in full. The count includes rows whose insertions failed.
int TIntercomImport::run(const Source& source, const Report& report, const std::atomic_bool* cancelled)
{
    // The lookups and savepoints below work inside this transaction, so it must be running before
    // the first row.
    m_transaction.ensureStarted();
    int rows = 0;
    while (!(cancelled && cancelled->load())) {
        const std::optional<QStringList> row = source();
        if (!row)
            break;
        importRow(*row, report);
        ++rows;
    }
    return rows;
}

// Number, label and type must match together: the same number under another label counts as a
// different intercommunality. The query sees what earlier rows of this import created, so a
// repeated pair reuses the first one's key. An invalid QVariant means none was found.
QVariant TIntercomImport::findIntercom(const QString& adm, const QString& label)
{
    db::Query find(&m_database, &m_transaction);
    find.setSql(QStringLiteral("select NUM_ICOM from REF_COM_INTER where NUM_ADM_ICOM = :NUM_ADM_ICOM and "
                               "LIBELLE_ICOM = :LIBELLE_ICOM and NUM_TYPE_ICOM = :NUM_TYPE_ICOM"));
    find.setParam(QStringLiteral("NUM_ADM_ICOM"), adm);
    find.setParam(QStringLiteral("LIBELLE_ICOM"), label);
    find.setParam(QStringLiteral("NUM_TYPE_ICOM"), m_typeNumber);
    try {
        find.open();
    } catch (const db::DatabaseError&) {
        // A text longer than its column names no stored intercommunality;
        // its creation then reports why it cannot be stored.
        return {};
    }
    return find.isEmpty() ? QVariant() : find.fieldByName(QStringLiteral("NUM_ICOM"))->value();
}

void TIntercomImport::importRow(const QStringList& row, const Report& report)
{
    // value() gives an empty string past the end of the list, so a row with fewer than three cells
    // does not fail here.
    const QString adm = row.value(0);
    const QString label = row.value(1);
    const QString insee = row.value(2);

    QVariant intercom = findIntercom(adm, label);
    if (!intercom.isValid()) {
        Line line{creationText(label), QString()};
        // Both kinds of insertion draw on the same counter, so savepoint names never repeat in one
        // importer: a first row that creates uses ICOM_1 and ICOM_2, a next row that finds its
        // intercommunality uses ICOM_3.
        const QString savepoint = QStringLiteral("ICOM_%1").arg(++m_step);
        m_transaction.savepoint(savepoint);
        try {
            db::Query number(&m_database, &m_transaction);
            // The key is drawn before the insertion so that the membership below can use it
            // without reading the new row back. RDB$DATABASE is Firebird's one-row system table.
            number.setSql(QStringLiteral("select next value for INC_NUM_ICOM as NUM_ICOM from RDB$DATABASE"));
            number.open();
            const QVariant created = number.fieldByName(QStringLiteral("NUM_ICOM"))->value();
            number.close();
            db::Query insert(&m_database, &m_transaction);
            insert.setSql(QStringLiteral("insert into REF_COM_INTER (NUM_ICOM, NUM_ADM_ICOM, NUM_TYPE_ICOM, "
                                         "LIBELLE_ICOM) values (:NUM_ICOM, :NUM_ADM_ICOM, :NUM_TYPE_ICOM, "
                                         ":LIBELLE_ICOM)"));
            insert.setParam(QStringLiteral("NUM_ICOM"), created);
            insert.setParam(QStringLiteral("NUM_ADM_ICOM"), adm);
            insert.setParam(QStringLiteral("NUM_TYPE_ICOM"), m_typeNumber);
            insert.setParam(QStringLiteral("LIBELLE_ICOM"), label);
            insert.execSQL();
            intercom = created;
            m_transaction.releaseSavepoint(savepoint);
            line.result = Success;
        } catch (const db::DatabaseError& error) {
            m_transaction.rollbackToSavepoint(savepoint);
            line.result = creationFailure(QString::fromUtf8(error.what()));
        }
        report(line);
    }

    // The membership is tried even when the creation above failed, so such a row reports two
    // lines.
    Line line{membershipText(insee, label), QString()};
    const QString savepoint = QStringLiteral("ICOM_%1").arg(++m_step);
    m_transaction.savepoint(savepoint);
    try {
        db::Query insert(&m_database, &m_transaction);
        insert.setSql(QStringLiteral("insert into LIA_COM_INTER (NUM_INSEE_COM_LIA, NUM_ICOM_LIA) "
                                     "values (:NUM_INSEE_COM_LIA, :NUM_ICOM_LIA)"));
        insert.setParam(QStringLiteral("NUM_INSEE_COM_LIA"), insee);
        insert.setParam(QStringLiteral("NUM_ICOM_LIA"), intercom);
        insert.execSQL();
        m_transaction.releaseSavepoint(savepoint);
        line.result = Success;
    } catch (const db::DatabaseError& error) {
        m_transaction.rollbackToSavepoint(savepoint);
        line.result = membershipFailure(QString::fromUtf8(error.what()));
    }
    report(line);
}

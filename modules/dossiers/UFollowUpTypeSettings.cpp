/*
 * Answers the questions the follow-up type window has to settle before it changes a type: which
 * kinds and captions an item gets, where the SQL memo lies, and what the database already holds
 * for the type. The first group are pure functions of their arguments; the checks run short
 * read-only queries on the database and transaction the caller passes, so they see that
 * transaction's own uncommitted changes. The class keeps no state between calls. The text
 * functions only build messages: typically a check such as followUpCount supplies the number that
 * its question then shows.
 */
#include "modules/dossiers/UFollowUpTypeSettings.h"

#include "core/framework/UAttribTablePlanner.h"

#include "platform/db/field.h"
#include "platform/db/query.h"

#include <QMap>

namespace {

// Kinds are matched as exact text, accents and case included. UFrmTableAttr compares the stored
// kind with the same words 'Tableau' and 'Référentiel', so a change of spelling here has to be
// made there and in the stored rows as well.
const QString kTexte = QStringLiteral("Texte");
const QString kTableau = QStringLiteral("Tableau");
const QString kReferentiel = QString::fromUtf8("Référentiel");

// A read-only query on the window's transaction, closed when it goes.
struct ReadQuery {
    // Both the database and the transaction must outlive this object, since the query keeps
    // working on them until the destructor closes it.
    ReadQuery(db::Database& database, db::Transaction& transaction, const QString& sql) : query(&database, &transaction)
    {
        query.setSql(sql);
        query.setReadOnly(true);
    }
    // Closing here covers each way out of a check, including the early return in hasAttributeViews
    // and an exception thrown after the query was opened.
    ~ReadQuery()
    {
        if (query.active())
            query.close();
    }
    db::Query query;
};

} // namespace

const QString TFollowUpTypeSettings::KindChangeRefused =
    QString::fromUtf8("Vous ne pouvez pas changer le type de donnée\r\nde la donnée n°");
const QString TFollowUpTypeSettings::KindChangeRefusedEnd = QString::fromUtf8(" car elle est déjà utilisée");
const QString TFollowUpTypeSettings::ViewsExistText = QString::fromUtf8(
    "Il existe des vues attributaires qui concernent ce type de suivi,\r\nveuillez les supprimer avant de "
    "suppprimer une donnée attributaire");
const QString TFollowUpTypeSettings::RestartText = QString::fromUtf8(
    "Nous vous invitons à redémarrer l'application pour que la nouvelle structure des données soit correctement "
    "prise en compte\r\n\r\nDans le cas contraire il est possible de rencontrer des messages d'erreur.");
const QString TFollowUpTypeSettings::AddTypeQuestion = QString::fromUtf8(
    "Afin de créer le nouveau type de suivi,\r\nTamro va enregistrer le travail en cours.\r\nVoulez-vous continuer ?");
const QString TFollowUpTypeSettings::TypeLabelTitle = QStringLiteral("Libelle du type de suivi");
const QString TFollowUpTypeSettings::TypeLabelPrompt = QString::fromUtf8("Saisir le libellé du nouveau type de suivi");

QString TFollowUpTypeSettings::deleteTypeQuestion(const QString& label)
{
    return QStringLiteral("Supprimer le type de suivi") + label + u'?';
}

QString TFollowUpTypeSettings::dossiersOfTypeQuestion(int count)
{
    return QString::fromUtf8("Ce type de suivi est utilisé par ") + QString::number(count)
        + QString::fromUtf8(" dossier(s).\r\nLeurs données attributaires seront supprimées à la fermeture de cette "
                            "fenêtre.\r\n\r\nConfirmez-vous la suppression ?");
}

QString TFollowUpTypeSettings::sameCodeWarning(const QString& code, int otherItem)
{
    return QStringLiteral("Le code ") + code + QString::fromUtf8(" est déjà celui de la donnée n°")
        + QString::number(otherItem) + u'.';
}

// Gives one line for each shared code. Code AB1 on items 4 and 9 reads "Le code AB1 est celui des
// données n°4, n°9." An empty list still returns the opening sentence, so the caller tests the
// list before showing the text.
QString TFollowUpTypeSettings::repeatedCodesWarning(const QList<RepeatedCode>& repeated)
{
    QStringList lines;
    for (const RepeatedCode& code : repeated) {
        QStringList numbers;
        for (int item : code.items)
            numbers << QString::fromUtf8("n°") + QString::number(item);
        lines << QStringLiteral("Le code ") + code.code + QString::fromUtf8(" est celui des données ")
                + numbers.join(QStringLiteral(", ")) + u'.';
    }
    return QString::fromUtf8("Plusieurs données de ce type de suivi ont le même code ; les vues attributaires de ce "
                             "type ne pourront pas être créées tant qu'ils ne sont pas changés :\r\n\r\n")
        + lines.join(QStringLiteral("\r\n"));
}

QStringList TFollowUpTypeSettings::kindsOffered(int level)
{
    QStringList kinds{kTexte,
                      QStringLiteral("Entier"),
                      QStringLiteral("Flottant"),
                      QStringLiteral("Date"),
                      QStringLiteral("Oui/Non"),
                      kTableau,
                      QStringLiteral("Conseiller"),
                      QStringLiteral("Individu"),
                      kReferentiel};
    // Levels stop at 2, so an item there cannot be a table in its turn; leaving the kind out of
    // the list is what ends the nesting.
    if (level >= 2)
        kinds.removeAll(kTableau);
    return kinds;
}

// The tests run from the most specific case down, and what matches none of them gets "Définir
// liste...". A text item therefore reads "Modifier liste..." only at level 0 and with choices; at
// level 1 the same item gets the default caption.
QString TFollowUpTypeSettings::choiceCaption(int level, const QString& kind, bool hasChoices,
                                             const std::optional<QString>& categoryLabel)
{
    if (kind == kTableau && level <= 1)
        return QString::fromUtf8("Définir tableau...");
    if (kind == kTexte && level == 0 && hasChoices)
        return QStringLiteral("Modifier liste...");
    if (kind == kReferentiel)
        return categoryLabel ? *categoryLabel : QStringLiteral("Choisir catégorie...");
    return QString::fromUtf8("Définir liste...");
}

bool TFollowUpTypeSettings::choiceCellActive(const QString& topLevelKind)
{
    return topLevelKind == kTexte || topLevelKind == kTableau || topLevelKind == kReferentiel;
}

// The room is measured from the cell's bottom. For a cell with top 100 and height 20 in a grid 400
// high, 280 remain, so the memo starts at 100 with its caption at the bottom. With top 250 in a
// grid 300 high only 30 remain, so it starts at 270 - 200 = 70 with its caption at the top.
TFollowUpTypeSettings::MemoPlace TFollowUpTypeSettings::memoPlace(const QRect& cell, int gridHeight)
{
    // The memo covers the cell: hanging from its top when the grid has room
    // under the cell, otherwise standing on its bottom, so that it never runs
    // past the grid's lower edge where the last rows are edited.
    const int cellTop = cell.top();
    const int cellBottom = cell.top() + cell.height();
    MemoPlace place;
    place.captionAtBottom = gridHeight - cellBottom >= MemoHeight;
    // The lower bound of 0 keeps the memo's top, and so its caption bar, inside the grid when the
    // cell lies less than MemoHeight from the upper edge.
    const int top = place.captionAtBottom ? cellTop : qMax(0, cellBottom - MemoHeight);
    place.rect = QRect(cell.left(), top, cell.width() + 2, MemoHeight);
    return place;
}

// The parent item counts only below the top level; at level 0 it is ignored and may be any number.
QString TFollowUpTypeSettings::levelTable(int type, int level, int parentItem)
{
    return level == 0 ? TAttribTablePlanner::typeTableName(type) : TAttribTablePlanner::itemTableName(type, parentItem);
}

// Firebird pads catalogue names with blanks, hence the trim on both columns. The comparison is
// case-sensitive, so the table name must be spelled as the catalogue stores it. A count gives one
// row even when nothing matches, which is why field 0 is read without an end test.
bool TFollowUpTypeSettings::hasStorageColumn(db::Database& database, db::Transaction& transaction, const QString& table,
                                             int item)
{
    ReadQuery read(
        database, transaction,
        QStringLiteral("select count(*) from RDB$RELATION_FIELDS where trim(RDB$RELATION_NAME) = :TABLE_NAME "
                       "and trim(RDB$FIELD_NAME) = :FIELD_NAME"));
    read.query.setParam(QStringLiteral("TABLE_NAME"), table);
    read.query.setParam(QStringLiteral("FIELD_NAME"), TAttribTablePlanner::columnName(item));
    read.query.open();
    return read.query.field(0)->asInteger() > 0;
}

bool TFollowUpTypeSettings::hasItemTable(db::Database& database, db::Transaction& transaction, int type, int item)
{
    ReadQuery read(database, transaction,
                   QStringLiteral("select count(*) from RDB$RELATIONS where trim(RDB$RELATION_NAME) = :TABLE_NAME"));
    read.query.setParam(QStringLiteral("TABLE_NAME"), TAttribTablePlanner::itemTableName(type, item));
    read.query.open();
    return read.query.field(0)->asInteger() > 0;
}

// An empty code is replaced for its own view only. Type 12 with departmental code ABC and no other
// code gives V_ATTR_DEP_ABC, V_ATTR_REG_12 and V_ATTR_NAT_12.
QStringList TFollowUpTypeSettings::typeViewNames(int type, const QString& codeDep, const QString& codeReg,
                                                 const QString& codeNat)
{
    const QString number = QString::number(type);
    const auto part = [&](const QString& code) { return code.isEmpty() ? number : code; };
    return {QStringLiteral("V_ATTR_DEP_") + part(codeDep), QStringLiteral("V_ATTR_REG_") + part(codeReg),
            QStringLiteral("V_ATTR_NAT_") + part(codeNat)};
}

bool TFollowUpTypeSettings::hasAttributeViews(db::Database& database, db::Transaction& transaction, int type)
{
    // The codes stay empty when the type has no settings row, and the names then fall back to the
    // type's number. The inner block closes this first query before the catalogue is read.
    QString codes[3];
    {
        ReadQuery read(database, transaction,
                       QStringLiteral("select CODE_DEP_SUIV, CODE_REG_SUIV, CODE_NAT_SUIV from REF_SUIVI where "
                                      "NUM_ACT_SUIV = :TYPE"));
        read.query.setParam(QStringLiteral("TYPE"), type);
        read.query.open();
        if (!read.query.isEmpty())
            for (int i = 0; i < 3; ++i)
                codes[i] = read.query.field(i)->asString();
    }
    const QStringList names = typeViewNames(type, codes[0], codes[1], codes[2]);
    // A relation with a view definition is a view and not a table, and the system flag of 0 leaves
    // out the database's own.
    ReadQuery views(database, transaction,
                    QStringList{QStringLiteral("Select RDB$RELATION_NAME from RDB$RELATIONS"),
                                QStringLiteral("where RDB$VIEW_BLR is not NULL and RDB$SYSTEM_FLAG = 0"),
                                QStringLiteral("order by RDB$RELATION_NAME")}
                        .join(u'\n'));
    views.query.open();
    for (; !views.query.eof(); views.query.next()) {
        QString name = views.query.field(0)->asString();
        name.remove(u' ');
        if (names.contains(name))
            return true;
    }
    return false;
}

int TFollowUpTypeSettings::followUpCount(db::Database& database, db::Transaction& transaction, int type)
{
    ReadQuery read(database, transaction,
                   QStringLiteral("select count(*) from GEN_SUIVI_INDIV where NUM_ACT_SUIV = :TYPE"));
    read.query.setParam(QStringLiteral("TYPE"), type);
    read.query.open();
    return read.query.field(0)->asInteger();
}

// Blanks around the code and its case do not count: " ab1 " finds an item coded AB1. The cast
// gives the parameter a declared type inside the trim, where the server has no column to take one
// from. The numbers come back in ascending order.
QList<int> TFollowUpTypeSettings::itemsWithCode(db::Database& database, db::Transaction& transaction, int type,
                                                const QString& code, int exceptItem)
{
    ReadQuery read(database, transaction,
                   QStringLiteral("select NUM_MOD_DON from REF_MODELE_DON where ACTIVITE_MOD_DON = :TYPE and "
                                  "upper(trim(CODE_DEP_DON)) = upper(trim(cast(:CODE as varchar(15)))) and "
                                  "NUM_MOD_DON <> :ITEM order by NUM_MOD_DON"));
    read.query.setParam(QStringLiteral("TYPE"), type);
    read.query.setParam(QStringLiteral("CODE"), code);
    read.query.setParam(QStringLiteral("ITEM"), exceptItem);
    read.query.open();
    QList<int> items;
    for (; !read.query.eof(); read.query.next())
        items << read.query.field(0)->asInteger();
    return items;
}

// Blank codes are left out in the statement, as many items may have none. The grouping is done
// here because the item numbers are needed and not just a count: AB1 on items 4 and 9 and CD2 on
// item 7 give the single entry AB1 with 4 and 9. The code returned is the trimmed uppercase form,
// which can differ from what was typed.
QList<TFollowUpTypeSettings::RepeatedCode> TFollowUpTypeSettings::repeatedCodes(db::Database& database,
                                                                                db::Transaction& transaction, int type)
{
    ReadQuery read(database, transaction,
                   QStringLiteral("select upper(trim(CODE_DEP_DON)), NUM_MOD_DON from REF_MODELE_DON where "
                                  "ACTIVITE_MOD_DON = :TYPE and trim(coalesce(CODE_DEP_DON, '')) <> '' "
                                  "order by 1, 2"));
    read.query.setParam(QStringLiteral("TYPE"), type);
    read.query.open();
    QMap<QString, QList<int>> byCode;
    for (; !read.query.eof(); read.query.next())
        byCode[read.query.field(0)->asString()] << read.query.field(1)->asInteger();
    QList<RepeatedCode> repeated;
    for (auto it = byCode.cbegin(); it != byCode.cend(); ++it)
        if (it.value().size() > 1)
            repeated << RepeatedCode{it.key(), it.value()};
    return repeated;
}

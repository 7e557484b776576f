/*
 * Walks the category tree and moves or copies articles with direct SQL. The two tree walks
 * re-execute one prepared statement per category and remember the numbers visited, so a loop in
 * the data cannot hold them forever. searchCondition turns the result of descendants into SQL
 * text, while the writes go through one helper that binds their values. Transactions are started
 * when needed but never committed here.
 */
#include "modules/sales/UArticleCatalogue.h"

#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QSet>

namespace sales {

namespace {

// Values are bound by position from 0, so params must follow the order of the question marks in
// the SQL.
void exec(db::Database& database, db::Transaction& transaction, const QString& sql, const QVariantList& params)
{
    transaction.ensureStarted();
    db::Statement statement(&database, &transaction);
    statement.prepare(sql);
    for (int i = 0; i < params.size(); ++i)
        statement.setParam(i, params.at(i));
    statement.execute();
}

} // namespace

// Climbs from the category to the root, putting each label in front of the path. If 7 "Chaises"
// lies under 3 "Meubles", itself under the root, the path grows from "Chaises\" to
// "Meubles\Chaises\". A parent of 0, a missing row or a loop ends the climb and returns what was
// gathered so far.
QString categoryPath(db::Database& database, db::Transaction& transaction, int category)
{
    if (category == RootCategory)
        return RootCategoryText;
    transaction.ensureStarted();
    db::Statement read(&database, &transaction);
    read.prepare(QStringLiteral("select NUM_MASTER_CAT, LIBELLE_CAT from REF_FAC_ARTICLE_CAT where NUM_CAT = ?"));
    QString path;
    QSet<int> seen; // a loop in the tree stops the walk
    int current = category;
    while (current != RootCategory && current != 0 && !seen.contains(current)) {
        seen.insert(current);
        read.setParam(0, current);
        read.execute();
        if (!read.fetch()) {
            read.close();
            break;
        }
        const int parent = read.value(0).toInt();
        path.prepend(read.value(1).toString() + u'\\');
        read.close();
        current = parent;
    }
    return path;
}

// The starting category is marked as seen at once, so it is never part of the result, even if the
// tree loops back to it. With 2 and 3 below 1, and 4 below 2, the result for 1 is 2, 3, 4.
QList<int> descendants(db::Database& database, db::Transaction& transaction, int category)
{
    transaction.ensureStarted();
    db::Statement read(&database, &transaction);
    read.prepare(QStringLiteral("SELECT NUM_CAT FROM REF_FAC_ARTICLE_CAT WHERE NUM_MASTER_CAT = ?"));
    QList<int> found;
    QSet<int> seen{category};
    QList<int> level{category};
    while (!level.isEmpty()) {
        QList<int> next;
        for (int parent : level) {
            read.setParam(0, parent);
            read.execute();
            while (read.fetch()) {
                const int child = read.value(0).toInt();
                if (seen.contains(child))
                    continue;
                seen.insert(child);
                found << child;
                next << child;
            }
            read.close();
        }
        level = next;
    }
    return found;
}

QString searchCondition(db::Database& database, db::Transaction& transaction, int category)
{
    if (category == RootCategory)
        return {};
    QString numbers;
    for (int child : descendants(database, transaction, category))
        numbers += QString::number(child) + u',';
    // The category itself closes the list, so the list is never empty and has no trailing comma:
    // category 5 with descendants 8 and 9 gives "NUM_CAT_ART in (8,9,5)".
    return QStringLiteral("NUM_CAT_ART in (") + numbers + QString::number(category) + u')';
}

// Only articles directly in fromCategory move; those in its subcategories keep their category.
void moveArticles(db::Database& database, db::Transaction& transaction, int fromCategory, int toCategory)
{
    exec(database, transaction, QStringLiteral("update REF_FAC_ARTICLE set NUM_CAT_ART = ? where NUM_CAT_ART = ?"),
         {toCategory, fromCategory});
}

void moveArticle(db::Database& database, db::Transaction& transaction, const QString& reference, int toCategory)
{
    exec(database, transaction, QStringLiteral("update REF_FAC_ARTICLE set NUM_CAT_ART = ? where REF_ART = ?"),
         {toCategory, reference});
}

// toCategory is bound twice, once for the test against 0 and once as the value to store. The three
// closing zeros fill STOCK_ART, NB_STOCK_ART and COMPOSE_ART. If reference does not exist, the
// select yields no row and nothing is inserted.
void copyArticle(db::Database& database, db::Transaction& transaction, const QString& reference,
                 const QString& newReference, int toCategory)
{
    exec(database, transaction,
         QStringLiteral("insert into REF_FAC_ARTICLE (REF_ART, NUM_CAT_ART, LIBELLE_ART, MONTANT_UNIT_HT_ART, "
                        "CODE_TVA_ART, UNITE_ART, DISPO_ART, DATE_DEB_ART, DATE_FIN_ART, OBS_ART, STOCK_ART, "
                        "NB_STOCK_ART, COMPOSE_ART) select cast(? as varchar(50)), iif(? = 0, NUM_CAT_ART, ?), "
                        "LIBELLE_ART, MONTANT_UNIT_HT_ART, CODE_TVA_ART, UNITE_ART, DISPO_ART, DATE_DEB_ART, "
                        "DATE_FIN_ART, OBS_ART, 0, 0, 0 from REF_FAC_ARTICLE where REF_ART = ?"),
         {newReference, toCategory, toCategory, reference});
}

} // namespace sales

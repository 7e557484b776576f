#pragma once
// The article catalogue's rules beside its windows: the path of a category,
// the categories below one read level by level, the condition of a search
// over a category and its descendants (category numbers only), and the
// moves and copies of articles between categories. Each runs in the
// caller's transaction, which commits.

#include <QList>
#include <QString>

namespace db {
class Database;
class Transaction;
} // namespace db

namespace sales {

inline constexpr int RootCategory = 1;
inline const QString RootCategoryText = QStringLiteral("Articles et prestations");

// "Articles et prestations" for the root; else each label from the top-most
// below the root down to the category, each followed by "\".
QString categoryPath(db::Database& database, db::Transaction& transaction, int category);
// Every category below category at any depth, level by level.
QList<int> descendants(db::Database& database, db::Transaction& transaction, int category);
// The search's condition: empty for the root (every article), else the
// category and its descendants.
QString searchCondition(db::Database& database, db::Transaction& transaction, int category);

void moveArticles(db::Database& database, db::Transaction& transaction, int fromCategory, int toCategory);
void moveArticle(db::Database& database, db::Transaction& transaction, const QString& reference, int toCategory);
// A new article newReference with the sale columns of reference (label,
// price, VAT code, unit, availability and its dates, observations), in
// toCategory, or in the article's own category when toCategory is 0. The
// purchase price, accounting codes, stock and composition are not copied.
void copyArticle(db::Database& database, db::Transaction& transaction, const QString& reference,
                 const QString& newReference, int toCategory);

inline const QString NewReferenceTitle = QStringLiteral("Nouvelle référence");
inline const QString NewReferencePrompt = QStringLiteral("Saisissez une nouvelle référence pour cet article");

} // namespace sales

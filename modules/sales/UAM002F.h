#pragma once
// "AM002-F : Articles" ("Gestion de stock"): the category tree on the left
// ("Catégories"), the articles of the current category on the right, in use,
// ended or all by tab, with the path of the category above them. The tree's
// menu adds and deletes categories and moves a category's articles; the
// list's menu moves, copies and duplicates the current article. Every
// category or article command commits the list's own write transaction,
// keeping it open. Articles open in TFAM002G, keyed by their reference.

#include "core/framework/UMainLstData.h"

class QLabel;
class QMenu;
class QTabBar;

namespace db {
class DataSource;
class Query;
class Transaction;
class UpdateSQL;
} // namespace db

namespace ui {
class DataTree;
}

class TFAM002F : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFAM002F(QWidget* parent = nullptr);

    void ApplyModules() override;
    void RefreshData() override;
    void btAddClick() override;
    void btDetailClick() override;
    void btDelClick() override;

    int currentCategory() const;
    void selectCategory(int category);
    // The current category changed: its path, its image, its articles.
    void categoryChanged();
    void tabChanged(int index);
    // The condition of the search for what the box holds now.
    void updateCondition();

    void addCategory();
    void deleteCategory();
    void moveCategoryArticles(int toCategory);
    void moveArticle(int toCategory);
    void copyArticle(int toCategory); // 0: duplicate in the article's own category
    // Entries for every category below parent, each choice running action.
    void fillCategoryMenu(QMenu* menu, int parent, const std::function<void(int)>& action);

    bool FetchCat = true;
    QString mCurrentView = QStringLiteral("v_ref_fac_article");

    db::Transaction* trCat;
    db::Query* QCat;
    db::UpdateSQL* upCat;
    db::DataSource* DSCat;
    ui::DataTree* DBTreeCat;
    QLabel* lbTree;
    QLabel* lbPath;
    QTabBar* tabArticles;
    QMenu* popTree;
    QAction* acAddCat;
    QAction* acDelCat;
    QMenu* mnMoveAll;
    QMenu* mnMoveArticle;
    QMenu* mnCopyArticle;
    QAction* acDuplicate;

    static inline const QString CaptionText = QStringLiteral("Gestion de stock");
    static inline const QString TreeHint =
        QStringLiteral("vous pouvez ajouter/supprimer une catégorie à l'aide du menu contextuel");
    static inline const QString DeleteArticleQuestion = QStringLiteral("Supprimer l'article ?");
    static constexpr int kImage = 18;

private:
    void loadCategories(int keep);
    void showNodeImage();
    void commitKeeping();
    QString askReference();
    bool m_adding = false; // a new category is being posted
};

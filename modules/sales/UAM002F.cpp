/*
 * Shows the article catalogue, with a category tree that filters the article list and menus that
 * move, copy or delete. Selecting a category or changing tab goes through updateCondition, which
 * sets WhereClause, and then Search. Changes made from the menus run in trCat, are committed by
 * commitKeeping and are followed by a reload, as the tree and list do not update themselves.
 * Deleting an article uses trDelete instead, and creating or opening one is handed to another
 * window through the form factory. The categories load at the first opening of the list, under the
 * control of FetchCat.
 */
#include "modules/sales/UAM002F.h"

#include "core/framework/UFormFactory.h"
#include "core/framework/UFormKit.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnCheckbox.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "modules/sales/UArticleCatalogue.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/data_tree.h"
#include "platform/ui/menu_images.h"
#include "platform/ui/message_service.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// One grid column. check marks a field holding 0 or 1, shown as a box in a narrower column. The
// titles carry accents and are read as UTF-8, the field names as Latin-1.
struct Column {
    const char* field;
    const char* title;
    bool check;
};
// The order matters to the constructor, which freezes the first column, REF_ART, and widens the
// one at index 4, LIBELLE_ART. A column inserted before either shifts both settings.
const Column Columns[] = {
    {"REF_ART", "Référence", false},
    {"STOCK_ART", "Stock", true},
    {"NB_STOCK_ART", "Nb Stock", false},
    {"COMPOSE_ART", "Composé", true},
    {"LIBELLE_ART", "Désignation", false},
    {"MONTANT_UNIT_HT_ART", "Montant unit. HT", false},
    {"MONTANT_UNIT_TTC_ART", "Montant unit. TTC", false},
    {"MONTANT_ACHAT_HT_ART", "Montant achat unit. HT", false},
    {"MONTANT_ACHAT_TTC_ART", "Montant achat unit. TTC", false},
    {"CODE_TVA_ART", "TVA", false},
    {"UNITE_ART", "Unité", false},
    {"DISPO_ART", "Disponible", true},
    {"DATE_DEB_ART", "Date de début", false},
    {"DATE_FIN_ART", "Date de fin", false},
    {"CODE_CPT_GEST_ART", "Code compte gest.", false},
    {"CODE_CPT_TVA_ART", "Code compte TVA", false},
    {"ALERTE_STOCK_ART", "Alerte stock", false},
};

// In the order of the tabs: current, ended and all articles. tabChanged uses the tab's index here
// directly.
const char* const Views[] = {"v_ref_fac_article", "v_ref_fac_article_ter", "v_ref_fac_article_all"};

// A view's name cannot be a bound parameter, so it is put into the text; tabChanged takes it from
// Views. The category filter is not part of this statement but of WhereClause.
QStringList articleSql(const QString& view)
{
    return {QStringLiteral("select *"), QStringLiteral("from ") + view, QStringLiteral("order by ref_art")};
}

} // namespace

TFAM002F::TFAM002F(QWidget* parent) : TFMainLstData(parent)
{
    const TFormKit kit(this);
    setWindowTitle(CaptionText);
    QData->setSql(articleSql(mCurrentView));
    QData->setKeyFields(QStringLiteral("REF_ART"));
    TFormKit::addHandler(QData->events.beforeOpen, [this](db::DataSet&) {
        // The flag is cleared before the load: the load moves the tree's selection, which can lead
        // through categoryChanged to Search and to another opening of the list. That opening must
        // not load the categories again.
        if (FetchCat) {
            FetchCat = false;
            loadCategories(sales::RootCategory);
        }
    });
    TFormKit::addHandler(QData->events.afterOpen, [](db::DataSet& data) {
        for (const char* amount :
             {"MONTANT_UNIT_HT_ART", "MONTANT_UNIT_TTC_ART", "MONTANT_ACHAT_HT_ART", "MONTANT_ACHAT_TTC_ART"})
            data.fieldByName(QLatin1String(amount))->setDisplayFormat(QStringLiteral("# ### ##0.00 €"));
    });
    for (const Column& column : Columns) {
        TDBGColumn* added = gridData->Columns().Add();
        added->setFieldName(QLatin1String(column.field));
        added->Title()->SetCaption(QString::fromUtf8(column.title));
        added->SetWidth(column.check ? 60 : 110);
        if (column.check) {
            added->Checkbox()->setValueTrue(1);
            added->Checkbox()->setValueFalse(0);
            added->Checkbox()->setActive(true);
        }
    }
    gridData->Columns()[4]->SetWidth(220);
    gridData->SetFrozenCols(1);
    gridData->SetReadOnly(true);

    // The categories are edited in a write transaction of the list's own.
    trCat = kit.transaction(QStringLiteral("trCat"));
    QCat = kit.query(QStringLiteral("QCat"), trCat);
    QCat->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from ref_fac_article_cat"),
                             QStringLiteral("order by NUM_CAT")});
    QCat->setKeyFields(QStringLiteral("NUM_CAT"));
    // The number is drawn when the row is posted, so addCategory can read NUM_CAT only after its
    // post.
    QCat->setGenerator(QStringLiteral("NUM_CAT"), QStringLiteral("INC_NUM_CAT_REF_FAC"), db::GeneratorMode::OnPost);
    upCat = kit.updateSql(QStringLiteral("upCat"));
    upCat->setInsertSQL(QStringLiteral("insert into REF_FAC_ARTICLE_CAT (NUM_CAT, NUM_MASTER_CAT, LIBELLE_CAT, "
                                       "ICON_CAT, OBS_CAT) values (:NUM_CAT, :NUM_MASTER_CAT, :LIBELLE_CAT, "
                                       ":ICON_CAT, :OBS_CAT)"));
    upCat->setModifySQL(QStringLiteral("update REF_FAC_ARTICLE_CAT set NUM_MASTER_CAT = :NUM_MASTER_CAT, LIBELLE_CAT "
                                       "= :LIBELLE_CAT, ICON_CAT = :ICON_CAT, OBS_CAT = :OBS_CAT where NUM_CAT = "
                                       ":OLD_NUM_CAT"));
    upCat->setDeleteSQL(QStringLiteral("delete from REF_FAC_ARTICLE_CAT where NUM_CAT = :OLD_NUM_CAT"));
    QCat->setUpdateObject(upCat);
    DSCat = kit.dataSource(QStringLiteral("DSCat"), QCat);

    auto* treePanel = new QWidget(panForm);
    lbTree = kit.label(treePanel, QStringLiteral("lbTree"), QStringLiteral("Catégories"));
    DBTreeCat = own(new ui::DataTree(treePanel));
    DBTreeCat->setObjectName(QStringLiteral("DBTreeCat"));
    DBTreeCat->setToolTip(TreeHint);
    // Categories whose parent is 0 are the top ones; fillCategoryMenu starts from the same value.
    DBTreeCat->setTopValue(0);
    DBTreeCat->setKeyField(QStringLiteral("NUM_CAT"));
    DBTreeCat->setParentField(QStringLiteral("NUM_MASTER_CAT"));
    DBTreeCat->setListField(QStringLiteral("LIBELLE_CAT"));
    DBTreeCat->setImageField(QStringLiteral("ICON_CAT"));
    DBTreeCat->setDataSource(DSCat);
    DBTreeCat->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBTreeCat, &QTreeWidget::currentItemChanged, this, [this] { categoryChanged(); });
    auto* treeLayout = new QVBoxLayout(treePanel);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->addWidget(lbTree);
    treeLayout->addWidget(DBTreeCat, 1);

    popTree = own(new QMenu(this));
    popTree->setObjectName(QStringLiteral("popTree"));
    acAddCat = TFormKit::menuEntry(popTree, QStringLiteral("acAddCat"), QStringLiteral("&Ajouter une sous-catégorie"));
    acDelCat = TFormKit::menuEntry(popTree, QStringLiteral("acDelCat"), QStringLiteral("&Supprimer cette catégorie"));
    mnMoveAll = popTree->addMenu(QStringLiteral("&Déplacer les articles vers..."));
    mnMoveAll->setObjectName(QStringLiteral("mnMoveAll"));
    connect(acAddCat, &QAction::triggered, this, [this] { addCategory(); });
    connect(acDelCat, &QAction::triggered, this, [this] { deleteCategory(); });
    // The menu is brought up to date each time it opens, since categories come and go. Deleting is
    // offered for a selected category other than the root; 0 means that none is selected.
    connect(popTree, &QMenu::aboutToShow, this, [this] {
        acDelCat->setEnabled(currentCategory() != sales::RootCategory && currentCategory() > 0);
        fillCategoryMenu(mnMoveAll, 0, [this](int category) { moveCategoryArticles(category); });
    });
    connect(DBTreeCat, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popTree->popup(DBTreeCat->mapToGlobal(at)); });

    // The list's menu: the article's moves and copies.
    popLst->addSeparator();
    mnMoveArticle = popLst->addMenu(QStringLiteral("Déplace cet article vers..."));
    mnMoveArticle->setObjectName(QStringLiteral("mnMoveArticle"));
    mnCopyArticle = popLst->addMenu(QStringLiteral("Copier cet article vers..."));
    mnCopyArticle->setObjectName(QStringLiteral("mnCopyArticle"));
    acDuplicate = TFormKit::menuEntry(popLst, QStringLiteral("acDuplicate"), QStringLiteral("Dupliquer l'article"));
    connect(acDuplicate, &QAction::triggered, this, [this] { copyArticle(0); });
    connect(popLst, &QMenu::aboutToShow, this, [this] {
        fillCategoryMenu(mnMoveArticle, 0, [this](int category) { moveArticle(category); });
        fillCategoryMenu(mnCopyArticle, 0, [this](int category) { copyArticle(category); });
    });

    tabArticles = own(new QTabBar(this));
    tabArticles->setObjectName(QStringLiteral("tabArticles"));
    tabArticles->addTab(QStringLiteral("Articles en cours"));
    tabArticles->addTab(QStringLiteral("Articles terminés"));
    tabArticles->addTab(QStringLiteral("Tous les articles"));
    connect(tabArticles, &QTabBar::currentChanged, this, [this](int index) { tabChanged(index); });
    lbPath = kit.label(panForm, QStringLiteral("lbPath"), sales::RootCategoryText);

    // The tree beside the grid, the tabs and the path above it.
    auto* content = qobject_cast<QVBoxLayout*>(panForm->layout());
    // The grid already sits in the panel's layout. It has to leave it before joining the
    // right-hand one, as a widget belongs to one layout at a time.
    content->removeWidget(gridData);
    auto* right = new QWidget(panForm);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(tabArticles);
    rightLayout->addWidget(lbPath);
    rightLayout->addWidget(gridData, 1);
    auto* splitter = new QSplitter(Qt::Horizontal, panForm);
    splitter->addWidget(treePanel);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 700});
    content->addWidget(splitter, 1);

    // Having a text or not changes which categories are covered, so the condition follows each
    // edit. The list itself is not reloaded from here.
    connect(edSearch, &QLineEdit::textChanged, this, [this] { updateCondition(); });
}

void TFAM002F::ApplyModules()
{
    TFMainLstData::ApplyModules();
    // Hidden after the base call, so that the base cannot show them again.
    cbActiviteAction->setVisible(false);
    AdvToolBarSeparator1->setVisible(false);
}

// Gives 0 when no node is selected or its key is null, so callers test for a value above 0 before
// using it.
int TFAM002F::currentCategory() const
{
    const QVariant key = DBTreeCat->currentKey();
    return key.isValid() && !key.isNull() ? key.toInt() : 0;
}

void TFAM002F::loadCategories(int keep)
{
    QCat->close();
    QCat->open();
    // The tree needs all rows before it is built: in NUM_CAT order a category may come before its
    // parent.
    QCat->fetchAll();
    DBTreeCat->rebuild(true);
    DBTreeCat->expandFirstNode();
    // The category to keep may have been deleted in the meantime; the root then takes its place.
    if (!DBTreeCat->locate(keep))
        DBTreeCat->locate(sales::RootCategory);
    showNodeImage();
}

void TFAM002F::selectCategory(int category)
{
    DBTreeCat->locate(category);
}

void TFAM002F::showNodeImage()
{
    // An empty tree has no current item.
    if (QTreeWidgetItem* item = DBTreeCat->currentItem())
        item->setIcon(0, ui::MenuImages::instance().icon(currentCategory() == sales::RootCategory ? 146 : 30));
}

void TFAM002F::updateCondition()
{
    const int category = currentCategory();
    // Without a category the list is limited to articles filed under 0. Otherwise category 12
    // gives "NUM_CAT_ART=12" when the search box is empty. The method only prepares the condition;
    // the caller decides whether to run Search.
    if (category <= 0) {
        WhereClause = QStringLiteral("NUM_CAT_ART = 0");
        return;
    }
    // Built from category numbers only; with a text the search covers the
    // category's descendants.
    WhereClause = edSearch->text().isEmpty() ? QStringLiteral("NUM_CAT_ART=") + QString::number(category)
                                             : sales::searchCondition(*TFormKit::runDatabase(), *trCat, category);
}

void TFAM002F::categoryChanged()
{
    // addCategory moves the current row while its new one is incomplete; posting at that moment
    // would save a category without its label.
    if (m_adding)
        return;
    // A pending edit is posted first, so that categoryPath, which reads in the same transaction,
    // finds the category as edited.
    if (QCat->isEditing())
        QCat->post();
    const int category = currentCategory();
    lbPath->setText(category > 0 ? sales::categoryPath(*TFormKit::runDatabase(), *trCat, category) : QString());
    showNodeImage();
    updateCondition();
    // Until the categories have been loaded once, the list is left to its first opening, which
    // loads them.
    if (!FetchCat)
        Search(QString(), true);
}

void TFAM002F::tabChanged(int index)
{
    // Noted first, because the search and the reload below can move the tree's selection.
    const int keep = currentCategory();
    // The bounds keep the index within Views: a tab bar without a current tab reports -1, which is
    // taken as 0.
    mCurrentView = QString::fromLatin1(Views[qBound(0, index, 2)]);
    QData->close();
    QData->setSql(articleSql(mCurrentView));
    updateCondition();
    Search(QString(), true);
    loadCategories(keep);
}

void TFAM002F::RefreshData()
{
    const int keep = currentCategory();
    TFMainLstData::RefreshData();
    const QVariant article =
        QData->active() && !QData->isEmpty() ? QData->fieldByName(QStringLiteral("REF_ART"))->value() : QVariant();
    {
        // With its signals on, the tree would report the selection changes of the reload to
        // categoryChanged, and each would run Search again on a list that has just been refreshed.
        const QSignalBlocker quiet(DBTreeCat);
        loadCategories(keep);
    }
    // Puts the list back on the article that was current after the refresh.
    if (article.isValid())
        QData->locate(QStringLiteral("REF_ART"), QVariantList{article});
}

void TFAM002F::commitKeeping()
{
    // A retaining commit makes the changes permanent but keeps the transaction's context, so QCat
    // can stay open. Without an active transaction there is nothing to commit.
    if (trCat->active())
        trCat->commitRetaining();
}

void TFAM002F::addCategory()
{
    const int parent = currentCategory();
    const std::optional<QString> answer =
        ui::messages().input(QStringLiteral("Nouvelle catégorie"), QStringLiteral("libellé :"), QString());
    // A cancelled or blank answer, or no selected category to serve as parent, adds nothing.
    if (answer && !answer->trimmed().isEmpty() && parent > 0) {
        {
            // The row moves while it is appended: nothing is posted meanwhile.
            struct Adding {
                // Refers to m_adding, set to true by the initialiser below. The destructor clears
                // it on every way out, also when post throws; otherwise categoryChanged would
                // ignore the tree from then on.
                bool& flag;
                ~Adding() { flag = false; }
            } adding{m_adding = true};
            QCat->append();
            QCat->fieldByName(QStringLiteral("NUM_MASTER_CAT"))->setValue(parent);
            // Longer labels are cut to 50 characters.
            QCat->fieldByName(QStringLiteral("LIBELLE_CAT"))->setValue(answer->left(50));
            QCat->fieldByName(QStringLiteral("ICON_CAT"))->setValue(18);
            QCat->post();
        }
        // Read before loadCategories, which closes QCat and moves it off the new row.
        const int added = QCat->fieldByName(QStringLiteral("NUM_CAT"))->asInteger();
        commitKeeping();
        loadCategories(added);
        if (QTreeWidgetItem* item = DBTreeCat->findNode(added)) {
            // Opens the new node and its parent, so that the category just added can be seen.
            item->setExpanded(true);
            if (item->parent())
                item->parent()->setExpanded(true);
        }
        return;
    }
    // Reached when nothing was added; changes already posted in trCat are still committed.
    commitKeeping();
}

void TFAM002F::deleteCategory()
{
    const int category = currentCategory();
    // The root must remain, since loadCategories falls back on it.
    if (category <= 0 || category == sales::RootCategory)
        return;
    const QString label = QCat->lookup(QStringLiteral("NUM_CAT"), {category}, QStringLiteral("LIBELLE_CAT")).toString();
    if (!ui::messages().confirm(QStringLiteral("Supprimer ") + label + QStringLiteral(" ?")))
        return;
    // Its sub-categories and articles stay as they are.
    trCat->ensureStarted();
    // The row is deleted by number, in the transaction QCat reads in, and the tree learns of it
    // through the reload below.
    db::Statement remove(TFormKit::runDatabase(), trCat);
    remove.prepare(QStringLiteral("delete from REF_FAC_ARTICLE_CAT where NUM_CAT = ?"));
    remove.setParam(0, category);
    remove.execute();
    commitKeeping();
    loadCategories(sales::RootCategory);
}

// The commit comes before the refresh, so that a list read in another transaction sees the
// articles in their new category. moveArticle and copyArticle keep the same order.
void TFAM002F::moveCategoryArticles(int toCategory)
{
    sales::moveArticles(*TFormKit::runDatabase(), *trCat, currentCategory(), toCategory);
    commitKeeping();
    RefreshData();
}

void TFAM002F::moveArticle(int toCategory)
{
    // An empty list has no current row from which to take REF_ART.
    if (!QData->active() || QData->isEmpty())
        return;
    sales::moveArticle(*TFormKit::runDatabase(), *trCat, QData->fieldByName(QStringLiteral("REF_ART"))->asString(),
                       toCategory);
    commitKeeping();
    RefreshData();
}

QString TFAM002F::askReference()
{
    const std::optional<QString> answer =
        ui::messages().input(sales::NewReferenceTitle, sales::NewReferencePrompt, QString());
    // Cancelling and typing only spaces both give an empty text, which copyArticle takes as giving
    // up. "  A12 " becomes "A12", and the length stops at 50.
    return answer ? answer->trimmed().left(50) : QString();
}

// The "Dupliquer" entry calls this with 0, the "Copier" menu with the number of the category
// chosen. Either way the copy needs a reference of its own, asked for before anything is written.
void TFAM002F::copyArticle(int toCategory)
{
    if (!QData->active() || QData->isEmpty())
        return;
    const QString reference = askReference();
    if (reference.isEmpty())
        return;
    sales::copyArticle(*TFormKit::runDatabase(), *trCat, QData->fieldByName(QStringLiteral("REF_ART"))->asString(),
                       reference, toCategory);
    commitKeeping();
    RefreshData();
}

// Calls itself for each level. Suppose category 5 stands under parent 0 and has one child, 8: the
// menu gets a submenu for 5, holding "Choisir", a separator and an entry for 8, which runs
// action(8).
void TFAM002F::fillCategoryMenu(QMenu* menu, int parent, const std::function<void(int)>& action)
{
    // Only the outermost call clears: a nested one would wipe the "Choisir" entry and the
    // separator just put into its submenu.
    if (parent == 0)
        menu->clear();
    trCat->ensureStarted();
    struct Entry {
        int number;
        QString label;
        int icon;
    };
    QList<Entry> entries;
    {
        // The rows are copied and the statement goes out of scope before the entries are built, so
        // the recursion does not keep one cursor open per level.
        db::Statement read(TFormKit::runDatabase(), trCat);
        read.prepare(QStringLiteral("select NUM_CAT, LIBELLE_CAT, ICON_CAT from ref_fac_article_cat where "
                                    "NUM_MASTER_CAT = ? order by NUM_MASTER_CAT,NUM_CAT"));
        read.setParam(0, parent);
        read.execute();
        while (read.fetch())
            entries.append({read.value(0).toInt(), read.value(1).toString(), read.value(2).toInt()});
    }
    for (const Entry& entry : entries) {
        const QIcon icon = ui::MenuImages::instance().icon(entry.icon);
        db::Statement children(TFormKit::runDatabase(), trCat);
        children.prepare(QStringLiteral("select count(*) from ref_fac_article_cat where NUM_MASTER_CAT = ?"));
        children.setParam(0, entry.number);
        children.execute();
        // A count returns exactly one row, so the result of fetch needs no test.
        children.fetch();
        const bool hasChildren = children.value(0).toInt() > 0;
        children.close();
        // The second condition stops the recursion on a category recorded as its own parent, for
        // example 5 under 5, which would otherwise nest without end.
        if (!hasChildren || entry.number == parent) {
            QAction* choice = menu->addAction(icon, entry.label);
            // The action and the number are captured by value, because the entry is triggered long
            // after this loop has ended.
            connect(choice, &QAction::triggered, this, [action, number = entry.number] { action(number); });
            continue;
        }
        QMenu* sub = menu->addMenu(icon, entry.label);
        // Clicking an entry that has a submenu only opens it, so a category with children needs an
        // entry of its own to be chosen.
        QAction* choose = sub->addAction(QStringLiteral("Choisir ") + entry.label);
        connect(choose, &QAction::triggered, this, [action, number = entry.number] { action(number); });
        sub->addSeparator();
        fillCategoryMenu(sub, entry.number, action);
    }
}

void TFAM002F::btAddClick()
{
    TFMainLstData::btAddClick();
    // "-1" stands where btDetailClick passes the article's reference, as a new article has none
    // yet.
    TFormFactory::instance().CreateUAM002G(QStringLiteral("TFAM002G"), QStringLiteral("-1"), QStringLiteral("REF_ART"),
                                           this, QStringLiteral("AM002G"), QStringLiteral("Nouvel article"), kImage,
                                           false);
}

void TFAM002F::btDetailClick()
{
    TFMainLstData::btDetailClick();
    if (!QData->active() || QData->isEmpty())
        return;
    // The window is opened on the current row's reference and carries the article's label in its
    // caption.
    TFormFactory::instance().CreateUAM002G(
        QStringLiteral("TFAM002G"), QData->fieldByName(QStringLiteral("REF_ART"))->asString(),
        QStringLiteral("REF_ART"), this, QStringLiteral("AM002G"),
        QStringLiteral("AM002-G:") + QData->fieldByName(QStringLiteral("LIBELLE_ART"))->asString(), kImage, false);
}

void TFAM002F::btDelClick()
{
    TFMainLstData::btDelClick();
    if (!QData->active() || QData->isEmpty())
        return;
    // Asked before the transaction is started, so none is opened for an answer that may be no.
    if (!ui::messages().confirm(DeleteArticleQuestion))
        return;
    trDelete->ensureStarted();
    try {
        QDelete->setSql(QStringLiteral("delete from REF_FAC_ARTICLE where REF_ART=:REF_ART"));
        QDelete->setParam(QStringLiteral("REF_ART"), QData->fieldByName(QStringLiteral("REF_ART"))->asString());
        QDelete->execSQL();
    } catch (...) {
        // A refused delete must not leave the transaction open. The error is thrown on for the
        // caller to report, and changes pending in trCat are not affected.
        trDelete->rollback();
        throw;
    }
    trDelete->commit();
    // Run once the delete is committed, so that the article is gone from the reloaded list.
    RefreshData();
}

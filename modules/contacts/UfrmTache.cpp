/*
 * Lists the tasks that link the current user to one contact and opens a task on double click.
 * SetTache binds the contact's number and the session's user, runs the query, then calls fill,
 * which copies the rows into tree items. The tree holds copies, so it changes only when SetTache
 * is called again. Each item keeps its task number in the handle column's user data, which serves
 * both the ordering and the double click. The progress column keeps its percentage the same way
 * for its own painter.
 */
#include "modules/contacts/UfrmTache.h"

#include "core/framework/Session.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UFormKit.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/component_list.h"

#include <QDate>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

ui::ComponentList& unlisted()
{
    static ui::ComponentList list;
    return list;
}

// The progress column: a green bar over the share of the cell, with the percentage.
class ProgressDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Paints the whole cell without calling the base class, so background, bar and text are all
    // drawn here from the number in the user role, not from the item's text.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int percent = index.data(Qt::UserRole).toInt();
        const QRect cell = option.rect;
        painter->fillRect(cell, option.palette.color(QPalette::Base));
        // In a cell 200 wide starting at 0, 50 % gives a reach of 100 and a right of 98, so the
        // bar runs from 2 to 96. At 0 or below, right is 4 and only a thin mark at 2 is left.
        const int reach = int(std::lround(double(percent) * cell.width() / 100.0));
        const int right = percent <= 0 ? cell.left() + 4 : cell.left() + reach - 2;
        if (right > cell.left() + 2) {
            // Restoring afterwards gives the percentage the painter's earlier pen instead of the
            // bar's gray.
            painter->save();
            painter->setBrush(QColor(98, 216, 95));
            painter->setPen(Qt::gray);
            painter->drawRect(QRect(QPoint(cell.left() + 2, cell.top() + 2), QPoint(right - 2, cell.bottom() - 2)));
            painter->restore();
        }
        painter->drawText(cell, Qt::AlignCenter, QString::number(percent) + QStringLiteral(" %"));
    }
};

} // namespace

TfrmTache::TfrmTache(QWidget* parent, db::Database* database) : QFrame(parent)
{
    setObjectName(QStringLiteral("frmTache"));
    const TFormKit kit(this, unlisted(), database ? database : TFormKit::runDatabase());
    trTache = kit.transaction(QStringLiteral("trTache"));
    QTache = kit.query(QStringLiteral("QTache"), trTache);
    // The parentheses matter: "and" binds tighter than "or", so without them a task matching
    // NUM_CONS_TAC would be listed for every contact. PNUM_CONS appears twice but is set once.
    QTache->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_TACHE"), QStringLiteral("where "),
                               QStringLiteral("(NUM_CONS_TAC=:PNUM_CONS"),
                               QStringLiteral("or NUM_CONS_DEM_TAC=:PNUM_CONS)"),
                               QStringLiteral("and NUM_INDIV_TAC=:PNUM_INDIV")});
    QTache->setReadOnly(true);

    dbTodo = new QTreeWidget(this);
    dbTodo->setObjectName(QStringLiteral("dbTodo"));
    dbTodo->setRootIsDecorated(false);
    dbTodo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The labels must follow the order of the column constants used in fill; the handle column has
    // an empty heading.
    dbTodo->setHeaderLabels({QString(), QStringLiteral("Pr."), QStringLiteral("Statut"), QStringLiteral("Sujet"),
                             QStringLiteral("Début"), QStringLiteral("Echéance"), QStringLiteral("Avancement"),
                             QStringLiteral("Projet"), QStringLiteral("Destinataire")});
    dbTodo->setColumnWidth(Handle, 16);
    // A view does not own its delegate, so the tree is made its parent and deletes it.
    dbTodo->setItemDelegateForColumn(Progress, new ProgressDelegate(dbTodo));
    dbTodo->setSortingEnabled(true);
    dbTodo->sortByColumn(Handle, Qt::AscendingOrder);
    connect(dbTodo, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { dbTodoDblClick(item); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dbTodo);
}

TfrmTache::~TfrmTache()
{
    if (trTache->active())
        trTache->commit();
}

QString TfrmTache::dateText(const QVariant& date)
{
    // A missing date shows as dashes; 5 March 2024 shows as 05/03/2024.
    return date.isNull() || !date.isValid() ? QStringLiteral("---")
                                            : date.toDate().toString(QStringLiteral("dd/MM/yyyy"));
}

void TfrmTache::SetTache(int mNumIndiv)
{
    // Ends the previous reading's transaction, so that the reopened query can see tasks committed
    // since.
    if (trTache->active())
        trTache->commit();
    QTache->close();
    QTache->setParam(QStringLiteral("PNUM_INDIV"), mNumIndiv);
    QTache->setParam(QStringLiteral("PNUM_CONS"), Session::current().userNumber);
    QTache->open();
    fill();
}

void TfrmTache::fill()
{
    // With sorting on, the tree would move items while their cells are being filled, and would
    // override the order built below.
    dbTodo->setSortingEnabled(false);
    dbTodo->clear();
    for (QTache->first(); !QTache->eof(); QTache->next()) {
        const auto value = [this](const char* name) { return QTache->fieldByName(QLatin1String(name))->value(); };
        auto* item = new QTreeWidgetItem(dbTodo);
        // The handle column sorts by the task's number.
        item->setData(Handle, Qt::UserRole, value("NUM_TAC"));
        // Keeps the narrow handle free of text; the number lives only in the user role.
        item->setData(Handle, Qt::DisplayRole, QVariant());
        item->setText(Priority, value("LIB_PRIORITE_TAC").toString());
        item->setTextAlignment(Priority, Qt::AlignCenter);
        item->setText(Status, value("LIB_STATUT_TAC").toString());
        item->setText(Subject, value("LIBELLE_TAC").toString());
        item->setText(Start, dateText(value("DATE_DEB_TAC")));
        item->setText(Due, dateText(value("DATE_ECH_TAC")));
        // A null completion becomes 0.
        item->setData(Progress, Qt::UserRole, value("COMPLETION_TAC").toInt());
        item->setText(Progress, QString::number(value("COMPLETION_TAC").toInt()) + QStringLiteral(" %"));
        item->setText(Project, value("PROJET_TAC").toString());
        item->setText(Recipient, value("FULL_NOM_CONS_TAC").toString());
    }
    std::vector<QTreeWidgetItem*> items;
    // Taking an item out does not delete it: the vector holds the only pointers until the last
    // loop gives the items back to the tree.
    while (dbTodo->topLevelItemCount() > 0)
        items.push_back(dbTodo->takeTopLevelItem(0));
    // Compares as integers, so task 9 comes before task 10, which a text comparison would reverse.
    std::sort(items.begin(), items.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return a->data(Handle, Qt::UserRole).toInt() < b->data(Handle, Qt::UserRole).toInt();
    });
    for (QTreeWidgetItem* item : items)
        dbTodo->addTopLevelItem(item);
}

void TfrmTache::dbTodoDblClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const int number = item->data(Handle, Qt::UserRole).toInt();
    // The number is both the key looked up in NUM_TAC and the end of the caption: task 42 gives
    // "AM030-P:Tâche N°42".
    TFormFactory::instance().CreateDetData(
        QStringLiteral("TFAM030P"), number, QStringLiteral("NUM_TAC"), nullptr, QStringLiteral("AM030P"),
        QStringLiteral("AM030-P:Tâche N°") + QString::number(number), kTaskImage, true, true, 0, QString());
}

#include "admintool/table/table_tree.h"

#include "admintool/common/string_helpers.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace wyn {

namespace {

constexpr int kSmartCompareLength = 25;

bool agreeOverShorter(const QString& typed, const QString& text)
{
    const qsizetype length = std::min(typed.size(), text.size());
    return QStringView(typed).left(length).compare(QStringView(text).left(length), Qt::CaseInsensitive) == 0;
}

} // namespace

TTableTree::TTableTree(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    header()->viewport()->installEventFilter(this);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) { headerClicked(column); });
    connect(this, &QTreeWidget::currentItemChanged, this, [this] { m_typed.clear(); });
}

bool TTableTree::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == header()->viewport()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
            || event->type() == QEvent::MouseButtonDblClick)
        && static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return true;
    return QTreeWidget::eventFilter(watched, event);
}

void TTableTree::headerClicked(int column)
{
    if (column == m_sortColumn) {
        m_descending = !m_descending;
    } else {
        m_sortColumn = column;
        m_descending = false;
    }
    sortNodes();
}

void TTableTree::sortNodes()
{
    if (m_sortColumn < 0)
        return;
    QTreeWidgetItem* current = currentItem();
    QList<QTreeWidgetItem*> items;
    while (topLevelItemCount() > 0)
        items << takeTopLevelItem(0);
    const int column = m_sortColumn;
    const bool descending = m_descending;
    std::stable_sort(items.begin(), items.end(), [column, descending](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        const int order = StringHelpers::SmartCompare(a->text(column), b->text(column), kSmartCompareLength);
        return descending ? order > 0 : order < 0;
    });
    addTopLevelItems(items);
    if (current)
        setCurrentItem(current);
}

QList<QTreeWidgetItem*> TTableTree::nodes() const
{
    QList<QTreeWidgetItem*> items;
    for (int index = 0; index < topLevelItemCount(); ++index)
        items << topLevelItem(index);
    return items;
}

QTreeWidgetItem* TTableTree::search(const QString& typed)
{
    const int count = topLevelItemCount();
    if (count == 0 || typed.isEmpty())
        return nullptr;
    const int column = std::max(currentColumn(), 0);
    const int start = m_searchFromLastHit ? std::clamp(m_lastHit, 0, count - 1) : 0;
    for (int step = 0; step < count; ++step) {
        const int index = (start + step) % count;
        QTreeWidgetItem* item = topLevelItem(index);
        if (!agreeOverShorter(typed, item->text(column)))
            continue;
        m_lastHit = index;
        const QString kept = typed;
        setCurrentItem(item, column);
        m_typed = kept;
        return item;
    }
    return nullptr;
}

void TTableTree::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        search(m_typed + text);
        return;
    }
    if (event->key() == Qt::Key_Escape)
        m_typed.clear();
    QTreeWidget::keyPressEvent(event);
}

} // namespace wyn

/*
 * Shows the report as a tree of pages, bands and objects and keeps its selection in step with the
 * document's, in both directions. Document signals lead to rebuild(), which compares a snapshot
 * from structure() with the last one and does nothing if they match. Rows carry page and band
 * indices, and object rows also a name; a row without a name is a page or a band. m_syncing is set
 * while either side is being updated, so that the resulting signals do not loop back.
 */
#include "platform/report/designer/report_tree.h"

#include "platform/report/designer/design_document.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <numeric>

namespace report {

namespace {

// A small square with the kind's initial: enough to tell kinds apart.
QIcon kindIcon(const QString& letter, const QColor& colour)
{
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content, so the area around the rounded square has to be cleared.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    // Sized in pixels, to fit the 16-pixel square whatever the screen's resolution.
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, letter);
    return QIcon(pixmap);
}

// Gives each listed kind its own letter and colour. A kind without a case gets an empty icon, and
// its row shows the name alone.
QIcon objectIcon(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Memo: return kindIcon(QStringLiteral("T"), QColor(40, 90, 170));
    case ObjectKind::SystemMemo: return kindIcon(QStringLiteral("S"), QColor(40, 130, 170));
    case ObjectKind::Picture: return kindIcon(QStringLiteral("I"), QColor(60, 140, 60));
    case ObjectKind::Line: return kindIcon(QStringLiteral("L"), QColor(110, 110, 110));
    case ObjectKind::Shape: return kindIcon(QStringLiteral("F"), QColor(150, 90, 40));
    case ObjectKind::CheckBox: return kindIcon(QStringLiteral("C"), QColor(120, 60, 150));
    case ObjectKind::RichText: return kindIcon(QStringLiteral("R"), QColor(170, 60, 60));
    }
    return {};
}

} // namespace

// The connections are made before the first rebuild(), which also brings in the document's current
// selection.
ReportTree::ReportTree(DesignDocument& document, QWidget* parent) : QTreeWidget(parent), m_document(document)
{
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &ReportTree::selectionToDocument);
    connect(&document, &DesignDocument::selectionChanged, this, &ReportTree::showSelection);
    // The listed signals must share one signature, since a braced list needs a single element
    // type. They may fire often, which is cheap because rebuild() returns early when the snapshot
    // is unchanged.
    for (auto signal : {&DesignDocument::pageAdded, &DesignDocument::pageRemoved, &DesignDocument::pageChanged})
        connect(&document, signal, this, &ReportTree::rebuild);
    connect(&document, &DesignDocument::templateReset, this, &ReportTree::rebuild);
    rebuild();
}

// Flattens what the rows depend on into a list that can be compared. A page "Page1" with a band
// "Header" at 20 yields "PPage1" and "BHeader:20". A band's top is included because it decides the
// order of the rows; an object's position is not. Anything new that rebuild() shows must be added
// here, or changes to it will not appear.
QStringList ReportTree::structure() const
{
    QStringList result;
    for (const ReportPage& page : m_document.reportTemplate().pages) {
        result << QStringLiteral("P") + page.name;
        for (const ReportObject& object : page.objects)
            result << object.name + QString::number(int(object.kind));
        for (const ReportBand& band : page.bands) {
            result << QStringLiteral("B%1:%2").arg(band.name).arg(band.top);
            for (const ReportObject& object : band.objects)
                result << object.name + QString::number(int(object.kind));
            for (const OpaqueElement& element : band.opaque.elements)
                result << element.name;
        }
    }
    return result;
}

void ReportTree::rebuild()
{
    // A move or a property changes nothing the tree shows.
    QStringList shown = structure();
    // The count makes sure an empty tree is always filled, even when the snapshots are equal.
    if (shown == m_structure && topLevelItemCount() > 0)
        return;
    m_structure = std::move(shown);
    // Set before clear(), because dropping selected rows changes the selection, which would
    // otherwise empty the document's selection as well.
    m_syncing = true;
    clear();
    const auto& pages = m_document.reportTemplate().pages;
    for (int p = 0; p < int(pages.size()); ++p) {
        const ReportPage& page = pages[size_t(p)];
        auto* pageItem = new QTreeWidgetItem(this, {page.name});
        pageItem->setIcon(0, kindIcon(QStringLiteral("P"), QColor(80, 80, 80)));
        pageItem->setData(0, pageRole, p);
        // -1 stands for "no band"; selectionToDocument() relies on it to tell a page from a band.
        pageItem->setData(0, bandRole, -1);
        // Adds the rows of one container, first the known objects, then the elements kept as
        // opaque. The latter get a "?" icon and their element as tooltip, and can be selected by
        // name like the others.
        const auto addObjects = [&](QTreeWidgetItem* parent, int band, const std::vector<ReportObject>& objects,
                                    const OpaqueParts& opaque) {
            for (const ReportObject& object : objects) {
                auto* item = new QTreeWidgetItem(parent, {object.name});
                item->setIcon(0, objectIcon(object.kind));
                item->setData(0, nameRole, object.name);
                item->setData(0, pageRole, p);
                item->setData(0, bandRole, band);
            }
            for (const OpaqueElement& element : opaque.elements) {
                // An element without a name could not be told from a container row. Those directly
                // on a page are left out, as they are in structure().
                if (element.name.isEmpty() || band < 0)
                    continue;
                auto* item = new QTreeWidgetItem(parent, {element.name});
                item->setIcon(0, kindIcon(QStringLiteral("?"), QColor(150, 150, 150)));
                item->setToolTip(0, element.element);
                item->setData(0, nameRole, element.name);
                item->setData(0, pageRole, p);
                item->setData(0, bandRole, band);
            }
        };
        addObjects(pageItem, -1, page.objects, page.opaque);
        // Bands in the order they print: by their place on the page.
        std::vector<int> order(page.bands.size());
        // Indices are sorted rather than the bands, so that bandRole still points into page.bands.
        // Tops of 80, 0 and 40 give the order 1, 2, 0. The sort is stable, so bands with equal
        // tops keep the model's order.
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return page.bands[size_t(a)].top < page.bands[size_t(b)].top; });
        for (int b : order) {
            const ReportBand& band = page.bands[size_t(b)];
            auto* bandItem = new QTreeWidgetItem(pageItem, {band.name});
            bandItem->setIcon(0, kindIcon(QStringLiteral("B"), QColor(90, 100, 140)));
            bandItem->setData(0, pageRole, p);
            bandItem->setData(0, bandRole, b);
            addObjects(bandItem, b, band.objects, band.opaque);
        }
    }
    expandAll();
    // Must be cleared before the next call, as showSelection() returns at once while it is set.
    m_syncing = false;
    showSelection();
}

// Returns the first match in tree order, or null. The name must not be empty: page and band rows
// hold none and would match it. The cast is needed because the iterator takes a non-const tree.
QTreeWidgetItem* ReportTree::itemNamed(const QString& name) const
{
    for (QTreeWidgetItemIterator it(const_cast<ReportTree*>(this)); *it; ++it)
        if ((*it)->data(0, nameRole).toString() == name)
            return *it;
    return nullptr;
}

// Copies the document's selection to the rows. Page and band rows are always deselected, and
// selected names without a row are ignored. The view then scrolls to the first selected name, if
// it has a row.
void ReportTree::showSelection()
{
    if (m_syncing)
        return;
    m_syncing = true;
    const QStringList selection = m_document.selection();
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        const QString name = (*it)->data(0, nameRole).toString();
        (*it)->setSelected(!name.isEmpty() && selection.contains(name));
    }
    if (!selection.isEmpty())
        if (QTreeWidgetItem* first = itemNamed(selection.front()))
            scrollToItem(first);
    m_syncing = false;
}

// Splits the selected rows into named ones and containers. Names take precedence: with an object
// and a band both selected, only the object reaches the document and no container signal is sent.
void ReportTree::selectionToDocument()
{
    if (m_syncing)
        return;
    QStringList names;
    QTreeWidgetItem* container = nullptr;
    for (QTreeWidgetItem* item : selectedItems()) {
        const QString name = item->data(0, nameRole).toString();
        if (!name.isEmpty())
            names << name;
        else
            container = item;
    }
    // If the document answers with selectionChanged, showSelection() must not run here: it would
    // deselect the page or band row just clicked.
    m_syncing = true;
    m_document.setSelection(names);
    m_syncing = false;
    // Emitted after the document's selection has been emptied, so it is not overridden by it. Of
    // several selected containers, the last one in selectedItems() is reported.
    if (names.isEmpty() && container) {
        const int page = container->data(0, pageRole).toInt();
        const int band = container->data(0, bandRole).toInt();
        if (band >= 0)
            emit bandChosen(page, band);
        else
            emit pageChosen(page);
    }
}

} // namespace report

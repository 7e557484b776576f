/*
 * Keeps the chosen key in m_key and shows it as the combo's single item, while the choices
 * themselves live in a separate tree window. Changes of the bound field or of the list settings go
 * through showField to showKey, which looks the key up in the tree. A choice travels the other
 * way: choose asks the link for leave to modify, stores the key through showKey, then commits, and
 * the onUpdateData handler hands m_key to the field. Without a data source the combo simply keeps
 * its own key.
 */
#include "platform/ui/tree_lookup_combo.h"

#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/ui/data_tree.h"

#include <QKeyEvent>
#include <QScreen>

namespace ui {

TreeLookupCombo::TreeLookupCombo(QWidget* parent) : QComboBox(parent), m_tree(std::make_unique<DataTree>())
{
    setEditable(false);
    m_tree->setWindowFlags(Qt::Popup);
    m_tree->setEditable(false);
    m_tree->setDragReparent(false);
    m_link.onDataChange = [this] { showField(); };
    m_link.onActiveChange = [this] { showField(); };
    m_link.onUpdateData = [this] {
        if (db::Field* f = m_link.field())
            f->setValue(m_key);
    };
    // A click or Enter on a node chooses it.
    connect(m_tree.get(), &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // The key is read before the popup closes and choose runs, so nothing later depends on the
        // item still existing.
        const QVariant key = m_tree->nodeKey(item);
        hidePopup();
        choose(key);
    });
    connect(m_tree.get(), &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        const QVariant key = m_tree->nodeKey(item);
        hidePopup();
        choose(key);
    });
}

TreeLookupCombo::~TreeLookupCombo() = default;

void TreeLookupCombo::setListSource(db::DataSource* source)
{
    m_tree->setDataSource(source);
    showField();
}

void TreeLookupCombo::setKeyField(const QString& name)
{
    m_tree->setKeyField(name);
    showField();
}

void TreeLookupCombo::setParentField(const QString& name)
{
    m_tree->setParentField(name);
    showField();
}

void TreeLookupCombo::setListField(const QString& name)
{
    m_tree->setListField(name);
    showField();
}

void TreeLookupCombo::setImageField(const QString& name)
{
    m_tree->setImageField(name);
    showField();
}

void TreeLookupCombo::setTopValue(const QVariant& value)
{
    m_tree->setTopValue(value);
    showField();
}

void TreeLookupCombo::setIconForIndex(std::function<QIcon(int)> icons)
{
    m_tree->iconForIndex = std::move(icons);
    m_tree->rebuild();
    showField();
}

bool TreeLookupCombo::isReadOnly() const
{
    return m_link.dataSource() && !m_link.canModify();
}

void TreeLookupCombo::showKey(const QVariant& key)
{
    // Stored even when null or absent from the list, so keyValue still returns it although no item
    // is shown.
    m_key = key;
    clear();
    if (key.isNull() || !key.isValid())
        return;
    // The label and icon come from the list's node of the key; a key the list
    // lacks shows as nothing rather than a stale label.
    if (QTreeWidgetItem* node = m_tree->findNode(key)) {
        addItem(node->icon(0), node->text(0), key);
        setCurrentIndex(0);
    }
}

void TreeLookupCombo::showField()
{
    // While the link reports a modification, a refresh leaves the shown choice alone.
    if (m_link.modified())
        return;
    if (m_link.dataSource())
        showKey(m_link.field() ? m_link.field()->value() : QVariant());
    else
        showKey(m_key);
}

void TreeLookupCombo::choose(const QVariant& key)
{
    if (m_link.dataSource()) {
        if (!m_link.field() || !m_link.modify()) {
            showField();
            return;
        }
        // m_key must hold the new key before the commit, since onUpdateData writes m_key.
        showKey(key);
        m_link.commitPending();
    } else {
        showKey(key);
    }
}

void TreeLookupCombo::clearValue()
{
    choose(QVariant());
}

void TreeLookupCombo::showPopup()
{
    if (isReadOnly())
        return;
    m_tree->rebuild();
    if (QTreeWidgetItem* node = m_tree->findNode(m_key)) {
        // Opens each ancestor, since a node under a collapsed parent has no visible place to
        // scroll to.
        for (QTreeWidgetItem* up = node->parent(); up; up = up->parent())
            up->setExpanded(true);
        m_tree->scrollToItem(node);
    } else {
        m_tree->expandFirstNode();
    }
    const QPoint below = mapToGlobal(QPoint(0, height()));
    // A combo 180 pixels wide opens a 250-pixel tree; one 400 wide opens a tree of 400.
    m_tree->setGeometry(below.x(), below.y(), std::max(width(), 250), 300);
    m_tree->show();
    m_tree->setFocus();
}

void TreeLookupCombo::hidePopup()
{
    m_tree->hide();
    QComboBox::hidePopup();
}

void TreeLookupCombo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && !isReadOnly()) {
        clearValue();
        return;
    }
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showPopup();
        return;
    }
    QComboBox::keyPressEvent(event);
}

} // namespace ui

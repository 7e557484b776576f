/*
 * Finds, adds and swaps widgets on a card through Qt's parent tree and layouts, without knowing
 * the card's class. The functions are static and keep no state: what they change lives in the
 * widgets themselves. button searches the page given by pageOf before it makes anything, and
 * places its new row through addToLayout.
 */
#include "modules/contacts/UContactCardWidgets.h"

#include "platform/ui/component_list.h"
#include "platform/ui/db_edit.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QWidget>

QList<ui::DBEdit*> TContactCardWidgets::editsOf(QWidget* root, const QString& fieldName)
{
    QList<ui::DBEdit*> found;
    for (ui::DBEdit* edit : root->findChildren<ui::DBEdit*>())
        if (edit->dataField().compare(fieldName, Qt::CaseInsensitive) == 0)
            found << edit;
    return found;
}

// Climbs until the parent is a QStackedWidget or has no parent itself. With nested stacks the
// innermost one ends the climb, and a widget without a parent is returned as it is.
QWidget* TContactCardWidgets::pageOf(QWidget* widget)
{
    // A page is a child of its pager's stack; above it lie the other pages.
    while (widget->parentWidget() && widget->parentWidget()->parentWidget()
           && !qobject_cast<QStackedWidget*>(widget->parentWidget()))
        widget = widget->parentWidget();
    return widget;
}

QAbstractButton* TContactCardWidgets::button(QWidget* root, const QString& name, const QString& text)
{
    // The card names the buttons of its second address page with a suffix (btLocateSoc).
    const QList<QAbstractButton*> existing =
        pageOf(root)->findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("^") + name));
    if (!existing.isEmpty())
        return existing.first();
    // The buttons a card lacks go side by side on one row of their own.
    const QString rowName = QStringLiteral("pnlToolButtons");
    // Direct children only, so a row made for a container nested inside root is not taken for this
    // one.
    QWidget* row = root->findChild<QWidget*>(rowName, Qt::FindDirectChildrenOnly);
    if (!row) {
        row = new QWidget(root);
        row->setObjectName(rowName);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch();
        addToLayout(root, row);
    }
    auto* made = new QPushButton(text, row);
    made->setObjectName(name);
    auto* layout = static_cast<QHBoxLayout*>(row->layout());
    // The stretch added with the row stays last: the first button goes in at index 0, the second
    // at index 1.
    layout->insertWidget(layout->count() - 1, made);
    return made;
}

void TContactCardWidgets::addToLayout(QWidget* root, QWidget* widget)
{
    QLayout* layout = root->layout();
    if (!layout)
        layout = new QVBoxLayout(root);
    if (auto* grid = qobject_cast<QGridLayout*>(layout))
        grid->addWidget(widget, grid->rowCount(), 0);
    else if (auto* form = qobject_cast<QFormLayout*>(layout))
        form->addRow(widget);
    else
        layout->addWidget(widget);
}

void TContactCardWidgets::replace(ui::DBEdit* old, QWidget* replacement)
{
    replacement->setToolTip(old->toolTip());
    QWidget* parent = old->parentWidget();
    // replaceWidget hands back the layout item that held old, and the caller must delete it; the
    // widget itself survives. Without such an item, replacement copies old's position and size.
    QLayoutItem* item = parent && parent->layout() ? parent->layout()->replaceWidget(old, replacement) : nullptr;
    if (item)
        delete item;
    else
        replacement->setGeometry(old->geometry());
    old->setDataSource(nullptr);
    old->hide();
}

void TContactCardWidgets::registerComponent(QWidget* card, QObject* component)
{
    if (auto* owner = dynamic_cast<ui::ComponentOwner*>(card))
        owner->components().add(component);
}

void TContactCardWidgets::fitPostalCode(QLineEdit* box)
{
    // The greater of eight digit widths and the hint plus two average characters becomes both
    // minimum and maximum, which fixes the width. With 7 pixel digits, a 60 pixel hint and a 6
    // pixel average, that is max(56, 72) = 72. The font and the placeholder must be set before the
    // call.
    const QFontMetrics metrics = box->fontMetrics();
    const int digits = metrics.horizontalAdvance(u'0') * 8;
    const int hint = metrics.horizontalAdvance(box->placeholderText()) + 2 * metrics.averageCharWidth();
    box->setMaximumWidth(qMax(digits, hint));
    box->setMinimumWidth(qMax(digits, hint));
}

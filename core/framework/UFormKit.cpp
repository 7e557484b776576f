/*
 * Constructs the parts of a window and hands each to keep, which names it and enters it into the
 * component list; menu entries skip that list. Qt parents own the parts, while the kit holds mere
 * references to the owner, list and database, so it can be a short-lived local, but the list must
 * outlive it. Images are stored as a property and not drawn here.
 */
#include "core/framework/UFormKit.h"

#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormServices.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

namespace {

// The property ui::MenuImages gives icons by.
constexpr const char* kImageProperty = "imageIndex";

} // namespace

TFormKit::TFormKit(QObject* owner, ui::ComponentList& components, db::Database* database)
    : m_owner(owner),
      m_components(components),
      m_database(database)
{}

TFormServices* TFormKit::services()
{
    return TFormEnvironment::current().services;
}

db::Database* TFormKit::runDatabase()
{
    TFormServices* s = services();
    return s ? s->database() : nullptr;
}

// Can be defined here instead of in the header because it is private and called from this file
// alone. It returns the part's own type, so callers need no cast.
template <class Part>
Part* TFormKit::keep(Part* part, const QString& name) const
{
    part->setObjectName(name);
    m_components.add(part);
    return part;
}

db::Transaction* TFormKit::transaction(const QString& name) const
{
    return keep(new db::Transaction(m_database, m_owner), name);
}

// A given transaction decides the database, which keeps the query and its transaction on the same
// one; m_database serves when transaction is null.
db::Query* TFormKit::query(const QString& name, db::Transaction* transaction) const
{
    return keep(new db::Query(transaction ? transaction->database() : m_database, transaction, m_owner), name);
}

db::UpdateSQL* TFormKit::updateSql(const QString& name) const
{
    return keep(new db::UpdateSQL(m_owner), name);
}

db::DataSource* TFormKit::dataSource(const QString& name, db::DataSet* dataSet) const
{
    return keep(new db::DataSource(dataSet, m_owner), name);
}

QPushButton* TFormKit::button(QWidget* parent, const QString& name, const QString& text, int image) const
{
    auto* button = new QPushButton(text, parent);
    setImage(button, image);
    return keep(button, name);
}

QToolButton* TFormKit::toolButton(QToolBar* bar, const QString& name, const QString& text, int image) const
{
    auto* button = new QToolButton(bar);
    button->setText(text);
    setImage(button, image);
    button->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    bar->addWidget(button);
    return keep(button, name);
}

QLabel* TFormKit::label(QWidget* parent, const QString& name, const QString& text) const
{
    return keep(new QLabel(text, parent), name);
}

QAction* TFormKit::menuEntry(QMenu* menu, const QString& name, const QString& text, int image)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    setImage(action, image);
    return action;
}

// kNoImage leaves the property untouched, so it does not clear an image set earlier.
void TFormKit::setImage(QObject* buttonOrAction, int image)
{
    if (image != kNoImage)
        buttonOrAction->setProperty(kImageProperty, image);
}

// The leading stretch takes up the spare width and pushes the buttons right. The row has no parent
// yet: the caller must put it into a layout.
QHBoxLayout* TFormKit::buttonRow(std::initializer_list<QWidget*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QWidget* button : buttons)
        row->addWidget(button);
    return row;
}

void TFormKit::addHandler(db::DataSet::Handler& slot, db::DataSet::Handler handler)
{
    // An empty slot takes the handler directly, since the chain below calls both of its halves
    // without testing them.
    if (!slot) {
        slot = std::move(handler);
        return;
    }
    // The old handler is moved into the lambda before slot is overwritten. Adding A, B and C in
    // turn nests them as (A, B), C and runs them in that order; an exception in one skips those
    // after it.
    slot = [first = std::move(slot), then = std::move(handler)](db::DataSet& dataSet) {
        first(dataSet);
        then(dataSet);
    };
}

// Qt stacks override cursors, so nested objects each undo their own, also when an exception leaves
// the block.
TFormKit::CursorOverride::CursorOverride(Qt::CursorShape shape)
{
    QApplication::setOverrideCursor(shape);
}

TFormKit::CursorOverride::~CursorOverride()
{
    QApplication::restoreOverrideCursor();
}

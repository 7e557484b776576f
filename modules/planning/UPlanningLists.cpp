/*
 * Sets up and drives a list window through its TFMainLstData: the grid's columns, the controls
 * that ask for a new reading, and the actions on the current row. The tab bar and the toggle read
 * nothing themselves; they call the reload function they were given. reloadList then swaps the
 * statement and the condition before it searches. Opening and deleting go through hasRow first, so
 * neither reads a key without a row.
 */
#include "modules/planning/UPlanningLists.h"

#include "core/framework/UListRowDelete.h"
#include "core/framework/UMainLstData.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/message_service.h"

#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

namespace planning {

namespace {

// A closed query is turned down before its emptiness is asked.
bool hasRow(const TFMainLstData& list)
{
    return list.QData->active() && !list.QData->isEmpty();
}

} // namespace

void showListColumns(TFMainLstData& list, std::span<const std::pair<const char*, const char*>> columns)
{
    // Columns are added to those the grid already has, so a second call would repeat them.
    for (const auto& [field, title] : columns) {
        TDBGColumn* added = list.gridData->Columns().Add();
        added->setFieldName(QLatin1String(field));
        added->Title()->SetCaption(QString::fromUtf8(title));
    }
    list.gridData->SetFrozenCols(1);
    list.gridData->SetReadOnly(true);
}

QTabBar* addListTabs(TFMainLstData& list, const QString& name, const QStringList& captions,
                     std::function<void()> reload)
{
    auto* tabs = list.own(new QTabBar(&list));
    tabs->setObjectName(name);
    for (const QString& caption : captions)
        tabs->addTab(caption);
    list.ToolBarForm->addWidget(tabs);
    // Connected once the tabs are in: QTabBar emits currentChanged when its first tab is added,
    // which would run reload while the bar is still being built.
    QObject::connect(tabs, &QTabBar::currentChanged, &list, [reload = std::move(reload)](int) { reload(); });
    return tabs;
}

QToolButton* addListToggle(TFMainLstData& list, const QString& name, const QString& text, std::function<void()> reload)
{
    auto* button = list.own(new QToolButton(&list));
    button->setObjectName(name);
    button->setText(text);
    button->setCheckable(true);
    list.ToolBarForm->addWidget(button);
    QObject::connect(button, &QToolButton::toggled, &list, [reload = std::move(reload)](bool) { reload(); });
    return button;
}

void reloadList(TFMainLstData& list, const QStringList& sql, const QString& where, const QString& search)
{
    list.QData->close();
    list.QData->setSql(sql);
    // The condition and the new statement must both be in place before Search runs.
    list.WhereClause = where;
    list.Search(search, true);
}

TFMainMDI* openCurrentRow(TFMainLstData& list, const QString& formClass, const QString& keyField,
                          const QString& formName, const QString& captionPrefix, int image)
{
    if (!hasRow(list))
        return nullptr;
    return list.OpenRecord(formClass, list.CurrentRecordKey(keyField), formName,
                           captionPrefix + list.QData->fieldByName(keyField)->asString(), image);
}

void deleteCurrentRow(TFMainLstData& list, const QString& question, const QString& table, const QString& keyField)
{
    if (!hasRow(list))
        return;
    if (!ui::messages().confirm(question))
        return;
    // The key is read after the answer, from the row that is current at that moment.
    DeleteListRow(list, table, keyField, list.QData->fieldByName(keyField)->value());
}

} // namespace planning

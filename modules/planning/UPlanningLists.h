#pragma once
// What the planning's list windows (expense notes, forecast sheets, tasks)
// share: the read-only grid of their columns, the tab bar and the toggle in the list's tool bar, each reading the
// list again when changed; the reading of the list with the statement and
// the standing condition of the chosen tab; and the record window opened on
// the current row, or the current row deleted, both doing nothing without one.

#include <QString>
#include <QStringList>

#include <functional>
#include <span>
#include <utility>

class QTabBar;
class QToolButton;
class TFMainLstData;
class TFMainMDI;

namespace planning {

// The grid's columns, field and title (UTF-8) each, the first one frozen, the grid read-only.
void showListColumns(TFMainLstData& list, std::span<const std::pair<const char*, const char*>> columns);
// A tab bar of captions in the list's tool bar, owned by the list; reload runs at each change of tab.
QTabBar* addListTabs(TFMainLstData& list, const QString& name, const QStringList& captions,
                     std::function<void()> reload);
// A checkable button in the list's tool bar, owned by the list; reload runs at each toggle.
QToolButton* addListToggle(TFMainLstData& list, const QString& name, const QString& text, std::function<void()> reload);

// Closes the list, gives it sql and the standing condition where, and searches with search at once.
void reloadList(TFMainLstData& list, const QStringList& sql, const QString& where, const QString& search);
// Opens formClass on the current row by keyField, captioned captionPrefix and the row's key; null without a row.
TFMainMDI* openCurrentRow(TFMainLstData& list, const QString& formClass, const QString& keyField,
                          const QString& formName, const QString& captionPrefix, int image);
// Asks question, and on yes deletes the current row of table by keyField; nothing without a row.
void deleteCurrentRow(TFMainLstData& list, const QString& question, const QString& table, const QString& keyField);

} // namespace planning

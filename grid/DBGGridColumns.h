#pragma once
// The columns of one grid. Customised when the first column is one the form
// made (not a pass-through column); changes are passed to the grid, one column
// at a time or as a new layout, and held back while an update is open.

#include "grid/GridTypes.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TCustomMDBGrid;
class TDBGColumn;

class TDBGGridColumns {
public:
    using ColumnFactory = std::function<std::unique_ptr<TDBGColumn>(TDBGGridColumns*)>;

    TDBGGridColumns(TCustomMDBGrid* grid, ColumnFactory factory);
    ~TDBGGridColumns();

    TCustomMDBGrid* Grid() const { return m_grid; }
    int Count() const { return int(m_columns.size()); }
    TDBGColumn* Items(int index) const;
    TDBGColumn* operator[](int index) const { return Items(index); }
    int IndexOf(const TDBGColumn* column) const;

    TDBGColumn* Add();
    TDBGColumn* AddPassthrough();
    void Insert(int index, std::unique_ptr<TDBGColumn> column);
    void Delete(int index);
    void Move(int from, int to);
    void Clear();

    TDBGridColumnsState State() const;
    void SetState(TDBGridColumnsState state);
    void RebuildColumns();
    void RestoreDefaults();
    void Assign(const TDBGGridColumns& source);

    // A self-describing JSON form of every stored column property.
    void SaveToStream(QIODevice& stream) const;
    void LoadFromStream(QIODevice& stream);
    void SaveToFile(const QString& fileName) const;
    void LoadFromFile(const QString& fileName);

    void BeginUpdate();
    void EndUpdate();
    // A column changed (nullptr: all of them, the grid lays out again).
    void Update(TDBGColumn* column);

private:
    TDBGColumn* Adopt(std::unique_ptr<TDBGColumn> column);

    TCustomMDBGrid* m_grid;
    ColumnFactory m_factory;
    std::vector<std::unique_ptr<TDBGColumn>> m_columns;
    int m_updateCount = 0;
    bool m_changedWhileUpdating = false;
};

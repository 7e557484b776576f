/*
 * Owns the columns of a grid and tells the grid when they change. Columns made by the factory or
 * as pass-through columns are initialised before they enter the vector, and change notices go
 * through Update, which stays silent without a grid or while the grid loads. While an update is
 * open, Update only marks the change, and the outermost EndUpdate reports it as one new layout.
 * Loading fills a separate collection first and copies it in with Assign.
 */
#include "grid/DBGGridColumns.h"

#include "grid/ColumnsWrapper.h"
#include "grid/CustomMDBGrid.h"
#include "grid/DBGColumn.h"
#include "grid/PassthroughColumn.h"
#include "platform/db/dataset.h"

#include <QFile>
#include <stdexcept>

TDBGGridColumns::TDBGGridColumns(TCustomMDBGrid* grid, ColumnFactory factory)
    : m_grid(grid),
      m_factory(std::move(factory))
{
    if (!m_factory)
        m_factory = [](TDBGGridColumns* owner) { return std::make_unique<TDBGColumn>(owner); };
}

TDBGGridColumns::~TDBGGridColumns()
{
    // Cleared before the columns go, so that a call to Update during their destruction returns at
    // its first test.
    m_grid = nullptr;
    m_columns.clear();
}

TDBGColumn* TDBGGridColumns::Items(int index) const
{
    return index >= 0 && index < Count() ? m_columns[size_t(index)].get() : nullptr;
}

int TDBGGridColumns::IndexOf(const TDBGColumn* column) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_columns[size_t(i)].get() == column)
            return i;
    return -1;
}

TDBGColumn* TDBGGridColumns::Adopt(std::unique_ptr<TDBGColumn> column)
{
    // Initialize comes first: if it throws, the vector is unchanged, and the reference width below
    // is read from an initialised column.
    column->Initialize();
    m_columns.push_back(std::move(column));
    TDBGColumn* added = m_columns.back().get();
    added->setReferenceWidth(added->Width());
    Update(nullptr);
    return added;
}

TDBGColumn* TDBGGridColumns::Add()
{
    // The layout bracket must be closed on both paths, or a throwing factory would leave the
    // grid's layout open.
    if (m_grid)
        m_grid->BeginLayout();
    TDBGColumn* added = nullptr;
    try {
        added = Adopt(m_factory(this));
    } catch (...) {
        if (m_grid)
            m_grid->EndLayout();
        throw;
    }
    if (m_grid)
        m_grid->EndLayout();
    return added;
}

TDBGColumn* TDBGGridColumns::AddPassthrough()
{
    return Adopt(std::make_unique<TPassthroughColumn>(this));
}

void TDBGGridColumns::Insert(int index, std::unique_ptr<TDBGColumn> column)
{
    column->Initialize();
    // An index out of range is clamped, so a negative one inserts at the front and one past the
    // end appends.
    index = qBound(0, index, Count());
    m_columns.insert(m_columns.begin() + index, std::move(column));
    Update(nullptr);
}

void TDBGGridColumns::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    m_columns.erase(m_columns.begin() + index);
    Update(nullptr);
}

void TDBGGridColumns::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    auto column = std::move(m_columns[size_t(from)]);
    // The target is the column's final index, counted after the removal: with A B C D, Move(0, 2)
    // leaves B C D, then inserts A at 2 to give B C A D.
    m_columns.erase(m_columns.begin() + from);
    m_columns.insert(m_columns.begin() + to, std::move(column));
    Update(nullptr);
}

void TDBGGridColumns::Clear()
{
    if (m_columns.empty())
        return;
    BeginUpdate();
    m_columns.clear();
    // Emptying the vector notifies nobody, so the change is marked by hand for EndUpdate to
    // report.
    m_changedWhileUpdating = true;
    EndUpdate();
}

TDBGridColumnsState TDBGGridColumns::State() const
{
    // The first column decides for the whole collection, and an empty collection counts as
    // default.
    return Count() > 0 && !m_columns.front()->IsPassthrough() ? csCustomized : csDefault;
}

void TDBGGridColumns::SetState(TDBGridColumnsState state)
{
    if (state == State())
        return;
    if (state == csCustomized)
        RebuildColumns();
    else
        Clear();
}

void TDBGGridColumns::RebuildColumns()
{
    db::DataSet* dataSet = m_grid ? m_grid->DataSet() : nullptr;
    // Without a dataset there are no fields to build from, so the collection ends up empty and
    // State() still gives csDefault.
    if (!dataSet) {
        Clear();
        return;
    }
    m_grid->BeginLayout();
    try {
        Clear();
        for (db::Field* field : dataSet->fields()) {
            std::unique_ptr<TDBGColumn> column = m_factory(this);
            TDBGColumn* added = Adopt(std::move(column));
            added->setFieldName(field->fieldName());
        }
    } catch (...) {
        m_grid->EndLayout();
        throw;
    }
    m_grid->EndLayout();
}

void TDBGGridColumns::RestoreDefaults()
{
    BeginUpdate();
    for (auto& column : m_columns)
        column->RestoreDefaults();
    EndUpdate();
}

void TDBGGridColumns::Assign(const TDBGGridColumns& source)
{
    // Copying onto itself would destroy the source columns in the clear() below.
    if (&source == this)
        return;
    BeginUpdate();
    try {
        m_columns.clear();
        for (const auto& from : source.m_columns) {
            // New columns are made with this collection as owner. A pass-through column stays one,
            // since State() depends on the kind of the first column.
            std::unique_ptr<TDBGColumn> column =
                from->IsPassthrough() ? std::make_unique<TPassthroughColumn>(this) : m_factory(this);
            column->Initialize();
            m_columns.push_back(std::move(column));
            m_columns.back()->Assign(*from);
        }
        m_changedWhileUpdating = true;
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TDBGGridColumns::SaveToStream(QIODevice& stream) const
{
    TColumnsWrapper::Write(*this, stream);
}

void TDBGGridColumns::LoadFromStream(QIODevice& stream)
{
    // The temporary collection has no grid, so reading notifies nobody, and if Read throws, the
    // present columns are untouched.
    TDBGGridColumns fresh(nullptr, m_factory);
    TColumnsWrapper::Read(fresh, stream);
    Assign(fresh);
}

void TDBGGridColumns::SaveToFile(const QString& fileName) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(("Cannot create file " + fileName + ": " + file.errorString()).toStdString());
    SaveToStream(file);
}

void TDBGGridColumns::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("Cannot open file " + fileName + ": " + file.errorString()).toStdString());
    LoadFromStream(file);
}

void TDBGGridColumns::BeginUpdate()
{
    ++m_updateCount;
}

void TDBGGridColumns::EndUpdate()
{
    if (m_updateCount == 0)
        return;
    // Only the outermost call reports: with two updates open, the first EndUpdate takes the count
    // from 2 to 1 and says nothing. The mark is cleared before Update, so an update opened and
    // closed during the notice does not report the same change again.
    if (--m_updateCount == 0 && m_changedWhileUpdating) {
        m_changedWhileUpdating = false;
        Update(nullptr);
    }
}

void TDBGGridColumns::Update(TDBGColumn* column)
{
    // Tested before the update count, so changes made during loading are not even marked for
    // later.
    if (!m_grid || m_grid->IsLoading())
        return;
    if (m_updateCount > 0) {
        m_changedWhileUpdating = true;
        return;
    }
    if (column)
        m_grid->ColumnChanged(column);
    else
        m_grid->LayoutChanged();
}

#pragma once
// How a dataset holds one row: the raw fetched buffer (decoded field by field on
// read) and, only for rows that changed or carry calculated values, an overlay.
// Kept small because list windows hold many thousands of rows.

#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace db {

enum class UpdateStatus : quint8 { Unmodified, Modified, Inserted, Deleted };

// Values by field index; an empty slot means "not overridden here".
using FieldValues = std::vector<std::optional<QVariant>>;

struct RowOverlay {
    FieldValues written; // values the database (or memory) holds now
    FieldValues pending; // cached updates not applied yet
    std::vector<QVariant> calculated;
    bool calculatedValid = false;
};

struct DataRow {
    const char* raw = nullptr; // owned by the dataset's row store
    std::unique_ptr<RowOverlay> overlay;
    quint32 serial = 0;
    UpdateStatus status = UpdateStatus::Unmodified;

    RowOverlay& ensureOverlay(size_t fieldCount);
};

} // namespace db

#pragma once
// A column the grid makes itself for each visible field when no columns are
// customised. While the link is active it writes alignment, read-only state,
// caption and width through to its field.

#include "grid/DBGColumn.h"

class TPassthroughColumn : public TDBGColumn {
public:
    using TDBGColumn::TDBGColumn;
    bool IsPassthrough() const override { return true; }
    void SetAlignment(Qt::Alignment alignment) override;
    void SetReadOnly(bool readOnly) override;
    void SetWidth(int width) override;
    void SetField(db::Field* field) override;
    void SetIndex(int index) override;

protected:
    std::unique_ptr<TColumnTitle> CreateTitle() override;

private:
    bool WritesThrough() const;
};

#pragma once
// Title of a column the grid made itself for a field: a caption written to it
// becomes the field's display label while the grid's link is active.

#include "grid/ColumnTitle.h"

class TPassthroughColumnTitle : public TColumnTitle {
public:
    using TColumnTitle::TColumnTitle;
    void SetCaption(const QString& caption) override;
};

#pragma once
// The data grid as forms place it: every property and event of the custom
// grid, published, with no behaviour of its own.

#include "grid/CustomMDBGrid.h"

class TMDBGrid : public TCustomMDBGrid {
    Q_OBJECT
public:
    explicit TMDBGrid(QWidget* parent = nullptr);
};

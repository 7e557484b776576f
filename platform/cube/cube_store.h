#pragma once
// The column store of a cube as plain data: its fields, their columns and
// the row count. A copy is what work on another thread reads while the cube
// goes on (a saved cube file), and what a cube file gives back.

#include "platform/cube/cube_column.h"
#include "platform/cube/cube_field.h"

#include <vector>

namespace cube {

struct CubeStore {
    std::vector<CubeField> fields;
    std::vector<CubeColumn> columns; // one per field
    int rowCount = 0;
};

} // namespace cube

/*
 * Passes the parent widget on to the custom grid.
 */
#include "grid/MDBGrid.h"

TMDBGrid::TMDBGrid(QWidget* parent) : TCustomMDBGrid(parent) {}

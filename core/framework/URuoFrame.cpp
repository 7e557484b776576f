#include "core/framework/URuoFrame.h"

TRUOFrame::TRUOFrame(QWidget* parent) : QFrame(parent) {}

void TRUOFrame::ApplyAppStyle()
{
    // The frame takes its window's palette and font: the application style
    // object is applied to the whole application, so there is nothing to link.
    setAutoFillBackground(false);
}

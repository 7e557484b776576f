#pragma once
// The module window that shows a plug-in's frame: the frame fills panForm and
// the window has no button bar of its own (the frame brings what it needs).

#include "core/framework/UMainMDI.h"

class TFAM004A : public TFMainMDI {
    Q_OBJECT
public:
    explicit TFAM004A(QWidget* parent = nullptr);

    // The frame takes the whole of panForm.
    void setFrame(QWidget* frame);
};

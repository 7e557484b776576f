#pragma once
// The message and input boxes shown as modal Qt boxes over the application's active
// window, so that they block the whole tool.

#include "admintool/common/message_boxes.h"

namespace wyn {

class WidgetMessageBoxes : public MessageBoxes {
public:
    bool confirm(const QString& message, const QString& caption) override;
    void show(Kind kind, const QString& message, const QString& caption) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& text) override;
};

} // namespace wyn

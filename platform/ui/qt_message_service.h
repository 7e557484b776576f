#pragma once
// Message boxes drawn with QMessageBox and QInputDialog, with French buttons.

#include "platform/ui/message_service.h"

namespace ui {

class QtMessageService : public MessageService {
public:
    MessageAnswer show(MessageKind kind, const QString& text, MessageButtons buttons,
                       const QString& title = {}) override;
    std::optional<QString> input(const QString& title, const QString& prompt, const QString& initialValue = {},
                                 bool masked = false) override;
};

} // namespace ui

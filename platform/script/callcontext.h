#pragma once
// What a host function or method may need of the engine running it.

#include "platform/script/formatsettings.h"

namespace script {

class MessageService;

struct CallContext {
    const FormatSettings& formats;
    MessageService* messages; // may be null: the message functions then do nothing
};

} // namespace script

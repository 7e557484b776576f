#pragma once
// A soft assert for programmer errors that must not end a user's session:
// when the condition is false, the condition, file and line go to the log
// (qCritical) and the action runs, typically a return:
//     TAMRO_ASSERT(form, return nullptr);
// It never aborts, in any build. Header-only, so that every library may use it
// without linking platform_os.

#include <QMessageLogger>

namespace os {

inline void softAssertFailed(const char* condition, const char* file, int line)
{
    QMessageLogger(file, line, nullptr).critical("Soft assert failed: \"%s\" in %s:%d", condition, file, line);
}

} // namespace os

#define TAMRO_ASSERT(condition, action)                                                                                \
    if (Q_LIKELY(condition)) {                                                                                         \
    } else {                                                                                                           \
        ::os::softAssertFailed(#condition, __FILE__, __LINE__);                                                        \
        action;                                                                                                        \
    }                                                                                                                  \
    do {                                                                                                               \
    } while (0)

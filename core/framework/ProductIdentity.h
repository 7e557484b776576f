#pragma once
// The names the product goes by where the platform asks for them: the
// organisation and application of the user's settings store (the registry key
// of earlier versions), the application's name and the title of plain
// messages. The application applies them once, at start-up.

#include <QString>

#include <memory>

namespace os {
class QtSettingsStore;
}

class ProductIdentity {
public:
    static inline const QString Organisation = QStringLiteral("Brelac");
    static inline const QString Application = QStringLiteral("Tamro");

    // The current user's store of the product's settings.
    static std::unique_ptr<os::QtSettingsStore> userSettingsStore();
    // Names the running program after the product (its organisation and
    // application names, which the platform's defaults such as the creator of
    // exported PDF files read) and gives plain messages the product's title.
    static void applyToApplication();
};

#pragma once
// What the table window's pages of dependencies, triggers, DDL, grants and
// documentation use of the window and of the main window.

#include "admintool/metadata/object_type.h"

#include <QString>

#include <functional>

namespace wyn {

class Tdm_wyn_Main;

struct TTablePageServices {
    Tdm_wyn_Main* dataModule = nullptr;
    // The window's status panels.
    std::function<void(int panel, const QString& text)> status;
    // ShowObjectProps of the main window, with no parent.
    std::function<void(TObjectType type, const QString& objectName)> showObjectProps;
    // The grant manager, with the grantee and the object focused.
    std::function<void(const QString& grantee, TObjectType granteeKind, const QString& objectName,
                       TObjectType objectKind)>
        grantManager;
    // The clipboard: a text, or a page as HTML with its plain text.
    std::function<void(const QString& text)> clipboard;
    std::function<void(const QString& html, const QString& text)> clipboardPage;
};

} // namespace wyn

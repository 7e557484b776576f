#pragma once
// The application's styles as the main window offers them: the style numbers
// users choose from the style menu (stored as their option OPT_STYLE_CONS),
// the look each number gives, the caption of the style button, and the
// main window's own stylers (ribbon, tab set, navigation pane, panels),
// which follow the application style like every form's.

#include <QString>

#include <optional>

class QAction;
class TFMainRUO;
class TMainActions;
class TMainRibbon;

namespace ui {
class AppStyle;
class FormStyler;
enum class Look;
} // namespace ui

class TMainStyles {
public:
    TMainStyles(TFMainRUO& main, TMainRibbon& ribbon, TMainActions& actions);

    void SetRUOStyle(int numStyle, bool EnregStyle);
    void SetRUOClassicStyle();

    // The number of the look in force (1 to 15), 0 before any.
    int currentStyle() const { return m_current; }
    ui::FormStyler* FormStyle() const { return m_formStyle; }

    // The caption of the style button for a number; empty for none.
    static QString captionOf(int numStyle);
    // The look a number gives; none for 16 and numbers out of the table.
    static std::optional<ui::Look> lookOf(int numStyle);
    // The style actions of the style menu by name, with their numbers.
    static int numberOfAction(const QString& action);

    static constexpr int kNoLook = 16;
    static constexpr int kClassic = 2;

private:
    ui::AppStyle* appStyle() const;
    void link();

    TFMainRUO& m_main;
    TMainRibbon& m_ribbon;
    ui::FormStyler* m_formStyle;
    int m_current = 0;
};

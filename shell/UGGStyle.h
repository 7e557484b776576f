#pragma once
// The flat look of the style "Classique", made for remote-desktop sessions:
// fixed grey-blue colours for tool bars, tab sets, pagers and panels. One
// instance serves the whole run, made when first needed and kept to the end;
// the application style hands it the stylers of every form in custom mode.

#include "platform/ui/custom_look.h"

class TGGStyle : public ui::CustomLook {
public:
    static TGGStyle& instance();
    static bool exists();

    void GG_AssignStylerBar(ui::Styler& StylerBar);
    void GG_AssignStylerTabSet(ui::Styler& StylerTabSet);
    void GG_AssignStylerPager(ui::Styler& StylerPager);
    void GG_AssignStylerPanel(ui::Styler& StylerPanel);

    void dressBar(ui::Styler& styler) override { GG_AssignStylerBar(styler); }
    void dressTabSet(ui::Styler& styler) override { GG_AssignStylerTabSet(styler); }
    void dressPager(ui::Styler& styler) override { GG_AssignStylerPager(styler); }
    void dressPanel(ui::Styler& styler) override { GG_AssignStylerPanel(styler); }

private:
    TGGStyle() = default;
};

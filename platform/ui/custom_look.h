#pragma once
// A look of the application's own that is not a scheme of named colours: it
// dresses each styler of a form with colours of its choice. The application
// style in its custom mode hands the stylers to it.

namespace ui {

class Styler;

class CustomLook {
public:
    virtual ~CustomLook() = default;
    virtual void dressBar(Styler& styler) = 0;
    virtual void dressTabSet(Styler& styler) = 0;
    virtual void dressPager(Styler& styler) = 0;
    virtual void dressPanel(Styler& styler) = 0;
};

} // namespace ui

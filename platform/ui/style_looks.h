#pragma once
// The named looks the application offers, each an approximation of a desktop
// look users know (the office suites' and the systems' own), kept as a small
// table of base colours from which every kind of control takes its colours.

#include "platform/ui/style_scheme.h"

namespace ui {

enum class Look {
    WindowsXP,
    Office2003Blue,
    Office2003Olive,
    Office2003Silver,
    Office2003Classic,
    Office2007Luna,
    Office2007Obsidian,
    Office2007Silver,
    WindowsVista,
    Windows7,
    Terminal,
    Office2010Black,
    Office2010Blue,
    Office2010Silver
};

class StyleLooks {
public:
    static StyleScheme scheme(Look look);
};

} // namespace ui

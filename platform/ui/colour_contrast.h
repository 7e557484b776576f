#pragma once
// Whether a text colour can be read on a background: the contrast ratio of
// the two colours' relative luminances, as accessibility guidelines measure it,
// and the choice of a readable text colour for a given background.

#include <QColor>

namespace ui {

// From 1 (the same luminance) to 21 (black on white).
double contrastRatio(const QColor& first, const QColor& second);

// preferred when it reads on background (a ratio of at least 3, enough for bold
// or large texts such as tab captions), else black or white, whichever reads better.
QColor readableTextOn(const QColor& background, const QColor& preferred);

} // namespace ui

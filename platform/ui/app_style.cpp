/*
 * Stores the scheme and the custom-mode flag and emits changed() after every setter that alters
 * them, with the fields already written, so listeners that read back in their slots get the new
 * look.
 */
#include "platform/ui/app_style.h"

#include "platform/ui/custom_look.h"

#include <QApplication>
#include <QStyle>

namespace ui {

AppStyle::AppStyle(QObject* parent) : QObject(parent), m_scheme(StyleScheme::defaultScheme()) {}

void AppStyle::setScheme(const StyleScheme& scheme)
{
    m_scheme = scheme;
    m_set = true;
    // A new scheme always ends custom mode.
    m_customMode = false;
    emit changed();
}

void AppStyle::setCustomMode(bool custom)
{
    m_customMode = custom;
    m_set = true;
    emit changed();
}

CustomLook* AppStyle::customLook() const
{
    // Null until setCustomLook() has given a provider.
    return m_customLook ? &m_customLook() : nullptr;
}

QPalette AppStyle::palette() const
{
    // Roles not set below keep the style's standard colours.
    QPalette palette = QApplication::style() ? QApplication::style()->standardPalette() : QPalette();
    const ControlColours form = m_scheme.colours(ControlKind::Form);
    const ControlColours button = m_scheme.colours(ControlKind::GlowButton);
    palette.setColor(QPalette::Window, form.background);
    palette.setColor(QPalette::Button, button.background);
    palette.setColor(QPalette::Highlight, button.down);
    palette.setColor(QPalette::Mid, form.border);
    return palette;
}

void AppStyle::applyToApplication() const
{
    QApplication::setPalette(palette());
}

} // namespace ui

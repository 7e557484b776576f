#pragma once
// The look of one form or frame: its own colour and the stylers of its parts
// (panels, tool bars, pagers, tab sets, button panels), each named as the
// form's code reaches it. Linked to the application style, it gives its parts
// the style's scheme, or lets the custom look dress them in custom mode, at
// once and at every change of the style.

#include "platform/ui/styler.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QWidget;

namespace ui {

class AppStyle;

class FormStyler : public QObject {
    Q_OBJECT
public:
    // form is painted with the form colour; the parts are children of this styler.
    explicit FormStyler(QWidget* form, QObject* parent = nullptr);

    Styler* part(Styler::Part part) const { return m_parts.value(int(part)); }

    // The application style the form follows (none: the form keeps its look).
    void setAppStyle(AppStyle* style);
    AppStyle* appStyle() const { return m_style; }
    // Set when the custom look dressed the parts, which the scheme must not undo.
    bool isCustom() const { return m_custom; }
    void setCustom(bool custom) { m_custom = custom; }

    // Dresses the parts from the style (scheme or custom look) and paints.
    void applyStyle();
    // Paints every part's widgets and the form with the parts' current colours.
    void refresh();

private:
    QPointer<QWidget> m_form;
    QPointer<AppStyle> m_style;
    QHash<int, Styler*> m_parts;
    bool m_custom = false;
};

} // namespace ui

#pragma once
// One part of a look, held by a form or frame for the widgets of one kind it
// owns: its panels, tool bars, pagers (page controls and the ribbon) or tab
// sets. The styler keeps the colours of its part and the widgets it was given,
// and paints them again whenever its colours change.

#include "platform/ui/style_scheme.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace ui {

class Styler : public QObject {
    Q_OBJECT
public:
    enum class Part { Panel, Bar, Pager, TabSet, PanelButton };

    Styler(Part part, QObject* parent = nullptr);

    Part part() const { return m_part; }
    // The kinds of controls whose colours the part holds.
    static QList<ControlKind> kindsOf(Part part);

    ControlColours colours(ControlKind kind) const { return m_scheme.colours(kind); }
    void setColours(ControlKind kind, const ControlColours& colours);
    const StyleScheme& scheme() const { return m_scheme; }
    // Takes the part's colours from a whole scheme.
    void take(const StyleScheme& scheme);
    // Set while a custom look, not a scheme, gave the colours.
    bool isCustom() const { return m_custom; }
    void setCustom(bool custom) { m_custom = custom; }

    // The widget is painted now and after every change; a widget belongs to
    // one styler at a time (the last that took it).
    void attach(QWidget* widget);
    QList<QWidget*> widgets() const;
    static Styler* stylerOf(const QWidget* widget);
    // Paints every widget again.
    void refresh();
    // Until a look is given the widgets are only kept, not painted.
    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }

private:
    void paint(QWidget* widget) const;
    void paintPanel(QWidget* widget) const;
    QString toolBarSheet() const;
    QString tabBarSheet(ControlKind kind) const;
    QString pagerSheet() const;

    Part m_part;
    StyleScheme m_scheme;
    QList<QPointer<QWidget>> m_widgets;
    bool m_custom = false;
    bool m_active = false;
};

} // namespace ui

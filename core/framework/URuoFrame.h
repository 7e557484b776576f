#pragma once
// The base of the frames side panels, the desk and record windows are made
// of. A frame keeps its own component list, which the walks of its window
// enter depth first.

#include "platform/ui/component_list.h"

#include <QFrame>

namespace ui {
class FormStyler;
}

class TRUOFrame : public QFrame, public ui::ComponentOwner {
    Q_OBJECT
public:
    explicit TRUOFrame(QWidget* parent = nullptr);

    ui::ComponentList& components() override { return m_components; }
    template <class Component>
    Component* own(Component* component)
    {
        m_components.add(component);
        return component;
    }

    // Links the frame to the current application style; called once after creation.
    void ApplyAppStyle();

    // The frame's look; its parts dress the frame's panels, tool bars, pagers and tab sets.
    ui::FormStyler* FrameStyler;

private:
    ui::ComponentList m_components;
};

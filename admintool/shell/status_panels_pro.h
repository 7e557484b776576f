#pragma once
// The ordered panels of TStatusBarPro, owned by the bar. Every change of a
// panel comes through here to the bar.

#include <QList>

#include <functional>
#include <vector>
#include <memory>

class QWidget;

namespace wyn {

class TStatusPanelPro;

class TStatusPanelsPro {
public:
    // movesEdges: the parts must be laid out again, not only redrawn.
    using ChangeHandler = std::function<void(TStatusPanelPro* panel, bool movesEdges)>;

    explicit TStatusPanelsPro(ChangeHandler onChange = {});
    ~TStatusPanelsPro();
    TStatusPanelsPro(const TStatusPanelsPro&) = delete;
    TStatusPanelsPro& operator=(const TStatusPanelsPro&) = delete;

    TStatusPanelPro* Add();
    void Delete(int index);
    void Clear();
    int Count() const { return int(m_items.size()); }
    TStatusPanelPro* Items(int index) const;
    int IndexOf(const TStatusPanelPro* panel) const;

    // The panel that hosts the control, or none.
    TStatusPanelPro* panelOfControl(const QWidget* control) const;
    void notify(TStatusPanelPro* panel, bool movesEdges);
    void setChangeHandler(ChangeHandler onChange) { m_onChange = std::move(onChange); }

private:
    std::vector<std::unique_ptr<TStatusPanelPro>> m_items;
    ChangeHandler m_onChange;
};

} // namespace wyn

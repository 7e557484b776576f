#pragma once
// One panel of TStatusBarPro: its text, image, width rules, look, hint,
// menu, click handlers and the control it may host. Changes tell the bar,
// which redraws the panel or lays every panel out again.

#include <QColor>
#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <QString>

#include <functional>

namespace wyn {

class TStatusPanelsPro;

class TStatusPanelPro {
public:
    enum class TAlignment { Left, Right, Center };
    enum class TBevel { pbNone, pbLowered, pbRaised };
    enum class TStyle { Text, OwnerDraw };
    // The platform's plain panel, as Assign accepts it.
    struct PlainPanel {
        QString text;
        int width = 50;
        TAlignment alignment = TAlignment::Left;
        TBevel bevel = TBevel::pbLowered;
        Qt::LayoutDirection biDiMode = Qt::LeftToRight;
        bool parentBiDiMode = true;
    };

    using ClickHandler = std::function<void(TStatusPanelPro*)>;
    // True when the request was handled.
    using ContextHandler = std::function<bool(TStatusPanelPro*, const QPoint&)>;

    explicit TStatusPanelPro(TStatusPanelsPro* owner = nullptr);
    TStatusPanelPro(const TStatusPanelPro&) = delete;
    TStatusPanelPro& operator=(const TStatusPanelPro&) = delete;
    ~TStatusPanelPro();

    int Index() const;

    QString Text() const { return m_text; }
    void setText(const QString& text);
    QString Hint() const { return m_hint; }
    void setHint(const QString& hint) { m_hint = hint; }
    int ImageIndex() const { return m_imageIndex; }
    void setImageIndex(int index);

    int Width() const { return m_width; }
    // No effect on an auto-width or auto-size panel; otherwise kept within the limits.
    void setWidth(int width);
    int MinWidth() const { return m_minWidth; }
    void setMinWidth(int width);
    int MaxWidth() const { return m_maxWidth; }
    void setMaxWidth(int width);
    bool AutoWidth() const { return m_autoWidth; }
    void setAutoWidth(bool on);
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool on);
    int Indent() const { return m_indent; }
    void setIndent(int indent);

    TAlignment Alignment() const { return m_alignment; }
    void setAlignment(TAlignment alignment);
    TBevel Bevel() const { return m_bevel; }
    void setBevel(TBevel bevel);
    TStyle Style() const { return m_style; }
    void setStyle(TStyle style);

    // Own colour, font and reading direction turn the matching parent flag off.
    QColor Color() const { return m_color; }
    void setColor(const QColor& color);
    bool ParentColor() const { return m_parentColor; }
    void setParentColor(bool on);
    QFont Font() const { return m_font; }
    void setFont(const QFont& font);
    bool ParentFont() const { return m_parentFont; }
    void setParentFont(bool on);
    Qt::LayoutDirection BiDiMode() const { return m_biDiMode; }
    void setBiDiMode(Qt::LayoutDirection mode);
    bool ParentBiDiMode() const { return m_parentBiDiMode; }
    void setParentBiDiMode(bool on);

    QMenu* PopupMenu() const { return m_popupMenu; }
    void setPopupMenu(QMenu* menu) { m_popupMenu = menu; }
    // Moves the control out of any other panel of the bar and into this one.
    QWidget* Control() const { return m_control; }
    void setControl(QWidget* control);

    ClickHandler OnClick;
    ClickHandler OnDblClick;
    ContextHandler OnContextPopup;

    // Every property and both click handlers; not the control, the indent or the context handler.
    void Assign(const TStatusPanelPro& other);
    void Assign(const PlainPanel& plain);

    // The bar's colour, font and direction reach the panels that follow it.
    void followParent(const QColor& color, const QFont& font, Qt::LayoutDirection direction);
    // Written by the layout for auto-width and auto-size panels.
    void setLaidOutWidth(int width) { m_width = width; }
    void releaseControl() { m_control = nullptr; }
    void detach() { m_owner = nullptr; }

private:
    void changed(bool movesEdges);
    bool textMovesEdges() const { return m_autoWidth; }

    TStatusPanelsPro* m_owner;
    QString m_text;
    QString m_hint;
    int m_imageIndex = -1;
    int m_width = 50;
    int m_minWidth = 0;
    int m_maxWidth = 10000;
    bool m_autoWidth = false;
    bool m_autoSize = false;
    int m_indent = 0;
    TAlignment m_alignment = TAlignment::Left;
    TBevel m_bevel = TBevel::pbLowered;
    TStyle m_style = TStyle::Text;
    QColor m_color;
    bool m_parentColor = true;
    QFont m_font;
    bool m_parentFont = true;
    Qt::LayoutDirection m_biDiMode = Qt::LeftToRight;
    bool m_parentBiDiMode = true;
    QPointer<QMenu> m_popupMenu;
    QPointer<QWidget> m_control;
};

} // namespace wyn

#pragma once
// A bar of owner-drawn buttons in rows: optionally "glass" buttons, captions
// of up to three lines (split at TAB), a height that follows the rows, hot
// and selected colours, and reordering by drag with an insert mark.

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace wyn {

class ObjectImages;

class TButtonGroupEx : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QString Caption;
        QString Hint;
        int ImageIndex = -1;
        QVariant Data;
    };
    enum class InsertMark { None, Left, Right };

    explicit TButtonGroupEx(QWidget* parent = nullptr);

    // Height = frame + rows x button height; rows = ceil(count / columns).
    static int rowsFor(int buttonCount, int clientWidth, int buttonWidth);
    static int heightFor(int buttonCount, int clientWidth, int buttonWidth, int buttonHeight, int frame);
    static constexpr const char* kAbout = "TButtonGroupEx 1.0";

    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool on);
    QSize ButtonSize() const { return m_buttonSize; }
    void setButtonSize(QSize size);
    bool GlassButtonStyle = false;
    QColor GlassButtonColor = Qt::white;
    // Invalid: the edge follows the fill, darkened.
    QColor EdgeButtonColor = QColor(128, 128, 128);
    QColor HotButtonColor = QColor(198, 211, 239);
    QColor RegularButtonColor;
    QColor SelectedButtonColor;
    int TextIndent = 5;
    bool WordWrap = false;
    bool ShowCaptions = true;
    bool DragReorder = false;
    void setImages(const ObjectImages* images) { m_images = images; }

    int addItem(const Item& item);
    void removeItem(int index);
    void moveItem(int from, int to);
    int count() const { return int(m_items.size()); }
    const Item& item(int index) const { return m_items[index]; }
    Item& item(int index) { return m_items[index]; }
    int ItemIndex() const { return m_itemIndex; }
    void setItemIndex(int index);
    // The button last pressed with the mouse; -1 when none.
    int HotButtonIndex() const { return m_hotIndex; }
    void setHotButtonIndex(int index) { m_hotIndex = index; }
    int buttonAt(const QPoint& point) const;
    QRect buttonRect(int index) const;
    int columns() const;

    std::function<void(int index)> OnButtonClicked;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    // The user chose a button: derived bars may refuse or redirect the choice.
    virtual void buttonChosen(int index);
    void updateHeight();

private:
    void drawButton(QPainter& painter, int index);
    int frameHeight() const { return 2; }

    QList<Item> m_items;
    const ObjectImages* m_images = nullptr;
    QSize m_buttonSize{100, 22};
    bool m_autoSize = false;
    int m_itemIndex = -1;
    int m_hotIndex = -1;
    int m_mouseIndex = -1;
    int m_pressedIndex = -1;
    int m_dragTarget = -1;
    InsertMark m_insertMark = InsertMark::None;
    QPoint m_pressPoint;
    bool m_dragging = false;
};

} // namespace wyn

#pragma once
// An editable hexadecimal view of bytes: offsets, the bytes as pairs of
// digits (alternately blue and navy so that the columns read apart), the
// bytes as text, and the caret's line in the info-tip colour. Digits typed
// overwrite or insert (the Insert key switches), Delete and Backspace remove
// bytes; every change of the bytes by the user is signalled.

#include <QAbstractScrollArea>
#include <QByteArray>

namespace wyn {

class THexView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kBytesPerLine = 16;

    explicit THexView(QWidget* parent = nullptr);

    QByteArray data() const { return m_data; }
    // Replaces the bytes without signalling a change; the caret goes to the start.
    void setData(const QByteArray& data);
    qsizetype size() const { return m_data.size(); }

    bool overwriteMode() const { return m_overwrite; }
    void setOverwriteMode(bool overwrite) { m_overwrite = overwrite; }
    qsizetype caretPosition() const { return m_caret; }
    void setCaretPosition(qsizetype position);

    // The text the view paints for one line: offset, digits and characters.
    QString lineText(int line) const;

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int lineCount() const;
    int lineHeight() const;
    int charWidth() const;
    void typeDigit(int digit);
    void removeAt(qsizetype position);
    void moveCaret(qsizetype position);
    void ensureCaretVisible();
    void updateScrollBar();
    void edited();

    QByteArray m_data;
    qsizetype m_caret = 0;
    // The caret is on the low digit of its byte.
    bool m_lowNibble = false;
    bool m_overwrite = true;
};

} // namespace wyn

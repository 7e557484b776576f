#pragma once
// The web window's loading indicator: an arc that grows with the page's
// progress, grey while disabled.

#include <QWidget>

class TCircularProgress : public QWidget {
    Q_OBJECT
public:
    explicit TCircularProgress(QWidget* parent = nullptr);

    void setMaximum(int maximum);
    void setValue(int value);
    void reset();
    int maximum() const { return m_maximum; }
    int value() const { return m_value; }

    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_maximum = 100;
    int m_value = 0;
};

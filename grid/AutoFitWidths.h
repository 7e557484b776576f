#pragma once
// Shares the free client width of a grid among its auto-fit columns in
// proportion to their reference widths; the furthest-right auto-fit column
// takes what the integer rounding leaves, so the columns fill the width exactly.

#include <QVector>

class TAutoFitWidths {
public:
    struct Column {
        int width = 0;
        int referenceWidth = 0;
        bool autoFit = true;
    };

    // indicatorWidth is 0 without an indicator column; gridColumnCount counts the
    // indicator too, one grid line each when lineWidth is 1.
    static QVector<int> share(const QVector<Column>& columns, int clientWidth, int indicatorWidth, int gridColumnCount,
                              int lineWidth);
    // Windows' MulDiv: a × b ÷ c rounded to the nearest integer.
    static int mulDiv(int a, int b, int c);
};

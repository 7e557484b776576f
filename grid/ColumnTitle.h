#pragma once
// The title of a grid column: caption ('|' separates title levels), alignment,
// colour and font, each following the grid or the field until assigned, and
// the title-button and sort-marker settings.

#include "grid/GridTypes.h"

#include <QColor>
#include <QFont>
#include <QString>

class TDBGColumn;

class TColumnTitle {
public:
    explicit TColumnTitle(TDBGColumn* column);
    virtual ~TColumnTitle() = default;

    TDBGColumn* Column() const { return m_column; }

    QString Caption() const;
    virtual void SetCaption(const QString& caption);
    Qt::Alignment Alignment() const;
    void setAlignment(Qt::Alignment alignment);
    QColor Color() const;
    void setColor(const QColor& color);
    QFont Font() const;
    void setFont(const QFont& font);
    bool TitleButton() const { return m_titleButton; }
    void setTitleButton(bool on);
    TSortMarker SortMarker() const { return m_sortMarker; }
    void setSortMarker(TSortMarker marker);
    bool EndEllipsis() const { return m_endEllipsis; }
    void setEndEllipsis(bool on);

    // The caption a title shows when none is assigned.
    QString DefaultCaption() const;
    virtual void RestoreDefaults();
    void Assign(const TColumnTitle& source);

private:
    TDBGColumn* m_column;
    QString m_caption;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    QColor m_color;
    QFont m_font;
    bool m_titleButton = false;
    TSortMarker m_sortMarker = smNone;
    bool m_endEllipsis = false;
};

#pragma once
// The footer of a grid column. The grid never computes it: owners write the
// text (invoice totals, counts).

#include "grid/GridTypes.h"

#include <QFont>
#include <QString>

class TDBGColumn;

class TColumnFooter {
public:
    explicit TColumnFooter(TDBGColumn* column);
    virtual ~TColumnFooter() = default;

    QString Text() const;
    void setText(const QString& text);
    Qt::Alignment Alignment() const;
    void setAlignment(Qt::Alignment alignment);
    QFont Font() const;
    void setFont(const QFont& font);

    virtual void RestoreDefaults();
    void Assign(const TColumnFooter& source);

private:
    TDBGColumn* m_column;
    QString m_text;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    QFont m_font;
};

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

  TDBGColumn* Column() const { return column_; }

  QString Caption() const;
  virtual void SetCaption(const QString& caption);
  Qt::Alignment Alignment() const;
  void setAlignment(Qt::Alignment alignment);
  QColor Color() const;
  void setColor(const QColor& color);
  QFont Font() const;
  void setFont(const QFont& font);
  bool TitleButton() const { return titleButton_; }
  void setTitleButton(bool on);
  TSortMarker SortMarker() const { return sortMarker_; }
  void setSortMarker(TSortMarker marker);
  bool EndEllipsis() const { return endEllipsis_; }
  void setEndEllipsis(bool on);

  // The caption a title shows when none is assigned.
  QString DefaultCaption() const;
  virtual void RestoreDefaults();
  void Assign(const TColumnTitle& source);

private:
  TDBGColumn* column_;
  QString caption_;
  Qt::Alignment alignment_ = Qt::AlignLeft;
  QColor color_;
  QFont font_;
  bool titleButton_ = false;
  TSortMarker sortMarker_ = smNone;
  bool endEllipsis_ = false;
};

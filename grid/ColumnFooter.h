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
  TDBGColumn* column_;
  QString text_;
  Qt::Alignment alignment_ = Qt::AlignLeft;
  QFont font_;
};

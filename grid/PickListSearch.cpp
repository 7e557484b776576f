#include "grid/PickListSearch.h"

#include <QElapsedTimer>

namespace {
qint64 monotonicMs() {
  static QElapsedTimer timer = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
  return timer.elapsed();
}
}  // namespace

TPickListSearch::TPickListSearch(Clock clock) : clock_(clock ? std::move(clock) : Clock(monotonicMs)) {}

int TPickListSearch::type(QChar character, const QStringList& items) {
  const qint64 now = clock_();
  if (now - lastKey_ > kResetMs)
    text_.clear();
  lastKey_ = now;
  if (text_.size() < kMaxLength)
    text_ += character;
  for (int i = 0; i < items.size(); ++i)
    if (items[i].startsWith(text_, Qt::CaseInsensitive))
      return i;
  return -1;
}

int TPickListSearch::listHeight(int itemHeight, int itemCount, int dropDownRows) {
  const int rows = itemCount < dropDownRows ? itemCount : dropDownRows;
  return itemHeight * rows + 4;
}

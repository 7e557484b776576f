#pragma once
// How the task lists draw a task's priority and progress: image 173 for a low
// priority, 174 for a high one, none for normal (or any other stored value);
// the progress as a green bar with a grey outline whose length follows the
// percentage of the cell's width, two pixels wide at 0.

#include <QRect>
#include <QVariant>

class QPainter;

namespace TaskCells {

constexpr int LowPriorityImage = 173;
constexpr int HighPriorityImage = 174;

// The menu image of a priority; -1 when none is drawn.
int priorityImage(const QVariant& priority);
// The bar's rectangle inside the cell.
QRect progressBar(const QRect& cell, int percent);

void drawPriority(QPainter& painter, const QRect& cell, const QVariant& priority);
void drawProgress(QPainter& painter, const QRect& cell, int percent);

} // namespace TaskCells

#pragma once
// The fetch behind the grid's jump to the last row. Firebird 3 has no cursor
// that scrolls to its end, so every remaining row is fetched; it goes in
// blocks, with no painting or notification per row, and between blocks the
// window is served: it repaints under a wait cursor, other input is dropped,
// and Esc stops the fetch, leaving the dataset with the rows it has.

#include "platform/db/dataset.h"

#include <QObject>
#include <QPointer>

class TFetchToEnd : public QObject {
public:
    explicit TFetchToEnd(db::DataSet* dataSet);

    // True when every row came; false when Esc stopped the fetch first, or
    // the dataset closed.
    bool Run();

    static constexpr int kBlockRows = 4096;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<db::DataSet> m_dataSet;
    bool m_stopped = false;
};

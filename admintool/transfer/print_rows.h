#pragma once
// The rows of a print preview as texts, gathered off the window's thread and
// laid out on it as a titled table with columns as wide as their contents.

#include <QList>
#include <QString>
#include <QStringList>

class QTextDocument;

namespace wyn {

struct PrintRows {
    QString title;
    QStringList headers;
    QList<QStringList> rows;

    // The document the preview prints; the caller owns it.
    QTextDocument* toDocument() const;
};

} // namespace wyn

#pragma once
// One change of the result buffer as the window receives it: a run of
// appended lines, a gutter mark, a message row, the status text, a clear, a
// caret move or an update bracket. Chunks arrive in the order they were made.

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

namespace wyn {

struct TResultMessage {
    int imageIndex = 0;
    int number = 0;
    QString message;
    QString statement;
    QString info; // the buffer line at which the failed statement's block begins
};

struct TResultChunk {
    enum class Kind { Lines, Mark, Message, Status, Clear, ClearMessages, Caret, BeginUpdate, EndUpdate };

    Kind kind = Kind::Lines;
    int firstLine = 0; // Lines: index of the first line; Mark and Caret: the line
    QStringList lines; // Lines
    int imageIndex = 0; // Mark
    TResultMessage message;
    QString status; // Status: the text; the caption gets " - [text]"
};

using TResultChunks = QList<TResultChunk>;

} // namespace wyn

Q_DECLARE_METATYPE(wyn::TResultChunk)
Q_DECLARE_METATYPE(wyn::TResultChunks)

#pragma once
// Which number the next SQL editor gets. A number counts as open when an
// editor's caption begins with that number's title, so that editor 10 also
// keeps number 1 taken ("SQL Editor #1" begins "SQL Editor #10").

#include <QString>

#include <functional>

namespace wyn {

class EditorNumbering {
public:
    using IsOpen = std::function<bool(int number)>;

    // "SQL Editor #%d" of the message table.
    static QString title(int number);
    // The lowest number from editorCount down to 1 that is not open; when
    // every one is open, editorCount is raised by one and taken.
    static int numberForNewEditor(int& editorCount, const IsOpen& isOpen);
    // The open editor with the highest number from editorCount down to 1, or 0.
    static int highestOpen(int editorCount, const IsOpen& isOpen);
    // A new editor for ShowSQLEditor: editorCount restarts from 0 when no
    // editor was found below it, then is raised by one and taken.
    static int numberForShownEditor(int& editorCount, bool foundNone);
};

} // namespace wyn

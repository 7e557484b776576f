#pragma once
// What a find and replace box searches: a code editor, the report
// designer's memos... The target keeps the current match and the last
// search, so that the box only asks for the next one.

#include <QString>

namespace ui {

class FindReplaceTarget {
public:
    struct Options {
        bool caseSensitive = false;
        bool wholeWord = false;
        bool regularExpression = false;
        bool forward = true;
    };

    virtual ~FindReplaceTarget() = default;

    // A new search from the current place; false when nothing matches.
    virtual bool find(const QString& text, const Options& options) = 0;
    virtual bool findNextMatch() = 0;
    virtual QString lastSearchText() const = 0;
    // Whether a match is shown, for a replace to take.
    virtual bool hasCurrentMatch() const = 0;
    // Replaces the current match and moves to the next one; false when none is left.
    virtual bool replaceCurrent(const QString& replacement) = 0;
    // One undo step for all of them; the number of replacements.
    virtual int replaceAll(const QString& text, const QString& replacement, const Options& options) = 0;
};

} // namespace ui

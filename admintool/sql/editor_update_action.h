#pragma once
// The actions through which the statement and script runs write into the
// result page (the SQL editor's UpdateResult).

namespace wyn {

enum class TEditorUpdateAction {
    euaNone,
    euaLine,
    euaLines,
    euaNoDupLines,
    euaStatus,
    euaClear,
    euaGoto,
    euaGoBottom,
    euaGoTop,
    euaBeginUpdate,
    euaEndUpdate,
    euaSetOKStart,
    euaSetFailStart,
    euaClearMsg
};

} // namespace wyn

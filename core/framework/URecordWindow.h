#pragma once
// What the form factory asks of a record window it opens: load the record of
// a key, as a new record (ruAppend) or an existing one (ruEdit), with the list
// window it came from. The record base form TFMainDetData implements it, so
// the factory needs nothing more of that class.

#include "core/framework/URecordKey.h"

class TFMainLstData;

enum TRUODataMode { ruAppend = 0, ruEdit = 1 };

class TRecordWindow {
public:
    virtual ~TRecordWindow() = default;

    virtual void SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm) = 0;
};

#pragma once
// What the main window's contact opener asks of the contact card (class
// TFAM009C) after the factory opened it: load the contact of a key, as a new
// record or an existing one, with its kind (0 individual, 1 company, 2 group)
// and its history sequence.

#include "core/framework/URecordWindow.h"

#include <QString>

class TFMainLstData;

class TContactCardRole {
public:
    virtual ~TContactCardRole() = default;

    virtual void SetData(TRUODataMode mMode, const QString& mKeyValue, int mTypIndiv, const QString& mKeyField,
                         TFMainLstData* mParentForm, int mKeyValue2, const QString& mKeyField2) = 0;
};

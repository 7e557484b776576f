#pragma once
// Reading an organisation parameter's text as a number. A parameter that is
// absent, empty or not a whole number is no error of the user's: its reader
// takes the default it gives (the value its own design holds for that case)
// and the log says which key was not readable, so that an administrator can
// mend it in the settings form.

#include <QString>

class TParamValue {
public:
    // The stored text as a whole number (blanks around it allowed), else defaultValue.
    static int wholeNumber(const QString& IDParam, const QString& stored, int defaultValue);
};

#pragma once
// What the analysis menu asks of a data analyser window (class TFAM022C):
// to show the data of an axis, or a saved cube layout of an axis.

class TDataAnalyserRole {
public:
    virtual ~TDataAnalyserRole() = default;

    virtual void BuildData(int mNumAxe) = 0;
    virtual void BuildSchema(int mNumCubeDef) = 0;
};

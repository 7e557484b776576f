#pragma once
// What the script object TRuo opens for a script: module windows by class name
// (the form factory), the incoming-call search and a web window (the main
// window). The application's host supplies them; tests supply a recorder.

#include <QString>

class TFMainLstData;
class TFMainMDI;

class TRuoServices {
public:
    virtual ~TRuoServices() = default;

    virtual TFMainMDI* CreateLstData(const QString& mClassName, const QString& mName, const QString& mCaption,
                                     int mImgIndex, bool mApplyStyle, bool DoRefreshData, bool AllowMultipleForm) = 0;
    virtual TFMainMDI* CreateDetData(const QString& mClassName, int mNum, const QString& mKeyField,
                                     TFMainLstData* mParentForm, const QString& mName, const QString& mCaption,
                                     int mImgIndex, bool DoSetData, bool mApplyStyle, int mKeyValue2,
                                     const QString& mKeyField2) = 0;
    virtual int CreateModal(const QString& mClassName) = 0;
    virtual bool OpenIncommingCall(const QString& mNumTel) = 0;
    // A new web window on the address.
    virtual bool OpenNavigator(const QString& mUrl) = 0;
};

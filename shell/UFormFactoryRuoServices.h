#pragma once
// What the script object opens in the application: module windows through the
// form factory, and the incoming-call search and the web window through the
// handlers the main window installs (until then they open nothing).

#include "core/framework/URuoServices.h"

#include <functional>

class TFormFactoryRuoServices : public TRuoServices {
public:
    static TFormFactoryRuoServices& instance();

    using TextHandler = std::function<bool(const QString&)>;
    // The main window's OpenIncommingCall.
    void setIncomingCallHandler(TextHandler handler) { m_incomingCall = std::move(handler); }
    // The main window's opener of a new web window on an address.
    void setNavigatorHandler(TextHandler handler) { m_navigator = std::move(handler); }

    TFMainMDI* CreateLstData(const QString& mClassName, const QString& mName, const QString& mCaption, int mImgIndex,
                             bool mApplyStyle, bool DoRefreshData, bool AllowMultipleForm) override;
    TFMainMDI* CreateDetData(const QString& mClassName, int mNum, const QString& mKeyField, TFMainLstData* mParentForm,
                             const QString& mName, const QString& mCaption, int mImgIndex, bool DoSetData,
                             bool mApplyStyle, int mKeyValue2, const QString& mKeyField2) override;
    int CreateModal(const QString& mClassName) override;
    bool OpenIncommingCall(const QString& mNumTel) override;
    bool OpenNavigator(const QString& mUrl) override;

private:
    TextHandler m_incomingCall;
    TextHandler m_navigator;
};

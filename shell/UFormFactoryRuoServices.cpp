/*
 * Carries out the script object's requests to open windows. Lists, records and modal forms are
 * passed straight to the form factory, while incoming calls and web addresses go to handlers
 * installed from outside. Those handlers live in the single instance, so they must be set on
 * instance() before such requests can succeed.
 */
#include "shell/UFormFactoryRuoServices.h"

#include "core/framework/UFormFactory.h"

TFormFactoryRuoServices& TFormFactoryRuoServices::instance()
{
    // Built on the first call and shared from then on, so a handler set by one caller is seen by
    // all others.
    static TFormFactoryRuoServices services;
    return services;
}

TFMainMDI* TFormFactoryRuoServices::CreateLstData(const QString& mClassName, const QString& mName,
                                                  const QString& mCaption, int mImgIndex, bool mApplyStyle,
                                                  bool DoRefreshData, bool AllowMultipleForm)
{
    return TFormFactory::instance().CreateLstData(mClassName, mName, mCaption, mImgIndex, mApplyStyle, DoRefreshData,
                                                  AllowMultipleForm);
}

TFMainMDI* TFormFactoryRuoServices::CreateDetData(const QString& mClassName, int mNum, const QString& mKeyField,
                                                  TFMainLstData* mParentForm, const QString& mName,
                                                  const QString& mCaption, int mImgIndex, bool DoSetData,
                                                  bool mApplyStyle, int mKeyValue2, const QString& mKeyField2)
{
    // The argument order changes here: scripts give the value before the field, TRecordKey takes
    // the field first. The number 5 with field NUM_CONS becomes TRecordKey("NUM_CONS", 5, ...),
    // and the second pair is swapped likewise.
    return TFormFactory::instance().CreateDetData(mClassName, TRecordKey(mKeyField, mNum, mKeyField2, mKeyValue2),
                                                  mParentForm, mName, mCaption, mImgIndex, DoSetData, mApplyStyle);
}

int TFormFactoryRuoServices::CreateModal(const QString& mClassName)
{
    return TFormFactory::instance().CreateModal(mClassName);
}

bool TFormFactoryRuoServices::OpenIncommingCall(const QString& mNumTel)
{
    // Calling an empty std::function would throw, so a missing handler answers false, just as a
    // handler that declines does.
    return m_incomingCall ? m_incomingCall(mNumTel) : false;
}

bool TFormFactoryRuoServices::OpenNavigator(const QString& mUrl)
{
    return m_navigator ? m_navigator(mUrl) : false;
}

/*
 * Gives scripts one object that forwards window, call and browser requests to the application's
 * services and holds the telephony line split into pieces. Each forwarding method goes through
 * requireServices, so a missing service ends in one exception rather than a null dereference. The
 * telephony part needs no services: SetTelIpParamLine alone updates the line and its list, and the
 * script property writes through it, which keeps the two in step.
 */
#include "core/framework/UClassRuo.h"

#include "core/framework/URuoServices.h"

#include "platform/script/classinfo.h"
#include "platform/script/stringlistobject.h"

#include <stdexcept>

TRuo::TRuo(const script::ClassInfo* classInfo, TRuoServices* services)
    : script::Object(classInfo),
      FTelIpParams(script::StringListObject::create()),
      m_services(services)
{}

TRuo::~TRuo() = default;

// The pointer is tested at each call, so services may be set after construction with setServices,
// and setting null makes later requests throw.
TRuoServices& TRuo::requireServices() const
{
    // Only a program without windows (a tool, a test) runs scripts without them.
    if (!m_services)
        throw std::runtime_error("Aucune fenêtre ne peut être ouverte par ce programme");
    return *m_services;
}

TFMainMDI* TRuo::CreateLstData(const QString& mClassName, const QString& mName, const QString& mCaption, int mImgIndex,
                               bool mApplyStyle, bool DoRefreshData)
{
    // The last argument, false, is fixed here and not offered to scripts: it refuses several
    // windows of one class.
    return requireServices().CreateLstData(mClassName, mName, mCaption, mImgIndex, mApplyStyle, DoRefreshData, false);
}

TFMainMDI* TRuo::CreateDetData(const QString& mClassName, int mNum, const QString& mKeyField,
                               TFMainLstData* mParentForm, const QString& mName, const QString& mCaption, int mImgIndex,
                               bool DoSetData, bool mApplyStyle, int mKeyValue2, const QString& mKeyField2)
{
    return requireServices().CreateDetData(mClassName, mNum, mKeyField, mParentForm, mName, mCaption, mImgIndex,
                                           DoSetData, mApplyStyle, mKeyValue2, mKeyField2);
}

void TRuo::CreateModal(const QString& mClassName)
{
    requireServices().CreateModal(mClassName);
}

bool TRuo::OpenIncommingCall(const QString& mNumTel)
{
    return requireServices().OpenIncommingCall(mNumTel);
}

bool TRuo::OpenNavigator(const QString& mUrl)
{
    return requireServices().OpenNavigator(mUrl);
}

void TRuo::SetTelIpParamLine(const QString& value)
{
    FTelIpParamLine = value;
    // The list is emptied and refilled in place, never replaced, so a script that already holds
    // TelIpParams sees the new pieces.
    FTelIpParams->clear();
    QString piece;
    for (const QChar character : value) {
        // "a::b:" gives "a", "" and "b": each colon closes a piece, even an empty one, and nothing
        // follows the last colon. An empty line leaves an empty list.
        if (character == QLatin1Char(':')) {
            FTelIpParams->add(piece);
            piece.clear();
        } else {
            piece.append(character);
        }
    }
    if (!piece.isEmpty())
        FTelIpParams->add(piece);
}

void TRuo::registerProperties(script::ClassInfo& classInfo)
{
    // No setter is given, so a script cannot put another list in place of this one.
    classInfo.addProperty(QStringLiteral("TelIpParams"), QStringLiteral("TStringList"),
                          [](script::Object& instance, const script::Value*) {
                              return script::Value(
                                  std::shared_ptr<script::Object>(dynamic_cast<TRuo&>(instance).TelIpParams()));
                          });
    classInfo.addProperty(
        QStringLiteral("TelIpParamLine"), QStringLiteral("string"),
        [](script::Object& instance, const script::Value*) {
            return script::Value(dynamic_cast<TRuo&>(instance).TelIpParamLine());
        },
        [](script::Object& instance, const script::Value*, const script::Value& value) {
            dynamic_cast<TRuo&>(instance).SetTelIpParamLine(value.toString());
        });
}

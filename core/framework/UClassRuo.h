#pragma once
// The script object: the one object of the application that every script
// reaches under the name RUO, to open windows by class name, open a web page,
// look up an incoming call, and read the telephony line it was started for.

#include "platform/script/object.h"

#include <QString>
#include <memory>

namespace script {
class ClassInfo;
class StringListObject;
} // namespace script

class TFMainLstData;
class TFMainMDI;
class TRuoServices;

class TRuo : public script::Object {
public:
    explicit TRuo(const script::ClassInfo* classInfo = nullptr, TRuoServices* services = nullptr);
    ~TRuo() override;

    void setServices(TRuoServices* services) { m_services = services; }
    TRuoServices* services() const { return m_services; }

    // A script's opener never allows several windows of one class.
    TFMainMDI* CreateLstData(const QString& mClassName, const QString& mName, const QString& mCaption, int mImgIndex,
                             bool mApplyStyle = true, bool DoRefreshData = true);
    TFMainMDI* CreateDetData(const QString& mClassName, int mNum, const QString& mKeyField, TFMainLstData* mParentForm,
                             const QString& mName, const QString& mCaption, int mImgIndex, bool DoSetData = true,
                             bool mApplyStyle = true, int mKeyValue2 = 0, const QString& mKeyField2 = {});
    // The modal result is not handed back to scripts.
    void CreateModal(const QString& mClassName);
    bool OpenIncommingCall(const QString& mNumTel);
    // Its result carries no meaning.
    bool OpenNavigator(const QString& mUrl);

    // The pieces of the last telephony line (read only for scripts).
    const std::shared_ptr<script::StringListObject>& TelIpParams() const { return FTelIpParams; }
    QString TelIpParamLine() const { return FTelIpParamLine; }
    // Stores the line and splits it at every ":" into TelIpParams: an empty
    // piece between two colons is kept, an empty last piece is not.
    void SetTelIpParamLine(const QString& value);

    // The published properties TelIpParams and TelIpParamLine, for the script class.
    static void registerProperties(script::ClassInfo& classInfo);

private:
    TRuoServices& requireServices() const;

    std::shared_ptr<script::StringListObject> FTelIpParams;
    QString FTelIpParamLine;
    TRuoServices* m_services;
};

#pragma once
// What the database properties and preferences dialogs use of the tool
// around them: the data module and its connection, the way a service is run
// with the connection's account for one operation, and the settling of the
// tool's other attachments before a change that needs the database alone.

#include "admintool/common/ib_connection.h"
#include "admintool/common/locale_format.h"

#include <QString>

#include <functional>

namespace db {
class Services;
}

namespace wyn {

class Tdm_wyn_Main;

struct DatabaseDialogContext {
    using ServiceWork = std::function<void(db::Services&)>;
    // Attaches the service with the connection's account, runs the work, detaches; safe from any thread.
    using ServiceUse =
        std::function<void(db::Services& service, const TIBConnection& connection, const ServiceWork& work)>;

    Tdm_wyn_Main* dataModule = nullptr;
    ServiceUse useService;
    db::Services* serverProps = nullptr;
    db::Services* config = nullptr;
    std::function<void()> releaseOtherAttachments;
    QString localComputerName;
    // How the sizes are written and read back for sorting.
    LocaleFormat numberFormat = LocaleFormat::system();
};

} // namespace wyn

/*
 * Hands the same two constants to Qt, to the user's settings store and to the caption of plain
 * messages, so that they all agree.
 */
#include "core/framework/ProductIdentity.h"

#include "platform/os/qt_settings_store.h"
#include "platform/ui/message_service.h"

#include <QCoreApplication>

std::unique_ptr<os::QtSettingsStore> ProductIdentity::userSettingsStore()
{
    return std::make_unique<os::QtSettingsStore>(Organisation, Application);
}

void ProductIdentity::applyToApplication()
{
    QCoreApplication::setOrganizationName(Organisation);
    QCoreApplication::setApplicationName(Application);
    ui::setPlainCaption(Application);
}

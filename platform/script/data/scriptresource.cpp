/*
 * Lets a live script database object through untouched, while a released one ends in
 * DataAccess::raise with a message that names the class and the member, such as
 * TIBTransaction.Commit.
 */
#include "platform/script/data/scriptresource.h"

#include "platform/script/classinfo.h"
#include "platform/script/data/dataaccess.h"
#include "platform/script/scriptexception.h"

namespace script::data {

void ScriptResource::requireLive(const QString& member) const
{
    if (!m_released)
        return;
    const QString className = classInfo() ? classInfo()->name() : QStringLiteral("TObject");
    DataAccess::raise(
        QStringLiteral("EInvalidOperation"),
        QStringLiteral("%1.%2 : l'objet a été libéré à la fin du script qui l'a créé").arg(className, member));
}

} // namespace script::data

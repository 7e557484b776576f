/*
 * Builds the French error text in one place, so that what(), which holds it as UTF-8, and
 * message() give the same wording.
 */
#include "core/framework/UClassNotFound.h"

namespace {
QString classNotFoundText(const QString& className)
{
    return QStringLiteral("Classe %1 non trouvée").arg(className);
}
} // namespace

EClassNotFound::EClassNotFound(const QString& className)
    : std::runtime_error(classNotFoundText(className).toStdString()),
      m_className(className)
{}

QString EClassNotFound::message() const
{
    return classNotFoundText(m_className);
}

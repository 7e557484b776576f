#pragma once
// Raised when a form is asked for by a class name that nobody registered; the
// application's exception handling shows its French text.

#include <QString>

#include <stdexcept>

class EClassNotFound : public std::runtime_error {
public:
    explicit EClassNotFound(const QString& className);
    QString className() const { return m_className; }
    // "Classe %s non trouvée" with the name.
    QString message() const;

private:
    QString m_className;
};

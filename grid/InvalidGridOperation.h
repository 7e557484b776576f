#pragma once
// The error a grid raises for an operation it cannot do (a closed dataset,
// too many columns).

#include <QString>
#include <stdexcept>

class EInvalidGridOperation : public std::runtime_error {
public:
    explicit EInvalidGridOperation(const QString& message) : std::runtime_error(message.toStdString()) {}

    static QString DataSetClosedMessage()
    {
        return QStringLiteral("Opération impossible sur un ensemble de données fermé");
    }
    static QString TooManyColumnsMessage() { return QStringLiteral("Trop de colonnes"); }
};

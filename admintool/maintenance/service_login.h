#pragma once
// The login a service call is made with: the services carry no credentials
// of their own, so each run asks, offering the active connection's user and
// password. The password serves that one call: it is never stored, logged
// or shown.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace wyn {

struct ServiceLogin {
    QString user;
    QString password;

    QStringList params() const;

    // Asks through the prompt in use; false when the user cancelled.
    static bool ask(ServiceLogin& login, QWidget* parent);
    // The prompt: our login dialog unless a test put its own.
    using Prompt = std::function<bool(ServiceLogin& login, QWidget* parent)>;
    static Prompt& prompt();
};

} // namespace wyn

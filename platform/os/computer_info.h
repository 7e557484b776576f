#pragma once
// Facts about this workstation that the session journal and the registration record.

#include <QString>

namespace os {

class ComputerInfo {
public:
    // The host name without its domain, upper-case like a workstation name.
    static QString computerName();
    // The operating-system account running the program.
    static QString userName();
};

} // namespace os

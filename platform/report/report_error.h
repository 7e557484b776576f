#pragma once
// The one error type of the report engine: a template that cannot be read, an
// expression that does not parse or names something unknown, a dataset that
// is missing. The message is the French text a user may be shown.

#include <QString>

#include <stdexcept>

namespace report {

class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace report

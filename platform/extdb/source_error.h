#pragma once
// The one failure of the outside-data layer: a source that cannot be opened
// or read, with the driver's own message (or ours when the layer refuses a
// name that the source's catalogue does not hold).

#include <QString>

#include <stdexcept>

namespace extdb {

class SourceError : public std::runtime_error {
public:
    explicit SourceError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace extdb

#pragma once
// Raised when a condition of the search builder cannot be written: a value its
// column's type does not read, a text the filter definition block cannot carry,
// a label that names no column. The row stays in edit for the user to mend it;
// the application's exception handling shows the French text.

#include <QString>

#include <stdexcept>

class EMainLstSearch : public std::runtime_error {
public:
    explicit EMainLstSearch(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

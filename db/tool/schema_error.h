#pragma once
// A failure of the schema tool, worded in French for the person running it.

#include <QByteArray>
#include <QString>

#include <exception>

class SchemaError : public std::exception {
public:
    explicit SchemaError(const QString& message) : m_message(message), m_utf8(message.toUtf8()) {}
    QString message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

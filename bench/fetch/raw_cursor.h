#pragma once
// The fastest a client can read a table: a bare fbclient cursor fetching into
// one buffer that it reuses, reading only the key so that the fetch is not
// optimised away. The yardstick that db::Query is measured against.

#include <QString>

#include <vector>

namespace Firebird {
class IAttachment;
class IResultSet;
class IStatus;
class ITransaction;
} // namespace Firebird

class RawCursor {
public:
    explicit RawCursor(const QString& databasePath);
    ~RawCursor();
    RawCursor(const RawCursor&) = delete;
    RawCursor& operator=(const RawCursor&) = delete;

    void open(const char* sql);
    // Fetches up to count rows; returns how many came (fewer at the end).
    int fetch(int count);
    qint64 checksum() const { return m_checksum; }

private:
    void close();

    Firebird::IStatus* m_status = nullptr;
    Firebird::IAttachment* m_attachment = nullptr;
    Firebird::ITransaction* m_transaction = nullptr;
    Firebird::IResultSet* m_cursor = nullptr;
    std::vector<unsigned char> m_buffer;
    unsigned m_keyOffset = 0;
    qint64 m_checksum = 0;
};

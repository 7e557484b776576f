#pragma once
// Told before its transaction ends with a hard commit or rollback (not before a
// commit/rollback retaining), so open cursors and datasets close first.

namespace db {

class TransactionClient {
public:
    virtual ~TransactionClient() = default;
    virtual void transactionEnding(bool committed) = 0;
};

} // namespace db

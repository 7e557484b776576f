#pragma once
// A Firebird BLOB: read or write in one call, or streamed segment by segment for
// large ones. Text BLOBs cross as QString (the attachment's character set),
// binary ones as QByteArray.

#include "platform/db/blob_id.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

namespace Firebird {
class IBlob;
}

namespace db {

class Blob {
public:
    Blob(Database* database, Transaction* transaction);
    ~Blob(); // cancels a BLOB being written and not closed
    Blob(const Blob&) = delete;
    Blob& operator=(const Blob&) = delete;

    static QByteArray readAll(Database* database, Transaction* transaction, const BlobId& id);
    static QString readText(Database* database, Transaction* transaction, const BlobId& id);
    static BlobId write(Database* database, Transaction* transaction, const QByteArray& data);
    static BlobId writeText(Database* database, Transaction* transaction, const QString& text);

    // Streaming.
    void open(const BlobId& id);
    void create();
    bool isOpen() const { return m_blob != nullptr; }
    qint64 size(); // total length of an opened BLOB
    // Reads up to maxBytes (whole segments when they fit); empty at the end.
    QByteArray read(int maxBytes = 65535);
    void write(const QByteArray& data); // split in segments of at most 65535 bytes
    // Closes; for a created BLOB returns its id (to bind to a BLOB parameter).
    BlobId close();
    void cancel();
    BlobId id() const { return m_id; }

private:
    void requireOpen() const;

    QPointer<Database> m_database;
    QPointer<Transaction> m_transaction;
    Firebird::IBlob* m_blob = nullptr;
    BlobId m_id;
    bool m_writing = false;
    bool m_atEnd = false;
};

} // namespace db

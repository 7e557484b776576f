/*
 * Streams Firebird BLOBs, with static helpers that do a whole read or write in one call. An object
 * handles one BLOB at a time: open or create acquires the handle, read or write moves the bytes,
 * and close or cancel gives the handle up. m_writing decides which direction is allowed and
 * whether the destructor discards or closes. Server errors are raised as exceptions, except in
 * cancel and the destructor, which release the handle and go on.
 */
#include "platform/db/blob.h"

#include "platform/db/call_scope.h"
#include "platform/db/charset_codec.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/fb_api.h"
#include "platform/db/fb_status.h"
#include "platform/db/transaction.h"

namespace db {

namespace {

// The upper bound of one getSegment or putSegment call: a segment's length is a 16-bit number.
constexpr int maximumSegment = 65535;

ISC_QUAD toQuad(const BlobId& id)
{
    return ISC_QUAD{ISC_LONG(id.high), ISC_ULONG(id.low)};
}

void requireContext(Database* database, Transaction* transaction)
{
    if (!database || !database->connected())
        throw DatabaseError(QStringLiteral("La base de données n'est pas connectée"));
    if (!transaction || !transaction->active())
        throw DatabaseError(QStringLiteral("Un BLOB demande une transaction active"));
}

} // namespace

Blob::Blob(Database* database, Transaction* transaction) : m_database(database), m_transaction(transaction) {}

// A successful close or cancel also releases the Firebird interface, so release is called only
// after a failure; calling it in both cases would free the handle twice.
Blob::~Blob()
{
    if (!m_blob)
        return;
    FbStatus status;
    if (m_writing)
        m_blob->cancel(status.get());
    else
        m_blob->close(status.get());
    if (status.failed())
        m_blob->release();
}

QByteArray Blob::readAll(Database* database, Transaction* transaction, const BlobId& id)
{
    if (id.isNull())
        return QByteArray("");
    Blob blob(database, transaction);
    blob.open(id);
    QByteArray content;
    const qint64 total = blob.size();
    if (total > 0)
        content.reserve(total);
    // read returns an empty part only at the end of the BLOB, as it gathers segments until it has
    // bytes or reaches the end. The size above merely reserves memory and doesn't bound the loop.
    for (;;) {
        const QByteArray part = blob.read(maximumSegment);
        if (part.isEmpty())
            break;
        content += part;
    }
    blob.close();
    // An empty BLOB is an empty value, not NULL.
    if (content.isNull())
        content = QByteArray("");
    return content;
}

QString Blob::readText(Database* database, Transaction* transaction, const BlobId& id)
{
    const QByteArray bytes = readAll(database, transaction, id);
    QString text = database->codec().decode(bytes);
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// If create, write or close throws, the local object's destructor cancels the unfinished BLOB.
BlobId Blob::write(Database* database, Transaction* transaction, const QByteArray& data)
{
    Blob blob(database, transaction);
    blob.create();
    blob.write(data);
    return blob.close();
}

BlobId Blob::writeText(Database* database, Transaction* transaction, const QString& text)
{
    // Checked here because the next line dereferences database for its codec before the check in
    // create can run.
    requireContext(database, transaction);
    return write(database, transaction, database->codec().encode(text));
}

void Blob::open(const BlobId& id)
{
    requireContext(m_database, m_transaction);
    if (m_blob)
        throw DatabaseError(QStringLiteral("Le BLOB est déjà ouvert"));
    FbStatus status;
    const CallScope call(m_database);
    ISC_QUAD quad = toQuad(id);
    Firebird::IBlob* blob = m_database->handle()->openBlob(status.get(), m_transaction->handle(), &quad, 0, nullptr);
    if (status.failed()) {
        if (blob)
            blob->release();
        status.raise("open blob");
    }
    // The members change only after success, so a failed open leaves the object closed and usable
    // again.
    m_blob = blob;
    m_id = id;
    m_writing = false;
    m_atEnd = false;
}

void Blob::create()
{
    requireContext(m_database, m_transaction);
    if (m_blob)
        throw DatabaseError(QStringLiteral("Le BLOB est déjà ouvert"));
    FbStatus status;
    const CallScope call(m_database);
    ISC_QUAD quad{};
    // The server fills quad with the new BLOB's id, which is kept for close to return.
    Firebird::IBlob* blob = m_database->handle()->createBlob(status.get(), m_transaction->handle(), &quad, 0, nullptr);
    if (status.failed()) {
        if (blob)
            blob->release();
        status.raise("create blob");
    }
    m_blob = blob;
    m_id = BlobId{quint32(quad.gds_quad_high), quint32(quad.gds_quad_low)};
    m_writing = true;
    m_atEnd = false;
}

void Blob::requireOpen() const
{
    if (!m_blob)
        throw DatabaseError(QStringLiteral("Le BLOB n'est pas ouvert"));
}

qint64 Blob::size()
{
    requireOpen();
    const unsigned char items[] = {isc_info_blob_total_length, isc_info_end};
    unsigned char buffer[32];
    FbStatus status;
    const CallScope call(m_database);
    m_blob->getInfo(status.get(), sizeof items, items, sizeof buffer, buffer);
    status.check("blob info");
    if (buffer[0] != isc_info_blob_total_length)
        return 0;
    // The reply is an item byte, a two-byte length, then the value: with a length of 4, the number
    // is read from bytes 3 to 6.
    return fb::infoInteger(buffer + 3, int(fb::infoInteger(buffer + 1, 2)));
}

// A request below 1 is raised to 1, so an empty result can't be mistaken for the end. With
// segments of 40000 bytes, a read of 65535 takes one whole and 25535 bytes of the next; the
// following read starts with the remaining 14465.
QByteArray Blob::read(int maxBytes)
{
    requireOpen();
    if (m_writing)
        throw DatabaseError(QStringLiteral("Un BLOB en cours d'écriture ne se lit pas"));
    maxBytes = std::clamp(maxBytes, 1, maximumSegment);
    QByteArray buffer(maxBytes, Qt::Uninitialized);
    qsizetype filled = 0;
    FbStatus status;
    const CallScope call(m_database);
    // Segments are gathered until the buffer is full or the BLOB ends.
    while (!m_atEnd && filled < maxBytes) {
        unsigned length = 0;
        const int result =
            m_blob->getSegment(status.get(), unsigned(maxBytes - filled), buffer.data() + filled, &length);
        if (result == Firebird::IStatus::RESULT_ERROR)
            status.raise("read blob");
        filled += length;
        if (result == Firebird::IStatus::RESULT_NO_DATA)
            m_atEnd = true;
    }
    buffer.truncate(filled);
    return buffer;
}

void Blob::write(const QByteArray& data)
{
    requireOpen();
    if (!m_writing)
        throw DatabaseError(QStringLiteral("Un BLOB ouvert en lecture ne s'écrit pas"));
    FbStatus status;
    const CallScope call(m_database);
    // 150000 bytes go out as 65535, 65535 and 18930. Empty data sends no segment.
    for (qsizetype offset = 0; offset < data.size(); offset += maximumSegment) {
        const unsigned length = unsigned(std::min<qsizetype>(maximumSegment, data.size() - offset));
        m_blob->putSegment(status.get(), length, data.constData() + offset);
        status.check("write blob");
    }
}

// Closing again is harmless and returns the same id. If the server refuses, m_blob stays set, so
// the destructor still disposes of the handle.
BlobId Blob::close()
{
    if (!m_blob)
        return m_id;
    FbStatus status;
    const CallScope call(m_database);
    m_blob->close(status.get());
    if (status.failed())
        status.raise("close blob");
    m_blob = nullptr;
    m_writing = false;
    return m_id;
}

void Blob::cancel()
{
    if (!m_blob)
        return;
    FbStatus status;
    m_blob->cancel(status.get());
    if (status.failed())
        m_blob->release();
    m_blob = nullptr;
    m_writing = false;
}

} // namespace db

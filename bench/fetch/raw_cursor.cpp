#include "bench/fetch/raw_cursor.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QFile>

using namespace Firebird;

RawCursor::RawCursor(const QString& databasePath)
{
    IMaster* master = fb_get_master_interface();
    m_status = master->getStatus();
    ThrowStatusWrapper status(m_status);
    IXpbBuilder* dpb = master->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&status, isc_dpb_user_name, "SYSDBA");
    dpb->insertString(&status, isc_dpb_lc_ctype, "ISO8859_1");
    const QByteArray path = QFile::encodeName(databasePath);
    IProvider* provider = master->getDispatcher();
    m_attachment =
        provider->attachDatabase(&status, path.constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
    provider->release();
    dpb->dispose();
    m_transaction = m_attachment->startTransaction(&status, 0, nullptr);
}

RawCursor::~RawCursor()
{
    ThrowStatusWrapper status(m_status);
    try {
        close();
        m_transaction->commit(&status);
        m_attachment->detach(&status);
    } catch (const FbException&) {}
    m_status->dispose();
}

void RawCursor::open(const char* sql)
{
    ThrowStatusWrapper status(m_status);
    close();
    m_cursor =
        m_attachment->openCursor(&status, m_transaction, 0, sql, SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr, 0);
    IMessageMetadata* metadata = m_cursor->getMetadata(&status);
    m_buffer.assign(metadata->getMessageLength(&status), 0);
    m_keyOffset = metadata->getOffset(&status, 0);
    metadata->release();
}

int RawCursor::fetch(int count)
{
    ThrowStatusWrapper status(m_status);
    int fetched = 0;
    while (fetched < count && m_cursor->fetchNext(&status, m_buffer.data()) == IStatus::RESULT_OK) {
        m_checksum += *reinterpret_cast<const int*>(m_buffer.data() + m_keyOffset);
        ++fetched;
    }
    return fetched;
}

void RawCursor::close()
{
    if (!m_cursor)
        return;
    ThrowStatusWrapper status(m_status);
    m_cursor->close(&status);
    m_cursor = nullptr;
}

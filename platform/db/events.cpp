/*
 * Waits for named database events and reports how often each was posted. A Firebird wait fires
 * once, so the work is a cycle: queueWait hands over the block of known counts, the library's
 * thread calls EventCallback, a queued call brings the result to deliver on the owner's thread,
 * and deliver reports the differences and queues the next wait. Only the callback object is shared
 * between threads; the generation number lets deliver discard results of an earlier registration.
 */
#include "platform/db/events.h"

#include "platform/db/charset_codec.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/fb_api.h"
#include "platform/db/fb_status.h"
#include "platform/db/trace.h"

#include <atomic>
#include <mutex>

namespace db {

namespace {

constexpr int maximumNames = 15;

// Called by the client library on its own thread when a queued wait fires; it
// only copies the counts and posts them to the owner's thread.
class EventCallback final : public Firebird::IEventCallbackImpl<EventCallback, Firebird::CheckStatusWrapper> {
public:
    EventCallback(Events* owner, quint64 generation, std::function<void(Events*, QByteArray, quint64)> post)
        : m_owner(owner),
          m_generation(generation),
          m_post(std::move(post))
    {}

    void addRef() override { ++m_references; }
    int release() override
    {
        if (--m_references == 0) {
            delete this;
            return 0;
        }
        return 1;
    }

    void eventCallbackFunction(unsigned length, const unsigned char* events) override
    {
        if (length == 0 || !events)
            return; // the wait was cancelled or the attachment closed
        // Held while posting, so detach cannot return in the middle of a post: once it has
        // returned, this callback no longer touches the owner.
        std::lock_guard lock(m_mutex);
        if (m_owner)
            m_post(m_owner, QByteArray(reinterpret_cast<const char*>(events), int(length)), m_generation);
    }

    void detach()
    {
        std::lock_guard lock(m_mutex);
        m_owner = nullptr;
    }

private:
    // Starts at 1 for the reference that Private holds and gives back in dropWait. References
    // taken by the library can keep the object alive longer, which is why it is detached rather
    // than deleted.
    std::atomic<int> m_references{1};
    std::mutex m_mutex;
    Events* m_owner;
    quint64 m_generation;
    std::function<void(Events*, QByteArray, quint64)> m_post;
};

// Counts of an event parameter block: version byte, then per name a length
// byte, the name and a 4-byte count.
std::vector<quint32> countsOf(const QByteArray& block)
{
    // For one name AB the block is 1, 2, A, B and four count bytes: the length is read at 1, the
    // count at 4, and the walk ends at 8. A truncated count ends the list.
    std::vector<quint32> counts;
    int position = 1;
    while (position < block.size()) {
        const int length = static_cast<unsigned char>(block[position]);
        position += 1 + length;
        if (position + 4 > block.size())
            break;
        counts.push_back(
            quint32(fb::infoInteger(reinterpret_cast<const unsigned char*>(block.constData() + position), 4)));
        position += 4;
    }
    return counts;
}

// Writes the counts back low byte first, so 258 is stored as 2, 1, 0, 0. There is no bounds test:
// the block must hold at least as many names as there are counts, which deliver checks by
// comparing sizes.
void storeCounts(QByteArray& block, const std::vector<quint32>& counts)
{
    int position = 1;
    for (quint32 count : counts) {
        const int length = static_cast<unsigned char>(block[position]);
        position += 1 + length;
        for (int i = 0; i < 4; ++i)
            block[position + i] = char((count >> (8 * i)) & 0xff);
        position += 4;
    }
}

} // namespace

// callback and events belong to the wait in hand and are replaced for each one, while block,
// generation and registered last across waits. initialised turns true with the first answer of a
// registration.
struct Events::Private {
    EventCallback* callback = nullptr;
    Firebird::IEvents* events = nullptr;
    QByteArray block;
    quint64 generation = 0;
    bool initialised = false;
    bool registered = false;

    void dropWait(bool cancelOnServer)
    {
        if (events) {
            FbStatus status;
            if (cancelOnServer)
                events->cancel(status.get());
            // A successful cancel gives up the interface itself, so release is due only when
            // cancel was not called or failed.
            if (!cancelOnServer || status.failed())
                events->release();
            events = nullptr;
        }
        if (callback) {
            callback->detach();
            callback->release();
            callback = nullptr;
        }
    }
};

Events::Events(Database* database, QObject* parent) : QObject(parent), d(std::make_unique<Private>())
{
    setDatabase(database);
}

Events::~Events()
{
    cancel();
    if (m_database)
        m_database->removeClient(this);
}

void Events::setDatabase(Database* database)
{
    if (database == m_database)
        return;
    // Must precede the change of m_database, since cancel asks the old database whether it is
    // still connected. The registration is not resumed on the new one.
    cancel();
    if (m_database)
        m_database->removeClient(this);
    m_database = database;
    if (m_database)
        m_database->addClient(this);
}

void Events::setNames(const QStringList& names)
{
    if (names.size() > maximumNames)
        throw DatabaseError(QStringLiteral("Trop d'événements (%1 au plus)").arg(maximumNames));
    // An active registration is renewed with a fresh block, so its first answer again serves only
    // as the starting point. If registerEvents raises, the new names stay but nothing is
    // registered.
    const bool wasRegistered = registered();
    cancel();
    m_names = names;
    if (wasRegistered)
        registerEvents();
}

bool Events::registered() const
{
    return d->registered;
}

void Events::registerEvents()
{
    if (registered())
        return;
    if (!m_database || !m_database->connected())
        throw DatabaseError(QStringLiteral("La base de données n'est pas connectée"));
    if (m_names.isEmpty())
        throw DatabaseError(QStringLiteral("Aucun événement à attendre"));
    // Built in a local block, so an invalid name raises before the registration state changes. The
    // length must fit one byte, hence 1 to 255 bytes after encoding, not characters. A five-letter
    // name of single-byte characters takes 10 bytes: length, name and a zero count.
    QByteArray block(1, char(1) /* EPB_version1 */);
    for (const QString& name : m_names) {
        const QByteArray bytes = m_database->codec().encode(name);
        if (bytes.isEmpty() || bytes.size() > 255)
            throw DatabaseError(QStringLiteral("Nom d'événement invalide : %1").arg(name));
        block.append(char(bytes.size()));
        block.append(bytes);
        block.append(4, '\0');
    }
    d->block = block;
    d->initialised = false;
    d->registered = true;
    ++d->generation;
    Trace::log(Trace::Misc, QStringLiteral("events register %1").arg(m_names.join(QStringLiteral(", "))));
    try {
        queueWait();
    } catch (...) {
        d->registered = false;
        throw;
    }
}

void Events::queueWait()
{
    d->dropWait(true);
    // The function given here runs on the library's thread and does no more than queue deliver for
    // the owner's thread. It carries the generation of its registration, as the result may arrive
    // after a cancel.
    d->callback = new EventCallback(this, d->generation, [](Events* owner, QByteArray result, quint64 generation) {
        QMetaObject::invokeMethod(
            owner, [owner, result, generation] { owner->deliver(result, generation); }, Qt::QueuedConnection);
    });
    FbStatus status;
    Firebird::IEvents* events =
        m_database->handle()->queEvents(status.get(), d->callback, unsigned(d->block.size()),
                                        reinterpret_cast<const unsigned char*>(d->block.constData()));
    if (status.failed()) {
        if (events)
            events->release();
        // d->events is still null here, so this only detaches and frees the callback.
        d->dropWait(false);
        status.raise("queue events");
    }
    d->events = events;
}

void Events::deliver(const QByteArray& result, quint64 generation)
{
    if (!d->registered || generation != d->generation)
        return;
    // The fired wait is over: release it without cancelling.
    d->dropWait(false);
    const std::vector<quint32> previous = countsOf(d->block);
    const std::vector<quint32> current = countsOf(result);
    // Stored before any handler runs, so the next wait starts from these counts and events posted
    // meanwhile make it fire.
    if (current.size() == previous.size())
        storeCounts(d->block, current);
    // The first answer only tells the counts the server holds so far.
    const bool report = d->initialised;
    d->initialised = true;
    if (report) {
        for (size_t i = 0; i < current.size() && i < previous.size(); ++i) {
            // Unsigned subtraction stays right when the counter wraps: from 4294967295 to 1 gives
            // 2.
            const int count = int(current[i] - previous[i]);
            if (count <= 0)
                continue;
            const QString name = m_names.value(int(i));
            Trace::log(Trace::Misc, QStringLiteral("event %1 (%2)").arg(name).arg(count));
            if (m_handler)
                m_handler(name, count);
            emit eventAlert(name, count);
            // After such a change the next wait, if wanted, has already been queued by
            // registerEvents; going on would replace it and report with outdated names.
            if (!d->registered || generation != d->generation)
                return; // a handler cancelled or re-registered
        }
    }
    if (m_database && m_database->connected())
        queueWait();
}

void Events::cancel()
{
    if (!d->registered)
        return;
    d->registered = false;
    // Results already queued for the owner's thread now carry an old generation, and deliver drops
    // them.
    ++d->generation;
    d->dropWait(m_database && m_database->connected());
}

void Events::databaseDisconnecting()
{
    // The names are kept, so registerEvents can be called again after a new connection.
    cancel();
}

} // namespace db

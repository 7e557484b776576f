/*
 * Filters trace lines by category and passes them, with SQL passwords masked, to a sink or to
 * qDebug. The category bits sit in an atomic, so a disabled category costs one load and takes no
 * lock. The sink is guarded by a mutex that also serialises output from several threads.
 */
#include "platform/db/trace.h"

#include <QDebug>
#include <QRegularExpression>

#include <atomic>
#include <mutex>

namespace db {

namespace {

std::atomic<int> activeCategories{0};

std::mutex& sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

Trace::Sink& currentSink()
{
    static Trace::Sink sink;
    return sink;
}

// Passwords written into SQL (CREATE USER ... PASSWORD '...') never reach the log.
QString maskSqlPasswords(const QString& text)
{
    // A doubled quote counts as part of the literal, so PASSWORD 'it''s' becomes PASSWORD '*****'
    // with no tail left over.
    static const QRegularExpression pattern(QStringLiteral("(PASSWORD\\s+)'(?:[^']|'')*'"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString masked = text;
    masked.replace(pattern, QStringLiteral("\\1'*****'"));
    return masked;
}

} // namespace

void Trace::setCategories(int categories)
{
    activeCategories.store(categories & All);
}

int Trace::categories()
{
    return activeCategories.load();
}

bool Trace::enabled(Category category)
{
    // Relaxed order is enough because the flag guards no other data; the sink has its own mutex.
    return (activeCategories.load(std::memory_order_relaxed) & category) != 0;
}

void Trace::setSink(Sink sink)
{
    std::lock_guard lock(sinkMutex());
    currentSink() = std::move(sink);
}

void Trace::log(Category category, const QString& text)
{
    if (!enabled(category))
        return;
    const QString masked = maskSqlPasswords(text);
    // The lock is held while the sink runs and is not recursive, so a sink must not call setSink
    // or log an enabled category.
    std::lock_guard lock(sinkMutex());
    if (currentSink())
        currentSink()(category, masked);
    else
        qDebug().noquote() << QStringLiteral("[db %1]").arg(categoryName(category)) << masked;
}

QStringList Trace::maskedParams(const QStringList& params)
{
    QStringList masked;
    for (const QString& line : params) {
        // Trimming and lower-casing serve the comparison only; the output keeps the name as it was
        // written.
        const QString name = line.section(u'=', 0, 0).trimmed().toLower();
        if (name == u"password" || name == u"isc_dpb_password" || name == u"password_enc")
            masked << line.section(u'=', 0, 0) + QStringLiteral("=*****");
        else
            masked << line;
    }
    return masked;
}

QString Trace::categoryName(Category category)
{
    switch (category) {
    case Prepare: return QStringLiteral("prepare");
    case Execute: return QStringLiteral("execute");
    case Error: return QStringLiteral("error");
    case Connect: return QStringLiteral("connect");
    case Service: return QStringLiteral("service");
    case Misc: return QStringLiteral("misc");
    case All: break;
    }
    return QStringLiteral("all");
}

} // namespace db

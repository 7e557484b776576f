#pragma once
// Process-wide switch that logs what the database layer does, by category.
// Off by default; the "/monitor" command line argument turns some categories on.
// Connection parameter lists are logged with their password lines masked.

#include <QString>
#include <QStringList>

#include <functional>

namespace db {

class Trace {
public:
    enum Category {
        Prepare = 0x01,
        Execute = 0x02,
        Error = 0x04,
        Connect = 0x08,
        Service = 0x10,
        Misc = 0x20,
        All = 0x3f
    };
    using Sink = std::function<void(Category category, const QString& text)>;

    static void setCategories(int categories); // 0 turns the trace off
    static int categories();
    static bool enabled(Category category);

    // Where lines go; an empty sink restores the default (qDebug).
    static void setSink(Sink sink);

    static void log(Category category, const QString& text);

    // "password=..." lines (any case) become "password=*****".
    static QStringList maskedParams(const QStringList& params);

    static QString categoryName(Category category);
};

} // namespace db

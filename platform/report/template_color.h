#pragma once
// Colours as templates write them: the old platform's TColor numbers (blue in
// the high byte; a system colour as its index with the high byte set) and
// their names (clBtnFace, clMoneyGreen, clWebLavender...). A system colour
// reads as its usual value in a light desktop theme, since a printed page has
// no desktop to follow.

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace report {

class TemplateColor {
public:
    struct Named {
        const char* name;
        qint32 number; // the TColor value, negative for a system colour
    };

    // The invalid QColor stands for none (clNone, clDefault): nothing is drawn.
    // nullopt: neither a known name nor a colour number.
    static std::optional<QColor> read(const QString& text);
    static std::optional<QColor> fromNumber(qint64 number);
    // The names of the format with their numbers, for scripts that name them.
    static const std::vector<Named>& names();

    static constexpr qint32 noneNumber = 0x1FFFFFFF;
    static constexpr qint32 defaultNumber = 0x20000000;

private:
    static std::optional<QColor> systemColor(int index);
    static std::optional<QColor> webColor(const QString& name);
};

} // namespace report

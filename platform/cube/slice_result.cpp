#include "platform/cube/slice_result.h"

namespace cube {

int SliceResult::span(const std::vector<HeaderLine>& lines, int line, int level)
{
    const HeaderLine& first = lines[size_t(line)];
    if (first.kind == HeaderLine::Kind::Total || level > first.level())
        return 1;
    int count = 1;
    const auto prefix = [level](const HeaderLine& l) {
        return std::vector<int>(l.codes.begin(), l.codes.begin() + level + 1);
    };
    while (size_t(line + count) < lines.size()) {
        const HeaderLine& next = lines[size_t(line + count)];
        if (next.kind != HeaderLine::Kind::Member || next.level() < level || prefix(next) != prefix(first))
            break;
        ++count;
    }
    return count;
}

} // namespace cube

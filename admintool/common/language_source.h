#pragma once
// What the message table asks of a language: the text of a key, or the
// fallback when the language does not define it.

#include <QString>

namespace wyn {

class LanguageSource {
public:
    virtual ~LanguageSource() = default;
    virtual QString translate(const QString& key, const QString& fallback) const = 0;
};

} // namespace wyn

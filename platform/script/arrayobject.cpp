/*
 * Turns a script index into a vector position by subtracting the low bound: with low bound 5,
 * index 7 is position 2.
 */
#include "platform/script/arrayobject.h"

#include "platform/script/scriptexception.h"

namespace script {

Value& ArrayObject::at(qint64 index)
{
    const qint64 offset = index - m_lowBound;
    if (offset < 0 || offset >= qint64(m_items.size()))
        throw ScriptException(QStringLiteral("ERangeError"),
                              QStringLiteral("Erreur de limites (indice %1)").arg(index));
    return m_items[size_t(offset)];
}

} // namespace script

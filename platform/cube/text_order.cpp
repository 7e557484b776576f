/*
 * Compares texts with a French collator that ignores case and reads digits as characters, so "10"
 * sorts before "9".
 */
#include "platform/cube/text_order.h"

#include <QLocale>

namespace cube {

TextOrder::TextOrder() : m_collator(QLocale(QLocale::French, QLocale::France))
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(false);
}

bool TextOrder::operator()(const QString& left, const QString& right) const
{
    const int order = m_collator.compare(left, right);
    // Collation ties "Nord" with "nord"; the plain QString comparison then puts "Nord" first.
    return order != 0 ? order < 0 : left < right;
}

} // namespace cube

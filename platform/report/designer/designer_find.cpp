/*
 * Finds and replaces text in the memos, visited in the order the host's callback gives. A search
 * stores its text, options and expression, nextHit() looks for a match from a given place, and
 * show() records it as the current hit and reveals its memo. Later steps start from that hit, so
 * find() comes before findNextMatch() and replaceCurrent(). Replacements are written through the
 * document's changeObjects().
 */
#include "platform/report/designer/designer_find.h"

#include "platform/report/designer/design_document.h"

#include <map>

namespace report {

DesignerFind::DesignerFind(DesignDocument& document, Order order, Reveal reveal)
    : m_document(document),
      m_order(std::move(order)),
      m_reveal(std::move(reveal))
{}

QRegularExpression DesignerFind::expressionFor(const QString& text, const Options& options)
{
    // The group keeps an alternation whole: "cat|dog" becomes \b(?:cat|dog)\b, where without it
    // each \b would bind to one word only.
    QString pattern = options.regularExpression ? text : QRegularExpression::escape(text);
    if (options.wholeWord)
        pattern = QStringLiteral("\\b(?:%1)\\b").arg(pattern);
    // With Unicode properties é counts as a letter, so a whole-word search for "tat" doesn't match
    // inside "état".
    QRegularExpression expression(pattern, QRegularExpression::UseUnicodePropertiesOption);
    if (!options.caseSensitive)
        expression.setPatternOptions(expression.patternOptions() | QRegularExpression::CaseInsensitiveOption);
    return expression;
}

// Asked afresh each time, so an index is good only until the memos or their order change; the
// current hit therefore keeps a name.
QStringList DesignerFind::memos() const
{
    QStringList result;
    for (const QString& name : m_order()) {
        const ReportObject* object = m_document.object(name);
        if (object && (object->kind == ObjectKind::Memo || object->kind == ObjectKind::SystemMemo))
            result << name;
    }
    return result;
}

QString DesignerFind::textOf(const QString& memo) const
{
    const ReportObject* object = m_document.object(memo);
    return object ? object->text : QString();
}

// Within fromMemo, forward takes matches starting at or after fromPosition, backward those
// starting strictly before it; further memos are searched whole. It doesn't wrap, and an index of
// -1 gives no hit.
std::optional<DesignerFind::Hit> DesignerFind::nextHit(int fromMemo, qsizetype fromPosition) const
{
    if (!m_expression.isValid() || m_text.isEmpty())
        return std::nullopt;
    const QStringList names = memos();
    const int step = m_options.forward ? 1 : -1;
    for (int index = fromMemo; index >= 0 && index < names.size(); index += step) {
        const QString text = textOf(names[index]);
        std::optional<Hit> found;
        for (auto matches = m_expression.globalMatch(text); matches.hasNext();) {
            const QRegularExpressionMatch match = matches.next();
            // A pattern such as "x*" also matches nothing at all; such a hit could be neither
            // shown nor passed.
            if (match.capturedLength() == 0)
                continue;
            const bool beyond = index != fromMemo
                || (m_options.forward ? match.capturedStart() >= fromPosition : match.capturedStart() < fromPosition);
            if (!beyond)
                continue;
            found = Hit{names[index], match.capturedStart(), match.capturedLength()};
            if (m_options.forward)
                break; // the first one; backwards, the last one before the place
        }
        if (found)
            return found;
    }
    return std::nullopt;
}

bool DesignerFind::show(std::optional<Hit> hit)
{
    m_current = hit;
    if (hit && m_reveal)
        m_reveal(hit->memo);
    return hit.has_value();
}

bool DesignerFind::find(const QString& text, const Options& options)
{
    m_text = text;
    m_options = options;
    m_expression = expressionFor(text, options);
    const int count = int(memos().size());
    if (options.forward)
        return show(nextHit(0, 0));
    // One past the end lets every match qualify: in a 5-character text the limit is 6. Without
    // memos the index is -1.
    return show(nextHit(count - 1, textOf(memos().value(count - 1)).size() + 1));
}

// Once the end is reached the current hit is empty, so the next call starts the search over.
bool DesignerFind::findNextMatch()
{
    if (!m_current)
        return find(m_text, m_options);
    const int memo = int(memos().indexOf(m_current->memo));
    if (memo < 0)
        return find(m_text, m_options);
    return show(nextHit(memo, m_options.forward ? m_current->start + m_current->length : m_current->start));
}

bool DesignerFind::replaceCurrent(const QString& replacement)
{
    if (!m_current)
        return false;
    const Hit hit = *m_current;
    const QString text = textOf(hit.memo);
    // The memo may have changed since it was found.
    const QRegularExpressionMatch match = m_expression.match(text, hit.start);
    // If the text no longer matches at that exact place, nothing is replaced and the search moves
    // on.
    if (!match.hasMatch() || match.capturedStart() != hit.start)
        return findNextMatch();
    m_document.changeObjects(
        {hit.memo},
        [&](ReportObject& object) {
            if (object.name == hit.memo)
                object.text.replace(hit.start, match.capturedLength(), replacement);
        },
        QStringLiteral("Remplacer"));
    // The replacement becomes the current hit, so going forward skips it: "ab" replaced by "abab"
    // at 3 continues from 7 and doesn't find the new text again.
    m_current = Hit{hit.memo, hit.start, replacement.size()};
    if (m_options.forward)
        return findNextMatch();
    return show(nextHit(int(memos().indexOf(hit.memo)), hit.start));
}

int DesignerFind::replaceAll(const QString& text, const QString& replacement, const Options& options)
{
    m_text = text;
    m_options = options;
    m_expression = expressionFor(text, options);
    m_current.reset();
    if (text.isEmpty() || !m_expression.isValid())
        return 0;
    int count = 0;
    std::map<QString, QString> replaced;
    for (const QString& memo : memos()) {
        const QString before = textOf(memo);
        QString after;
        qsizetype copied = 0;
        int inMemo = 0;
        for (auto matches = m_expression.globalMatch(before); matches.hasNext();) {
            const QRegularExpressionMatch match = matches.next();
            if (match.capturedLength() == 0)
                continue;
            // With "ab" to "x", "ab-ab" grows as "x", then "x-x"; copied goes 0, 2, 5, and the
            // tail after it is added below.
            after += before.mid(copied, match.capturedStart() - copied) + replacement;
            copied = match.capturedEnd();
            ++inMemo;
        }
        if (inMemo == 0)
            continue;
        replaced[memo] = after + before.mid(copied);
        count += inMemo;
    }
    if (replaced.empty())
        return 0;
    QStringList names;
    for (const auto& entry : replaced)
        names << entry.first;
    // All new texts are computed first and handed over in a single change; the count returned is
    // of matches, not memos.
    m_document.changeObjects(
        names,
        [&](ReportObject& object) {
            if (const auto found = replaced.find(object.name); found != replaced.end())
                object.text = found->second;
        },
        QStringLiteral("Remplacer tout"));
    return count;
}

} // namespace report

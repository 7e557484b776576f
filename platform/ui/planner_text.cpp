#include "platform/ui/planner_text.h"

#include <QAbstractTextDocumentLayout>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextOption>

namespace ui {

namespace {

// Past this many documents the cache starts again rather than grow with every
// size the user drags the window through.
constexpr int kMaximumCachedDocuments = 6000;

} // namespace

PlannerText::PlannerText() = default;
PlannerText::~PlannerText() = default;

QString PlannerText::toHtml(const QString& text)
{
    // Escape everything first, then give back the few tags the subset allows
    // and the entities an owner escapes its field values with: user data may
    // hold any other markup and must be drawn as typed.
    static const QRegularExpression allowedTag(QStringLiteral("&lt;(/?)(br|b|u)&gt;|&amp;(lt|gt|amp|quot);"),
                                               QRegularExpression::CaseInsensitiveOption);
    QString html = text.toHtmlEscaped();
    QString result;
    result.reserve(html.size());
    qsizetype last = 0;
    auto match = allowedTag.globalMatch(html);
    while (match.hasNext()) {
        const QRegularExpressionMatch tag = match.next();
        result += QStringView(html).mid(last, tag.capturedStart() - last);
        const QString name = tag.captured(2).toLower();
        if (!tag.captured(3).isEmpty())
            result += QLatin1Char('&') + tag.captured(3).toLower() + QLatin1Char(';');
        else if (name == QLatin1String("br"))
            result += tag.captured(1).isEmpty() ? QStringLiteral("<br>") : QString();
        else
            result += QLatin1Char('<') + tag.captured(1) + name + QLatin1Char('>');
        last = tag.capturedEnd();
    }
    result += QStringView(html).mid(last);
    return result;
}

QTextDocument& PlannerText::layout(const QString& text, int width, const QFont& font)
{
    const Key key{text, width, font.key()};
    auto found = m_documents.constFind(key);
    if (found != m_documents.constEnd())
        return **found;
    if (m_documents.size() >= kMaximumCachedDocuments)
        m_documents.clear();
    auto document = std::make_shared<QTextDocument>();
    document->setDefaultFont(font);
    document->setDocumentMargin(2);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document->setDefaultTextOption(option);
    document->setHtml(toHtml(text));
    document->setTextWidth(std::max(1, width));
    m_documents.insert(key, document);
    return *document;
}

void PlannerText::clear()
{
    m_documents.clear();
}

} // namespace ui

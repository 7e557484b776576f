#pragma once
// Find and replace over the texts and expressions of a template's memos, in
// the order the report tree shows them: the designer's side of the shared
// find and replace box. A hit selects its memo and shows it.

#include "platform/ui/find_replace_target.h"

#include <QRegularExpression>
#include <QStringList>

#include <functional>
#include <optional>

namespace report {

class DesignDocument;

class DesignerFind : public ui::FindReplaceTarget {
public:
    // The memos' names in the tree's order, and how to show a hit's memo.
    using Order = std::function<QStringList()>;
    using Reveal = std::function<void(const QString& memoName)>;

    DesignerFind(DesignDocument& document, Order order, Reveal reveal);

    bool find(const QString& text, const Options& options) override;
    bool findNextMatch() override;
    QString lastSearchText() const override { return m_text; }
    bool hasCurrentMatch() const override { return m_current.has_value(); }
    bool replaceCurrent(const QString& replacement) override;
    int replaceAll(const QString& text, const QString& replacement, const Options& options) override;

    struct Hit {
        QString memo;
        qsizetype start = 0;
        qsizetype length = 0;
    };
    std::optional<Hit> currentHit() const { return m_current; }

private:
    static QRegularExpression expressionFor(const QString& text, const Options& options);
    QStringList memos() const;
    QString textOf(const QString& memo) const;
    // The first hit after the place (or before it, going backwards).
    std::optional<Hit> nextHit(int fromMemo, qsizetype fromPosition) const;
    bool show(std::optional<Hit> hit);

    DesignDocument& m_document;
    Order m_order;
    Reveal m_reveal;
    QString m_text;
    Options m_options;
    QRegularExpression m_expression;
    std::optional<Hit> m_current;
};

} // namespace report

#pragma once
// The text of the attribute views: for one kind (departmental, regional,
// national) the view of a follow-up type, with the dossier header, its
// adviser and contact and one column per item, and the view of each table
// item, with its rows. Names come from the codes of the type and items, or
// from their numbers when a code is empty; a code that breaks the code rule
// gives no view. Pure text: the view manager runs it.

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>
#include <vector>

class TAttribViewBuilder {
public:
    enum ViewKind { vtDEP, vtREG, vtNAT };

    // The departmental, regional and national codes, in kind order.
    using Codes = std::array<QString, 3>;

    struct Type {
        int number = 0;
        Codes codes;
    };
    struct Item {
        int number = 0;
        int activite = 0;
        std::optional<int> parent;
        QString kind;
        Codes codes;
    };

    struct View {
        QString name; // as stored (upper case)
        QString createSql;
        QStringList grants;
    };
    // A view, or the code that keeps it from being made.
    struct Outcome {
        std::optional<View> view;
        QString invalidCode;
    };

    static QString kindWord(ViewKind kind);
    // The header columns with their expressions, in view order.
    static const std::vector<std::pair<const char*, const char*>>& headerColumns();

    // The type's view; items: the type's top-level items, in their order (kind 'Tableau' is skipped).
    static Outcome typeView(ViewKind kind, const Type& type, const QList<Item>& items, const QString& preLoginUser);
    // A table item's view; type: the item's type (ACTIVITE_MOD_DON); children in their order.
    static Outcome tableItemView(ViewKind kind, const Type& type, const Item& tableItem, const QList<Item>& children,
                                 const QString& preLoginUser);

    // The names of the views of a type and of its table items, as stored; none for a refused code.
    static std::optional<QString> typeViewName(ViewKind kind, const Type& type);
    static std::optional<QString> tableItemViewName(ViewKind kind, const Type& type, const Item& tableItem);
    // The names the manager makes: only these are ever dropped when all views go.
    static bool isManagedViewName(const QString& name);
};

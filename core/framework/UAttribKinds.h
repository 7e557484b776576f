#pragma once
// The kinds of attribute item, as one table that every reader shares: the
// word stored in REF_MODELE_DON.TYPE_MOD_DON, the column type the generator
// gives it, whether its value is a number looked up elsewhere, and the levels
// where the type settings window offers it; with the rules that go with
// kinds (nesting, posting defaults, the categories a 'Référentiel' may take).

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TAttribKinds {
public:
    enum Level { TopLevel = 0, Level1 = 1, Level2 = 2 };

    struct Kind {
        const char16_t* word;
        // Empty for 'Tableau', which gets a table instead of a column.
        const char* columnType;
        // The value is the number of a row of another table (adviser, contact, farm, reference).
        bool lookup;
        // Levels where the settings window offers the kind, as bits of 1 << Level.
        int offeredLevels;
    };

    static const QString Tableau;

    // Every kind, in the order the settings window lists them.
    static const std::vector<Kind>& all();
    // The kind of a stored word (compared exactly), or none.
    static std::optional<Kind> find(const QString& word);
    // The column type of a stored word, or empty when the kind gets no column.
    static QString columnType(const QString& word);
    static bool isTableau(const QString& word) { return word == Tableau; }
    // The kind words the settings window offers at a nesting level.
    static QStringList offeredAt(Level level);
    // The level of an item under a parent of a given level; none beyond level 2.
    static std::optional<Level> childLevel(Level parentLevel);

    // A 'Référentiel' item may take a category whose ICON_CAT is 2, or category 41.
    static bool isReferentialCategory(int numCat, int iconCat);

    // Posting defaults of an item: the type when empty, order 0, visible 1;
    // an item entered under a table item always takes the chosen type and that parent.
    struct ItemDefaults {
        std::optional<int> activite;
        std::optional<int> parent;
        std::optional<int> order;
        std::optional<int> visible;
    };
    static ItemDefaults applyPostingDefaults(ItemDefaults item, int chosenType, std::optional<int> enteredUnder);
};

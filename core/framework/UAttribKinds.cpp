/*
 * Keeps the item kinds in one table and answers questions about them by scanning it, so a kind's
 * word, column type and levels change together in one row. The nesting and posting rules beside it
 * are pure functions that hold no state.
 */
#include "core/framework/UAttribKinds.h"

namespace {

// The level bits are 1, 2 and 4, so this mask is 7 and the next one is 3.
constexpr int kAllLevels = (1 << TAttribKinds::TopLevel) | (1 << TAttribKinds::Level1) | (1 << TAttribKinds::Level2);
constexpr int kNotLevel2 = (1 << TAttribKinds::TopLevel) | (1 << TAttribKinds::Level1);

} // namespace

const QString TAttribKinds::Tableau = QStringLiteral("Tableau");

const std::vector<TAttribKinds::Kind>& TAttribKinds::all()
{
    // A farm is stored like the other lookups but the settings window does not offer it.
    static const std::vector<Kind> kinds{
        {u"Texte", "VARCHAR(80)", false, kAllLevels},
        {u"Entier", "INTEGER", false, kAllLevels},
        {u"Flottant", "DOUBLE PRECISION", false, kAllLevels},
        {u"Date", "DATE", false, kAllLevels},
        {u"Oui/Non", "SMALLINT DEFAULT 0", false, kAllLevels},
        {u"Tableau", "", false, kNotLevel2},
        {u"Conseiller", "INTEGER", true, kAllLevels},
        {u"Individu", "INTEGER", true, kAllLevels},
        {u"Exploitation", "INTEGER", true, 0},
        {u"Référentiel", "INTEGER", true, kAllLevels},
    };
    return kinds;
}

std::optional<TAttribKinds::Kind> TAttribKinds::find(const QString& word)
{
    for (const Kind& kind : all())
        if (word == QString::fromUtf16(kind.word))
            return kind;
    return std::nullopt;
}

QString TAttribKinds::columnType(const QString& word)
{
    // An unknown word gives the same empty string as 'Tableau', so callers cannot tell the two
    // apart by it.
    const std::optional<Kind> kind = find(word);
    return kind ? QString::fromLatin1(kind->columnType) : QString();
}

QStringList TAttribKinds::offeredAt(Level level)
{
    // At Level2 the bit tested is 4: 'Tableau', with mask 3, is left out there, and
    // 'Exploitation', with mask 0, at each level.
    QStringList words;
    for (const Kind& kind : all())
        if (kind.offeredLevels & (1 << level))
            words << QString::fromUtf16(kind.word);
    return words;
}

std::optional<TAttribKinds::Level> TAttribKinds::childLevel(Level parentLevel)
{
    if (parentLevel == Level2)
        return std::nullopt;
    return static_cast<Level>(parentLevel + 1);
}

bool TAttribKinds::isReferentialCategory(int numCat, int iconCat)
{
    return iconCat == 2 || numCat == 41;
}

TAttribKinds::ItemDefaults TAttribKinds::applyPostingDefaults(ItemDefaults item, int chosenType,
                                                              std::optional<int> enteredUnder)
{
    // Entering under a table item overwrites the type and parent the item already held. Otherwise
    // only an empty type is filled and the parent stays as it is.
    if (enteredUnder) {
        item.activite = chosenType;
        item.parent = enteredUnder;
    } else if (!item.activite) {
        item.activite = chosenType;
    }
    // The test is for an empty optional, not for zero, so an item explicitly set to 0 stays
    // hidden.
    if (!item.visible)
        item.visible = 1;
    if (!item.order)
        item.order = 0;
    return item;
}

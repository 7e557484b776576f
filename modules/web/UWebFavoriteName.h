#pragma once
// The name "Ajouter aux favoris" proposes for a page: its title in the
// characters the favourite's name column holds (ISO8859_1). French titles
// often carry typographic characters beyond it (’, œ, €, –, …), which the
// database would refuse: each becomes its usual plain spelling, letters with
// an accent Latin-1 lacks lose the accent, and anything else is left out.

#include <QString>

class TWebFavoriteName {
public:
    // The title so spelled, cut to characters whole characters.
    static QString proposed(const QString& title, int characters);
    // The text so spelled, whole.
    static QString latin1Spelling(const QString& text);
};

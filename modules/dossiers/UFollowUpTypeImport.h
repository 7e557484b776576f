#pragma once
// The import of a follow-up type file into the chosen type: the ticked items
// appended with new numbers (a ticked child whose table item was not
// imported becomes a top-level item), their choices, and with "Identification
// du dossier" the type's three codes. An item of a kind outside the list is
// not imported, nor its children; a code that breaks the code rule is emptied.
// A value that its column cannot hold refuses the whole file before anything
// is written.

#include "modules/dossiers/UFollowUpTypeFile.h"

#include <QList>
#include <QStringList>

class TFollowUpTypeImportTarget;

class TFollowUpTypeImport {
public:
    struct Report {
        QStringList skipped; // items not imported, with the reason
        QStringList emptied; // codes emptied
        int imported = 0;
        // The information box's text; empty when nothing was skipped or emptied.
        QString summary() const;
    };

    // The labels of the file's items, in the order of the tick list.
    static QStringList tickList(const TFollowUpTypeFile::Element& root);
    // Raises text::TextError naming every refused value; nothing is written then.
    static Report run(const TFollowUpTypeFile::Element& root, const QList<bool>& ticked, bool identification,
                      TFollowUpTypeImportTarget& target);
};

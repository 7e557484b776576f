/*
 * Translates the English name of a command or dock into the French caption shown for it. The pairs
 * stand in a constant table, which the first lookup turns into a hash that later lookups share.
 */
#include "platform/report/designer/designer_captions.h"

#include <QHash>

namespace report {

namespace {

// Both pointers refer to string literals, so they stay valid for the whole run and nothing has to
// free them.
struct Caption {
    const char* name;
    const char* text;
};

// clang-format off
const Caption kCaptions[] = {
    {"New...", "Nouveau"},
    {"New Report", "Nouvel état"},
    {"New Page", "Nouvelle page"},
    {"New Dialog", "Nouvelle boîte de dialogue"},
    {"Open...", "Ouvrir..."},
    {"Save", "Enregistrer"},
    {"Save as...", "Enregistrer sous..."},
    {"Preview", "Aperçu"},
    {"Page settings...", "Mise en page..."},
    {"Undo", "Annuler"},
    {"Redo", "Rétablir"},
    {"Cut", "Couper"},
    {"Copy", "Copier"},
    {"Paste", "Coller"},
    {"Delete", "Supprimer"},
    {"Delete Page", "Supprimer la page"},
    {"Select All", "Tout sélectionner"},
    {"Group", "Grouper"},
    {"Ungroup", "Dégrouper"},
    {"Edit", "Modifier..."},
    {"Find", "Rechercher..."},
    {"Replace", "Remplacer..."},
    {"Find Next", "Rechercher le suivant"},
    {"Bring to Front", "Mettre au premier plan"},
    {"Send to Back", "Mettre à l'arrière-plan"},
    {"Data...", "Données..."},
    {"Variables...", "Variables..."},
    {"Styles...", "Styles..."},
    {"Report Options...", "Options de l'état..."},
    {"Toolbars", "Barres d'outils"},
    {"Rulers", "Règles"},
    {"Guides", "Repères"},
    {"Delete Guides", "Supprimer les repères"},
    {"Options...", "Options du concepteur..."},
    {"Help Contents...", "Sommaire de l'aide..."},
    {"About FastReport...", "A propos du concepteur d'états..."},
    {"Object Inspector", "Inspecteur d'objets"},
    {"Data Tree", "Arbre des données"},
    {"Report Tree", "Arbre de l'état"},
};
// clang-format on

} // namespace

QString designerCaption(const QString& name)
{
    // Built once, on the first call, and constant afterwards; C++ guarantees that the
    // initialisation of a local static runs only once even across threads.
    static const QHash<QString, QString> captions = [] {
        QHash<QString, QString> table;
        // A name listed twice would keep its later text, since insert replaces the earlier value.
        for (const Caption& caption : kCaptions)
            table.insert(QString::fromUtf8(caption.name), QString::fromUtf8(caption.text));
        return table;
    }();
    // "Save" gives "Enregistrer"; "Standard", which has no entry, comes back unchanged. The match
    // is exact, including the dots of "Open...".
    return captions.value(name, name);
}

} // namespace report

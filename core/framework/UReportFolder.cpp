/*
 * Looks up a window's class name in a static rule table to find its report folder and up to two
 * pairs of report variable and key field. The two-argument getEtatPath starts from the resources
 * folder, upper-cases the name and overlays each rule ruleApplies accepts; the other overload
 * feeds it the session's folder. A class no rule knows keeps the bare resources folder and empty
 * names.
 */
#include "core/framework/UReportFolder.h"

#include "core/framework/Session.h"

namespace {

// Prefix rules compare the first seven characters of the class name, name
// rules the whole name, both upper-cased. Every matching rule applies in
// order, so a later rule's names win.
struct FolderRule {
    const char* prefix; // or nullptr
    const char* names[2]; // whole class names, when prefix is nullptr
    const char* folder;
    const char* paramName;
    const char* paramFieldName;
    const char* paramName2;
    const char* paramFieldName2;
};

const FolderRule kRules[] = {
    {"TFAM031", {}, "Etats/NotesDeFrais/", "V_NUM_NOTE_FRAIS", "NUM_NFR", "", ""},
    {"TFAM009", {}, "Etats/Individu/", "V_NUM_INDIV", "NUM_INDIV", "", ""},
    {"TFAM016", {}, "Etats/Appel/", "V_NUM_APPEL", "NUM_APPEL_TEL", "", ""},
    {"TFAM006", {}, "Etats/Courrier/", "V_NUM_COU", "NUM_COU", "V_NUM_INDIV", "NUM_INDIV_COU"},
    {nullptr, {"TFAM012E", "TFAM012F"}, "Etats/Groupes/", "V_NUM_GROUP", "NUM_GRP", "", ""},
    {"TFAM002", {}, "Etats/Factures/", "V_NUM_FAC", "NUM_COM", "", ""},
    {"TFAM038", {}, "Etats/Ressources/", "V_NUM_RESSOURCE", "NUM_RES", "", ""},
    {nullptr, {"TFAM030N", nullptr}, "Etats/Tâches/", "V_NUM_TACHE", "NUM_TAC", "", ""},
    {nullptr, {"TFAM040A", "TFAM040C"}, "Etats/Previsionnel/", "V_NUM_PREVI", "NUM_PREVI", "", ""},
};

bool ruleApplies(const FolderRule& rule, const QString& upperName)
{
    // A prefix must be seven upper-case characters to match: "TFam002B" becomes "TFAM002B", is cut
    // to "TFAM002" and lands in Etats/Factures/.
    if (rule.prefix)
        return upperName.left(7) == QLatin1String(rule.prefix);
    // Rules with a single name leave the second slot null, hence the test before comparing.
    for (const char* name : rule.names)
        if (name && upperName == QLatin1String(name))
            return true;
    return false;
}

} // namespace

TMainWindowInterface::EtatPath TReportFolder::getEtatPath(const QString& resourcesFolder, const QString& mClassFormName)
{
    TMainWindowInterface::EtatPath path;
    path.ReportPath = resourcesFolder;
    const QString upperName = mClassFormName.toUpper();
    for (const FolderRule& rule : kRules) {
        if (!ruleApplies(rule, upperName))
            continue;
        // The folder is appended while the names below are overwritten, so a class matching two
        // rules would get both folders chained; new rules must not overlap. UTF-8 is needed for
        // the accent in "Tâches".
        path.ReportPath += QString::fromUtf8(rule.folder);
        path.ParamName = QString::fromLatin1(rule.paramName);
        path.ParamFieldName = QString::fromLatin1(rule.paramFieldName);
        path.ParamName2 = QString::fromLatin1(rule.paramName2);
        path.ParamFieldName2 = QString::fromLatin1(rule.paramFieldName2);
    }
    return path;
}

TMainWindowInterface::EtatPath TReportFolder::getEtatPath(const QString& mClassFormName)
{
    return getEtatPath(Session::current().resourcesFolder, mClassFormName);
}

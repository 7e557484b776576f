#pragma once
// The report menus of the list and record windows: the report trees of the
// window's report folder loaded each time the menus drop down ("Etats" for
// the current record, "Etats sur liste" for every row), the template chosen
// by hand ("Plus d'états ..."), and the summary of the window's report
// folder and variables ("Variables d'états"). Windows are reached through
// TReportSource only.

#include <QString>

class QMenu;
class TReportDispatch;
class TReportSource;

class TReportWindowMenus {
public:
    // Reloads the trees whenever the window's report menus drop down; for a list
    // also wires "Plus d'états ..." and "Variables d'états".
    static void install(TReportSource* window, TReportDispatch& dispatch);

    // The sub-entries of "Etats" and "Etats sur liste" of a list's popEtats and popLst.
    static void LoadReportTrees(TReportSource* list, TReportDispatch& dispatch);
    // The "Etats" entry of the record window's popEtats.
    static void LoadReportTree(TReportSource* detail, TReportDispatch& dispatch);

    // "Plus d'états ...": asks for a template in the window's report folder and runs it.
    static void btEtatClick(TReportSource* list, TReportDispatch& dispatch);
    // Runs the chosen template for the list's current row.
    static void runChosenTemplate(TReportSource* list, const QString& mFileName, TReportDispatch& dispatch);

    // "Variables d'états": the window's report folder and variables, as told to the user.
    static QString reportVariablesText(const TReportSource* form);
    static void variablesdtats1Click(const TReportSource* form);

    // The filter of the shared template chooser.
    static QString templateFilter();

    static constexpr int kReportImage = 68;
};

#pragma once
// The first template of the report wizard, built from its choices alone: a
// page with the company's logo, name and address in its title, a page footer,
// a data band over the follow-up's attribute view with one memo per used
// field, in columns (a dashboard, a table attribute) or one under the other
// (a single follow-up). No database is read here: the caller gives the view,
// its fields and the first follow-up number of the view.

#include "platform/report/report_template.h"

#include <QString>
#include <QStringList>

namespace analysis {

struct ReportWizardChoices {
    enum class Kind { Dashboard, SingleRecord };
    enum class Status { All, Running, Finished };

    Kind kind = Kind::SingleRecord;
    Status status = Status::All; // dashboards only
    bool tableAttribute = false; // the view of a table attribute, not of a follow-up type
    QString view; // checked by the caller as a plain name
    QStringList usedFields; // in the used list's order
    bool everyFieldUsed = false; // no field left available: "SELECT *"
    QStringList sortFields; // in ticking order
    QString firstNumber = QStringLiteral("0"); // the view's first NUM_SUIV, "0" when empty
};

class ReportWizardGenerator {
public:
    static constexpr double unitsPerCentimetre = 37.7953;
    // Beyond this many fields one under the other, the page is designed taller.
    static constexpr int largeDesignFields = 36;

    static report::ReportTemplate generate(const ReportWizardChoices& choices);
    // The column layout serves every report but a single-record one on a follow-up type.
    static bool usesColumns(const ReportWizardChoices& choices);
    // The lines of "QSuivi".
    static QStringList querySql(const ReportWizardChoices& choices);
    // A field of the view as the SQL names it: quoted unless a plain upper-case name.
    static QString sqlName(const QString& field);
    static QString creditText() { return QStringLiteral("Etat généré par Tamro"); }
};

} // namespace analysis

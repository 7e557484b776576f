#pragma once
// The tools every list window offers in its "Outils..." and "Etats" menus
// beyond searching: the export of the rows, the spreadsheet export dialog and
// the report-block dialog. The two dialogs are other units' windows, created
// by class name and reached through their roles; the row exporter is given by
// the start-up. An entry whose tool is missing from the run is disabled.

#include <QString>

#include <functional>

class QWidget;
class TFMainLstData;

namespace db {
class DataSet;
}

class TListTools {
public:
    // Shows the export dialog over the rows ("Export des données").
    using ListExporter = std::function<void(db::DataSet& rows, const QString& caption, QWidget* parent)>;

    // Wires the list's entries; the list's constructor calls it.
    static void install(TFMainLstData* list);
    // The run's exporter of "Exporter la liste..."; empty until the start-up gives one.
    static ListExporter& listExporter();

    static void Exporterlaliste1Click(TFMainLstData* list);
    static void ExportationExcel1Click(TFMainLstData* list);
    static void Crerunblocdtats1Click(TFMainLstData* list);
    // Each entry is enabled only when its tool is there.
    static void updateEntries(TFMainLstData* list);

    static QString exportXlsClassName() { return QStringLiteral("TFDialExportXLS"); }
    static QString reportBlockClassName() { return QStringLiteral("TFBlocDetat"); }
};

/*
 * Makes the analysis windows available to the framework by name and supplies the frames for
 * analysing a list. Registration first installs the outside data access and the list analysis,
 * then hands TModuleForms each window class under its own name. The installed factory runs later,
 * once per request, and builds a cube frame and a chart frame that work on the same cube slice.
 * The module keeps no state of its own; what it sets up lives in the objects it registers with.
 */
#include "modules/analysis/AnalysisModule.h"

#include "core/framework/UModuleForms.h"
#include "modules/analysis/OutsideDataAccess.h"
#include "modules/analysis/UAM001A.h"
#include "modules/analysis/UAM001B.h"
#include "modules/analysis/UAM021A.h"
#include "modules/analysis/UAM021B.h"
#include "modules/analysis/UAM021C.h"
#include "modules/analysis/UAM021D.h"
#include "modules/analysis/UAM021E.h"
#include "modules/analysis/UAM022A.h"
#include "modules/analysis/UAM022B.h"
#include "modules/analysis/UAM022C.h"
#include "modules/analysis/UAM022D.h"
#include "modules/analysis/UAM023A.h"
#include "modules/analysis/UAM027D.h"
#include "modules/analysis/UAM027E.h"
#include "modules/analysis/UAM027F.h"
#include "modules/analysis/UAM027G.h"
#include "modules/analysis/UAM027H.h"
#include "modules/analysis/UAM035A.h"
#include "modules/analysis/UAM035B.h"
#include "modules/analysis/UAM035C.h"
#include "modules/analysis/UBlocDetat.h"
#include "modules/analysis/UDialExportXLS.h"
#include "modules/analysis/UfrmCube.h"
#include "platform/cube/widgets/pivot_grid.h"

void AnalysisModule::registerForms(TModuleForms& forms)
{
    OutsideDataAccess::install();
    installListAnalysis();
    forms.addWindow<TFAM001A>(QStringLiteral("TFAM001A"));
    forms.addWindow<TFAM001B>(QStringLiteral("TFAM001B"));
    forms.addWindow<TFAM021A>(QStringLiteral("TFAM021A"));
    // The second name is the window this record window belongs to, here TFAM021B with TFAM021A.
    // The compiler checks the class but not the strings, so a renamed class needs both kept in
    // step.
    forms.addRecordWindow<TFAM021B>(QStringLiteral("TFAM021B"), QStringLiteral("TFAM021A"));
    forms.addWindow<TFAM021C>(QStringLiteral("TFAM021C"));
    forms.addRecordWindow<TFAM021D>(QStringLiteral("TFAM021D"), QStringLiteral("TFAM021C"));
    forms.addWindow<TFAM021E>(QStringLiteral("TFAM021E"));
    forms.addWindow<TFAM022A>(QStringLiteral("TFAM022A"));
    forms.addWindow<TFAM022B>(QStringLiteral("TFAM022B"));
    forms.addWindow<TFAM022C>(QStringLiteral("TFAM022C"));
    forms.addWindow<TFAM022D>(QStringLiteral("TFAM022D"));
    forms.addWindow<TFAM023A>(QStringLiteral("TFAM023A"));
    forms.addWindow<TFAM027D>(QStringLiteral("TFAM027D"));
    forms.addWindow<TFAM027E>(QStringLiteral("TFAM027E"));
    forms.addWindow<TFAM027F>(QStringLiteral("TFAM027F"));
    forms.addRecordWindow<TFAM027G>(QStringLiteral("TFAM027G"), QStringLiteral("TFAM027F"));
    forms.addWindow<TFAM027H>(QStringLiteral("TFAM027H"));
    forms.addWindow<TFAM035A>(QStringLiteral("TFAM035A"));
    forms.addRecordWindow<TFAM035B>(QStringLiteral("TFAM035B"), QStringLiteral("TFAM035A"));
    forms.addWindow<TFAM035C>(QStringLiteral("TFAM035C"));
    forms.addWindow<TFDialExportXLS>(QStringLiteral("TFDialExportXLS"));
    forms.addWindow<TFBlocDetat>(QStringLiteral("TFBlocDetat"));
}

// Replaces whatever factory was set before, so a repeated call does no more than set the same one
// again. The lambda captures nothing and can outlive this call.
void AnalysisModule::installListAnalysis()
{
    TListAnalysis::factory() = [](QWidget* parent) {
        auto* cubeFrame = new TfrmCube(parent);
        cubeFrame->setObjectName(QStringLiteral("Cube"));
        // The chart reads the slice owned by the cube frame, so the cube frame has to be built
        // first.
        auto* graph = new TfrmCubeGraph(*cubeFrame->CubeSlice, parent);
        graph->setObjectName(QStringLiteral("CubeGraph"));
        // The chart's settings travel with the grid's layouts.
        cubeFrame->CubeGrid->setChartBinding(graph->ChartCube);
        // Comes after the chart is bound, so the default layout is taken from a grid that already
        // knows its chart.
        cubeFrame->keepDefaultLayout();
        return TListAnalysisFrames{cubeFrame, graph};
    };
}

#include "core/framework/UReportWindowMenus.h"

#include "core/framework/UMainDetData.h"
#include "core/framework/UMainLstData.h"
#include "core/framework/UReportDispatch.h"
#include "core/framework/UReportRunner.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/message_service.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

namespace {

QMenu* submenuNamed(QMenu* menu, const char* name)
{
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String(name))
            return action->menu();
    return nullptr;
}

void loadTree(QMenu* menu, const QString& folder, bool listReports, TReportDispatch& dispatch)
{
    if (!menu)
        return;
    TReportMenu::clearEntries(menu);
    if (!folder.isEmpty())
        dispatch.LoadTreeReport(menu, folder, listReports, 0, TReportWindowMenus::kReportImage);
}

} // namespace

void TReportWindowMenus::install(TFMainLstData* list, TReportDispatch& dispatch)
{
    for (QMenu* menu : {list->popEtats, list->popLst})
        QObject::connect(menu, &QMenu::aboutToShow, list, [list, &dispatch] { LoadReportTrees(list, dispatch); });
    if (QAction* more = list->menuAction(QStringLiteral("btEtat")))
        QObject::connect(more, &QAction::triggered, list, [list, &dispatch] { btEtatClick(list, dispatch); });
    if (QAction* more = list->menuAction(QStringLiteral("popEtat")))
        QObject::connect(more, &QAction::triggered, list, [list, &dispatch] { btEtatClick(list, dispatch); });
    if (QAction* variables = list->menuAction(QStringLiteral("variablesdtats1")))
        QObject::connect(variables, &QAction::triggered, list, [list] { variablesdtats1Click(list); });
}

void TReportWindowMenus::install(TFMainDetData* detail, TReportDispatch& dispatch)
{
    // Connected after the window's own handler, which puts a fresh "Etats" entry first.
    QObject::connect(detail->popEtats, &QMenu::aboutToShow, detail,
                     [detail, &dispatch] { LoadReportTree(detail, dispatch); });
}

void TReportWindowMenus::LoadReportTrees(TFMainLstData* list, TReportDispatch& dispatch)
{
    const QString& folder = list->ReportPath;
    loadTree(submenuNamed(list->popEtats, "menPopEtats"), folder, false, dispatch);
    loadTree(submenuNamed(list->popLst, "PopListeEtat"), folder, false, dispatch);
    // The all-rows trees are loaded even without a folder, which leaves them empty.
    loadTree(submenuNamed(list->popEtats, "menPopEtatsListe"), folder, true, dispatch);
    loadTree(submenuNamed(list->popLst, "popListeEtatsAll"), folder, true, dispatch);
}

void TReportWindowMenus::LoadReportTree(TFMainDetData* detail, TReportDispatch& dispatch)
{
    const QList<QAction*> entries = detail->popEtats->actions();
    if (entries.isEmpty())
        return;
    loadTree(entries.first()->menu(), detail->ReportPath, false, dispatch);
}

QString TReportWindowMenus::templateFilter()
{
    return QStringLiteral("Modèle FastReport 3 (*.fr3);;Modèle FastReport 2 (*.frf)");
}

void TReportWindowMenus::btEtatClick(TFMainLstData* list, TReportDispatch& dispatch)
{
    const QString chosen =
        QFileDialog::getOpenFileName(list, QString(), list->ReportPath, templateFilter());
    if (!chosen.isEmpty())
        runChosenTemplate(list, chosen, dispatch);
}

void TReportWindowMenus::runChosenTemplate(TFMainLstData* list, const QString& mFileName, TReportDispatch& dispatch)
{
    // A missing key column is the dataset's own field-not-found error.
    const QString value = list->QData->fieldByName(list->ParamFieldName)->asString();
    dispatch.runner().CreateReport(list->objectName() + value, mFileName, QFileInfo(mFileName).fileName(),
                                   list->ParamName, value, QString(), QString(), QString(), false, nullptr, false);
}

QString TReportWindowMenus::reportVariablesText(const TRUOForm* form)
{
    return QStringLiteral("Informations concernant la création des états sur ce module : \r\n\r\n- Chemin : ")
           + form->ReportPath + QStringLiteral("\r\n\r\n") + QStringLiteral("- 1ere variable d'état : ")
           + form->ParamName + QStringLiteral("\r\n") + QStringLiteral("- 1er champs : ") + form->ParamFieldName
           + QStringLiteral("\r\n\r\n") + QStringLiteral("- 2eme variable d'état : ") + form->ParamName2
           + QStringLiteral("\r\n") + QStringLiteral("- 2eme champs : ") + form->ParamFieldName2;
}

void TReportWindowMenus::variablesdtats1Click(const TRUOForm* form)
{
    ui::messages().information(reportVariablesText(form));
}

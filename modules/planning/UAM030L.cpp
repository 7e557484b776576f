/*
 * Builds a window with a disabled tool bar above a read-only time line, and reads the planning
 * rows on each showing. The constructor creates the transaction, the query and the widgets but
 * opens nothing. FormShow then binds the number of the session's user and opens the query, so the
 * rows read depend on who is logged in at that moment.
 */
#include "modules/planning/UAM030L.h"

#include "core/framework/Session.h"
#include "core/framework/UFormKit.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/planner_timeline.h"

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// image: an index of the menu image list, given when the window is created.
QToolButton* barButton(QToolBar* bar, const QString& name, const QString& text, int image)
{
    // The button is a child of the bar, which deletes it; callers keep the returned pointer only
    // to reach it later.
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    TFormKit::setImage(button, image);
    bar->addWidget(button);
    return button;
}

} // namespace

TFAM030L::TFAM030L(QWidget* parent) : TFMainMDI(parent)
{
    setObjectName(QStringLiteral("FAM030L"));
    setWindowTitle(QStringLiteral("FAM030L : disponibilités"));
    const TFormKit kit(this);
    trPlanner = kit.transaction(QStringLiteral("trPlanner"));
    // The query is tied to trPlanner when it is created, so the transaction has to be made first.
    QPlanner = kit.query(QStringLiteral("QPlanner"), trPlanner);
    // Only what the planning window would show the user: a colleague's
    // private element stays out of the window (user 1 sees everything).
    QPlanner->setSql({QStringLiteral("select *"), QStringLiteral("from V_GEN_PLANNING"),
                      QStringLiteral("where (COALESCE(PRIVEE_PLAN, 0) <> 1"),
                      QStringLiteral("  or NUM_CONS_PLAN = :pNUM_CONS or :pNUM_CONS = 1)"),
                      QStringLiteral("order by DATE_TIME_DEB_PLAN")});
    QPlanner->setReadOnly(true);

    auto* layout = new QVBoxLayout(panForm);
    layout->setContentsMargins(0, 0, 0, 0);
    ToolBarDispo = own(new QToolBar(panForm));
    ToolBarDispo->setObjectName(QStringLiteral("ToolBarDispo"));
    cbGroupe = own(new QComboBox(ToolBarDispo));
    cbGroupe->setObjectName(QStringLiteral("cbGroupe"));
    ToolBarDispo->addWidget(cbGroupe);
    cbCons = own(new QComboBox(ToolBarDispo));
    cbCons->setObjectName(QStringLiteral("cbCons"));
    cbCons->addItem(QStringLiteral("Tout le monde"));
    ToolBarDispo->addWidget(cbCons);
    ToolBarDispo->addWidget(new QLabel(QStringLiteral("  Nb jours : "), ToolBarDispo));
    edNbJours = own(new QSpinBox(ToolBarDispo));
    edNbJours->setObjectName(QStringLiteral("edNbJours"));
    // QSpinBox forces a value into its current range, so the range is set before the value.
    edNbJours->setRange(1, 100);
    edNbJours->setValue(1);
    ToolBarDispo->addWidget(edNbJours);
    btActualiser = barButton(ToolBarDispo, QStringLiteral("btActualiser"), QStringLiteral("Actualiser"), 35);
    btFermerDispo = barButton(ToolBarDispo, QStringLiteral("btFermerDispo"), QStringLiteral("Fermer"), 121);
    // Nothing is connected to the tool bar yet: it is shown disabled rather
    // than offering buttons that do nothing. The window closes by its own
    // "Fermer" at the bottom.
    ToolBarDispo->setEnabled(false);
    layout->addWidget(ToolBarDispo);

    PlanSem = own(new ui::TimelinePlanner(panForm));
    PlanSem->setObjectName(QStringLiteral("PlanSem"));
    PlanSem->setReadOnly(true);
    PlanSem->setOverlapAllowed(false);
    PlanSem->setDateFormat(QStringLiteral("dddd dd/mm/yyyy"));
    PlanSem->setCornerText(QStringLiteral("Semaine"));
    PlanSem->setDayNames({QStringLiteral("Dim"), QStringLiteral("Lun"), QStringLiteral("Mar"), QStringLiteral("Mer"),
                          QStringLiteral("Jeu"), QStringLiteral("Ven"), QStringLiteral("Sam")});
    PlanSem->setNavigatorHints(QStringLiteral("Précédent"), QStringLiteral("Suivant"));
    // Set once, when the window is built: FormShow does not move it, so a window shown again the
    // next day does not go to the new date by itself.
    PlanSem->setStartDate(QDate::currentDate());
    // The stretch of 1 gives the time line all the height the tool bar leaves.
    layout->addWidget(PlanSem, 1);
    resize(900, 520);
}

TFAM030L::~TFAM030L() = default;

void TFAM030L::FormShow()
{
    TFMainMDI::FormShow();
    // A second showing finds the query still open. It is closed first so that the new parameter
    // takes effect and the rows are read again.
    if (QPlanner->active())
        QPlanner->close();
    // User 7 gets the rows whose PRIVEE_PLAN is null or 0, plus the private ones where
    // NUM_CONS_PLAN is 7. The parameter has to be set before open(), as the SQL uses it twice.
    QPlanner->setParam(QStringLiteral("pNUM_CONS"), Session::current().userNumber);
    QPlanner->open();
}

/*
 * Fills the base list window with deadlines read from one of four database views, one per tab. The
 * constructor sets up the columns, gives QData the first view's statement and puts the tab bar
 * directly above the grid. A tab change swaps the statement and searches again, while a new choice
 * in cbActivite keeps the statement and only repeats the search. Both set the inherited mFieldAct
 * first, so the type filter names this view's column. The detail button passes the row's follow-up
 * number to the main window.
 */
#include "modules/dossiers/UAM024B.h"

#include "core/framework/UFormEnvironment.h"
#include "core/framework/UMainWindowInterface.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnCheckbox.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_quoting.h"

#include <QComboBox>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

const struct {
    const char* field;
    const char* title;
    int width;
} kColumns[] = {
    {"NUM_SUIVI_ECH", "N°Suivi", 60},        {"NUM_ADM_SUIVI_ECH", "N°Adm. du suivi", 110},
    {"REALISE_ECH", "Réalisé", 50},          {"DATE_ECH", "Date échéance", 85},
    {"LIBELLE_ECH", "Libelle", 220},         {"NOM_CONS_ECH", "Nom conseiller", 150},
    {"NUM_INDIV_ECH", "N°indiv", 60},        {"NOM_INDIV_ECH", "Nom individu", 200},
    {"LIB_ACT_ECH", "Type de dossier", 150},
};

// The order is tied to viewOfTab, which maps by position: the third title, index 2, goes with
// V_GEN_SUIV_ECH_PASSE.
const char* const kTabs[] = {"Echéances à terme", "Echéances à venir", "Echéances passées", "Toutes les échéances"};

} // namespace

TFAM024B::TFAM024B(QWidget* parent) : TFMainLstData(parent)
{
    for (const auto& column : kColumns) {
        TDBGColumn* added = gridData->Columns().Add();
        added->setFieldName(QLatin1String(column.field));
        added->Title()->SetCaption(QString::fromUtf8(column.title));
        added->SetWidth(column.width);
        // REALISE_ECH is drawn as a checkbox, with 1 shown ticked and 0 unticked.
        if (QLatin1String(column.field) == QLatin1String("REALISE_ECH")) {
            added->Checkbox()->setValueTrue(1);
            added->Checkbox()->setValueFalse(0);
            added->Checkbox()->setActive(true);
        }
    }
    // The options are changed on a copy and written back, so those not named here keep the base
    // list's values.
    TDBGridOptions options = gridData->Options();
    options -= dgEditing;
    options += dgRowSelect;
    options += dgAlwaysShowSelection;
    gridData->SetOptions(options);
    setToolVisible(btAdd, false);
    setToolVisible(btDel, false);

    mCurrentView = viewOfTab(0);
    QData->setSql(statement(mCurrentView));
    mFieldAct = QStringLiteral("num_act_ech");

    TabEch = own(new QTabBar(panForm));
    TabEch->setObjectName(QStringLiteral("TabEch"));
    TabEch->setExpanding(false);
    for (const char* tab : kTabs)
        TabEch->addTab(QString::fromUtf8(tab));
    if (auto* content = qobject_cast<QVBoxLayout*>(panForm->layout()))
        content->insertWidget(content->indexOf(gridData), TabEch);
    // Connected after the tabs are added: QTabBar already emits currentChanged for its first tab,
    // which would start a search during construction.
    connect(TabEch, &QTabBar::currentChanged, this, [this](int tab) { TabEchChange(tab); });
    connect(cbActivite, &QComboBox::currentTextChanged, this, [this] {
        mFieldAct = QStringLiteral("num_act_ech");
        Search(QString(), true);
    });
}

TFAM024B::~TFAM024B() = default;

QString TFAM024B::viewOfTab(int tab)
{
    // The default covers tab 0 and also the -1 that QTabBar reports when it has no current tab.
    switch (tab) {
    case 1: return QStringLiteral("V_GEN_SUIV_ECH_VENIR");
    case 2: return QStringLiteral("V_GEN_SUIV_ECH_PASSE");
    case 3: return QStringLiteral("V_GEN_SUIV_ECH_ALL");
    default: return QStringLiteral("V_GEN_SUIV_ECH_TERME");
    }
}

QStringList TFAM024B::statement(const QString& view)
{
    // A view name cannot be bound as a parameter, so it is quoted into the text.
    return {QStringLiteral("select *"), QStringLiteral("from ") + db::quoteIdentifier(view),
            QStringLiteral("order by DATE_ECH DESC")};
}

void TFAM024B::FormShow()
{
    TFMainLstData::FormShow();
    // Set after the base's FormShow, so this value stands whatever the base did.
    mFieldAct = QStringLiteral("num_act_ech");
}

void TFAM024B::TabEchChange(int tab)
{
    mCurrentView = viewOfTab(tab);
    QData->setSql(statement(mCurrentView));
    mFieldAct = QStringLiteral("num_act_ech");
    Search(QString(), true);
}

void TFAM024B::btDetailClick()
{
    TFMainLstData::btDetailClick();
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    if (!main || !QData->active() || QData->isEmpty())
        return;
    const int number = QData->fieldByName(QStringLiteral("NUM_SUIVI_ECH"))->asInteger();
    // The last argument is -1 because the follow-up exists and is found by its number.
    main->CreateUAM024F(number, this, QString::number(number), -1);
}

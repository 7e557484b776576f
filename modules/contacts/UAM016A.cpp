/*
 * Shows the contact requests in a grid and opens, adds, deletes or prints from it. The selected
 * tab decides two things, the view read and a condition on the user's number; rebuild() writes the
 * first into a new statement, leaves the second in WhereClause and starts the inherited Search.
 * The constructor lays out the columns and tabs without looking at any right, and FormShow then
 * enables, hides or shows them by the user's rights. Records open in TFAM016B by their key. A
 * deletion runs in trDelete, apart from the list's own query, and is followed by a refresh.
 */
#include "modules/contacts/UAM016A.h"

#include "core/framework/Session.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "core/framework/URecordKey.h"
#include "core/framework/UReportDispatch.h"
#include "core/framework/UReportRunner.h"
#include "core/framework/UReportWindowMenus.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"

#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/menu_images.h"
#include "platform/ui/message_service.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QPainter>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kRecordImage = 95;
constexpr int kAlertImage = 78;

struct Column {
    const char* field;
    const char* title;
};
// The order here is the order on screen. The constructor colours entry 0 and narrows entry 1 by
// position, so a column inserted at the head would take over that look.
constexpr Column kColumns[] = {
    {"NUM_APPEL_TEL", "N°RUO"},
    {"ALERTE_CONS_TEL", "Alerter"},
    {"LIB_ETAPE_TEL", "Etape"},
    {"DATE_DEB_TEL", "Début contact"},
    {"NB_JOURS_CLOS_TEL", "Durée (J)"},
    {"MOTIF_TEL", "Motif"},
    {"NOM_CONS_TEL", "Affectation"},
    {"NOM_INDIV_TEL", "Nom Indiv."},
    {"LIB_ORIGIN_TEL", "Origine"},
    {"MOTIF_SUP_TEL", "Observations"},
    {"DATE_FIN_TEL", "Fin contact"},
    {"LIB_SUIV_TEL", "Suivi"},
    {"LIB_INIT_TEL", "Initiateur"},
    {"DATE_CLOS_TEL", "Date clôture"},
    {"LIB_MOTIF_CLOS_TEL", "Motif clôture"},
    {"LIB_MOTIF_SUP_CLOS_TEL", "Motif suppl. clôture"},
    {"LIB_SUIV_TPS_TEL", "Act : Suivi"},
    {"LIB_ACT_TPS_TEL", "Act : Action"},
    {"LIB_TAC_TPS_TEL", "Act : Tâche"},
    {"LIB_FISCAL_TPS_TEL", "Act : Fiscal"},
    {"LIB_PRG_TEL", "Prg : Nom"},
    {"LIB_ACT_PRG_TEL", "Prg : Action"},
    {"LIB_TAC_PRG_TEL", "Prg : Tâche"},
    {"LIB_FISCAL_PRG_TEL", "Prg : Fiscal"},
    {"DATE_CRE_TEL", "Crée le"},
    {"FULL_NOM_CONS_CRE_TEL", "Créé par"},
    {"DATE_MOD_TEL", "Modifier le"},
    {"NOM_CONS_MODIF_TEL", "Modifié par.."},
};

struct TabInfo {
    const char* caption;
    int image;
};
// The tab bar numbers its tabs in this order, and that index goes straight to viewOf and whereOf,
// so the entries must keep the order of the Tab enumeration: the third one has index 2,
// TabConcernant.
constexpr TabInfo kTabs[] = {
    {"Mes affectations en cours", 18},
    {"Mes émissions en cours", 68},
    {"Tous me concernant", 45},
    {"Tous", 6},
};

int user()
{
    return Session::current().userNumber;
}

} // namespace

QString TFAM016A::viewOf(int tab)
{
    // An index outside the first two, including the -1 of a bar without a current tab, reads the
    // full view.
    return tab == TabAffectations || tab == TabEmissions ? QStringLiteral("V_GEN_APPEL_TEL_ACTIF")
                                                         : QStringLiteral("V_GEN_APPEL_TEL");
}

QString TFAM016A::whereOf(int tab, int user)
{
    // The user's number is a number of the session, never a text typed.
    const QString u = QString::number(user);
    // For user 12 the first tab gives "NUM_CONS_TEL=12" and the second "NUM_CONS_CRE_TEL=12". The
    // last tab gives an empty text, which stands for no condition.
    switch (tab) {
    case TabAffectations: return QStringLiteral("NUM_CONS_TEL=") + u;
    case TabEmissions: return QStringLiteral("NUM_CONS_CRE_TEL=") + u;
    case TabConcernant:
        // The history is tested by membership rather than joined, so a request is listed once
        // however many of its history rows name the user.
        return QStringLiteral("NUM_APPEL_TEL in (select NUM_TEL_AVC from GEN_APPEL_TEL_AVANCEMENT  where "
                              "(NUM_CONS_AVC = ")
            + u + QStringLiteral(" or NUM_OLD_CONS_DEST_AVC = ") + u + QStringLiteral(" or NUM_NEW_CONS_DEST_AVC = ")
            + u + QStringLiteral("))");
    default: return {};
    }
}

TFAM016A::TFAM016A(QWidget* parent) : TFMainLstData(parent)
{
    // This first statement holds the first tab's condition in its own text; those written later by
    // rebuild() leave it to WhereClause.
    QData->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_APPEL_TEL_ACTIF"),
                              QStringLiteral("where num_cons_tel=") + QString::number(user()),
                              QStringLiteral("order by DATE_DEB_TEL DESC")});
    QData->setKeyFields(QStringLiteral("NUM_APPEL_TEL"));
    WhereClause = whereOf(TabAffectations, user());
    // The format belongs to the field, which is looked up once the query is open; a statement
    // without that column is let through.
    TFormKit::addHandler(QData->events.afterOpen, [](db::DataSet& rows) {
        if (db::Field* start = rows.findField(QStringLiteral("DATE_DEB_TEL")))
            start->setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:mm"));
    });

    for (const Column& column : kColumns) {
        TDBGColumn* added = gridData->Columns().Add();
        added->setFieldName(QLatin1String(column.field));
        added->Title()->SetCaption(QString::fromUtf8(column.title));
    }
    gridData->Columns()[0]->setColor(palette().color(QPalette::Button));
    gridData->Columns()[1]->SetWidth(44);
    // The options are read, extended and written back, so the grid's other options stay as they
    // were.
    TDBGridOptions options = gridData->Options();
    options += dgRowSelect;
    gridData->SetOptions(options);
    gridData->SetReadOnly(true);
    // Replaces the number in the alert column by an icon. The other columns and an empty list
    // return at once and keep what the grid drew.
    gridData->OnDrawColumnCell = [this](TCustomMDBGrid*, QPainter& canvas, const QRect& rect, int, TDBGColumn* column,
                                        TCustomMDBGrid::DrawState) {
        if (column->FieldName() != QLatin1String("ALERTE_CONS_TEL") || !QData->active() || QData->isEmpty())
            return;
        // The fill covers the figure before the value is tested, so a row without an alert shows a
        // blank cell rather than a 0.
        canvas.fillRect(rect, column->Color());
        if (QData->fieldByName(QStringLiteral("ALERTE_CONS_TEL"))->asInteger() != 1)
            return;
        // The icon is a square of at most 16 pixels, centred across the cell: in a cell 44 wide
        // and 20 high it is 16 wide and starts 14 from the left.
        const int side = qMin(16, rect.height());
        ui::MenuImages::instance()
            .icon(kAlertImage)
            .paint(&canvas, QRect(rect.left() + (rect.width() - side) / 2, rect.top(), side, side));
    };

    TabFiltre = own(new QTabBar(panForm));
    TabFiltre->setObjectName(QStringLiteral("TabFiltre"));
    TabFiltre->setExpanding(false);
    for (const TabInfo& tab : kTabs)
        TabFiltre->addTab(ui::MenuImages::instance().icon(tab.image), QString::fromUtf8(tab.caption));
    auto* content = qobject_cast<QVBoxLayout*>(panForm->layout());
    // Inserting at the grid's own index pushes the grid down one place and puts the tabs just
    // above it.
    content->insertWidget(content->indexOf(gridData), TabFiltre);
    // Connected after the tabs are added: a tab bar announces its first tab as a change, which
    // would run rebuild() inside the constructor.
    connect(TabFiltre, &QTabBar::currentChanged, this, [this](int index) { TabFiltreChange(index); });
    // After the list form's own handling of the activity.
    connect(cbActivite, &QComboBox::currentTextChanged, this, [this] {
        // A list that has not been opened yet is left alone, as changing the activity must not be
        // what opens it.
        if (QData->active())
            rebuild();
    });
}

void TFAM016A::FormShow()
{
    TFMainLstData::FormShow();
    TFormServices* s = TFormKit::services();
    setToolVisible(btDel, true);
    // Right 3 allows deleting, 2 adding and 1 seeing the list. Without the services the buttons
    // are disabled and the panel is hidden.
    btDel->setEnabled(s && s->AllowAccess(QStringLiteral("FIC_APPEL"), 3));
    btAdd->setEnabled(s && s->AllowAccess(QStringLiteral("FIC_APPEL"), 2));
    if (!s || !s->AllowAccess(QStringLiteral("FIC_APPEL"), 1))
        panForm->hide();
    TabFiltre->setTabVisible(TabTous, s && s->AllowAccess(QStringLiteral("FIC_APPEL_TOUS"), 1));
    // A folder already set is kept; the default serves only when there is none.
    ReportPath = ReportPath.isEmpty() ? QStringLiteral("Etats/Appel/") : ReportPath;
    ParamName = QStringLiteral("V_NUM_APPEL");
    ParamFieldName = QStringLiteral("NUM_APPEL_TEL");
    mFieldAct = QStringLiteral("NUM_ACT_TEL");
    // After the report menus' own handler, connected when the window was made.
    if (!m_secondChooserConnected) {
        // The window can be shown more than once, and a second connection would open the template
        // chooser twice for one click.
        m_secondChooserConnected = true;
        for (QAction* more : {menuAction(QStringLiteral("btEtat")), menuAction(QStringLiteral("popEtat"))})
            if (more)
                connect(more, &QAction::triggered, this, [this] { btEtatAppelClick(); });
    }
}

void TFAM016A::TabFiltreChange(int)
{
    rebuild();
}

void TFAM016A::rebuild()
{
    const int tab = TabFiltre->currentIndex();
    // The query is closed before its text is replaced, and WhereClause is set before Search is
    // called, since the new statement no longer holds the tab's condition.
    QData->close();
    QData->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from ") + viewOf(tab),
                              QStringLiteral("order by DATE_DEB_TEL DESC")});
    WhereClause = whereOf(tab, user());
    Search(QString(), true);
}

void TFAM016A::btAddClick()
{
    OpenRecord(QStringLiteral("TFAM016B"), TRecordKey::newRecord(QStringLiteral("NUM_APPEL_TEL")),
               QStringLiteral("AM016B"), QStringLiteral("Nouveau contact"), kRecordImage);
}

void TFAM016A::btDetailClick()
{
    const TRecordKey key = CurrentRecordKey(QStringLiteral("NUM_APPEL_TEL"));
    // No selected request gives an empty key, and no window is opened.
    if (key.isEmpty())
        return;
    OpenRecord(QStringLiteral("TFAM016B"), key, QStringLiteral("AM016B"),
               QStringLiteral("Contact N°") + key.value.toString(), kRecordImage);
}

void TFAM016A::btDelClick()
{
    if (!QData->active() || QData->isEmpty())
        return;
    if (!ui::messages().confirm(DeleteQuestion))
        return;
    // The number is read while its row is still current, and the deletion then depends on the
    // number alone.
    const int number = QData->fieldByName(QStringLiteral("NUM_APPEL_TEL"))->asInteger();
    // A transaction already running is used as it is; both ways out below commit it.
    if (!trDelete->active())
        trDelete->start();
    try {
        QDelete->close();
        QDelete->setSql(QStringLiteral("delete from GEN_APPEL_TEL where NUM_APPEL_TEL = :NUM_APPEL_TEL"));
        QDelete->setParam(QStringLiteral("NUM_APPEL_TEL"), number);
        QDelete->execSQL();
    } catch (...) {
        // Committed whatever happened, then the refusal reaches the handler.
        if (trDelete->active())
            trDelete->commit();
        throw;
    }
    if (trDelete->active())
        trDelete->commit();
    // Reached only when the deletion succeeded, as the catch block throws again.
    RefreshData();
}

TFAM016A::AppelReport TFAM016A::appelReport() const
{
    // Without a current row the number and motive stay empty instead of reading fields of a closed
    // query. Request 1520 with the motive "Bail" gives the id "Doc_tel1520", the caption "Doc.
    // contact Bail" and V_NUM_APPEL = 1520.
    const bool row = QData->active() && !QData->isEmpty();
    const QString number = row ? QData->fieldByName(QStringLiteral("NUM_APPEL_TEL"))->asString() : QString();
    const QString motive = row ? QData->fieldByName(QStringLiteral("MOTIF_TEL"))->asString() : QString();
    return {QStringLiteral("Doc_tel") + number, QStringLiteral("Doc. contact ") + motive, QStringLiteral("V_NUM_APPEL"),
            number};
}

void TFAM016A::btEtatAppelClick()
{
    if (!QData->active() || QData->isEmpty())
        return;
    // Cancelling the chooser returns an empty path, and no report is run.
    const QString chosen =
        QFileDialog::getOpenFileName(this, QString(), ReportPath, TReportWindowMenus::templateFilter());
    if (!chosen.isEmpty())
        runAppelReport(chosen);
}

void TFAM016A::runAppelReport(const QString& templateFile)
{
    const AppelReport report = appelReport();
    TReportDispatch::instance().runner().CreateReport(report.id, templateFile, report.caption, report.paramName,
                                                      report.paramValue, QString(), QString(), QString(), false,
                                                      nullptr, false);
}

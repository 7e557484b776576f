#include "modules/contacts/UAM009B.h"

#include "core/framework/Session.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UMainWindowInterface.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "modules/contacts/UFrmAdresse.h"
#include "modules/contacts/UFrmBureau.h"
#include "modules/contacts/UFrmLiaIndiv.h"
#include "modules/contacts/UFrmSuivi.h"
#include "modules/contacts/UfrmTache.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/menu_images.h"

#include <QLabel>
#include <QPainter>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct Column {
    const char* field;
    const char* title;
};
constexpr Column kColumns[] = {
    {"EST_FAVORIS_FAV", "Fav."},  {"NOM_ADR", "Nom"},    {"TITRE_ADR", "Titre"},         {"RUE_ADR", "Rue"},
    {"LIEU_DIT_ADR", "Lieu-dit"}, {"COD_POS_ADR", "CP"}, {"COMMUNE_ADR", "Commune"},     {"NUM_TEL_ADR", "Téléphone"},
    {"NUM_PORT_ADR", "Portable"}, {"MAIL_ADR", "EMail"}, {"LIB_STAT_ACT_ADR", "Statut"},
};

} // namespace

TFAM009B::TFAM009B(QWidget* parent) : TFMainLstData(parent)
{
    QData->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_ADRESSE_CONS_FAV"),
                              QStringLiteral("order by EST_FAVORIS_FAV DESC, NOM_ADR")});
    QData->setKeyFields(QStringLiteral("NUM_ADR"));
    for (const Column& column : kColumns) {
        TDBGColumn* added = gridData->Columns().Add();
        added->setFieldName(QLatin1String(column.field));
        added->Title()->SetCaption(QString::fromUtf8(column.title));
    }
    for (int column = 2; column < gridData->Columns().Count(); ++column)
        gridData->Columns()[column]->SetWidth(110);
    gridData->Columns()[0]->SetWidth(40);
    gridData->Columns()[1]->SetWidth(180);
    TDBGridOptions options = gridData->Options();
    options += dgRowSelect;
    gridData->SetOptions(options);
    gridData->SetReadOnly(true);
    // A marked contact shows the star instead of its flag.
    gridData->OnDrawColumnCell = [this](TCustomMDBGrid*, QPainter& canvas, const QRect& rect, int, TDBGColumn* column,
                                        TCustomMDBGrid::DrawState) {
        if (column->FieldName() != QLatin1String("EST_FAVORIS_FAV") || !QData->active() || QData->isEmpty())
            return;
        canvas.fillRect(rect, column->Color());
        if (QData->fieldByName(QStringLiteral("EST_FAVORIS_FAV"))->asInteger() != 1)
            return;
        const int side = qMin(16, rect.height());
        ui::MenuImages::instance()
            .icon(kMarkImage)
            .paint(&canvas, QRect(rect.left() + (rect.width() - side) / 2, rect.top(), side, side));
    };

    // The contacts come from the contact lists: nothing is created or deleted here.
    setToolVisible(btAdd, false);
    setToolVisible(btDel, false);
    const TFormKit kit(this);
    btRetirer = kit.toolButton(ToolBar1, QStringLiteral("btRetirer"), QStringLiteral("&Retirer"), 166);
    connect(btRetirer, &QToolButton::clicked, this, [this] { btRetirerClick(); });

    panContactDetail = new QWidget;
    panContactDetail->setObjectName(QStringLiteral("panContactDetail"));
    auto* pane = new QVBoxLayout(panContactDetail);
    pane->setContentsMargins(2, 2, 2, 2);
    btFav = new QToolButton(panContactDetail);
    btFav->setObjectName(QStringLiteral("btFav"));
    btFav->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btFav->setAutoRaise(true);
    connect(btFav, &QToolButton::clicked, this, [this] { btFavClick(); });
    pane->addWidget(btFav);
    pgContactDetail = new QTabWidget(panContactDetail);
    pgContactDetail->setObjectName(QStringLiteral("pgContactDetail"));
    tsSuivis = new QWidget;
    tsSuivis->setObjectName(QStringLiteral("tsSuivis"));
    tsTaches = new QWidget;
    tsTaches->setObjectName(QStringLiteral("tsTaches"));
    tsAdresse = new QWidget;
    tsAdresse->setObjectName(QStringLiteral("tsAdresse"));
    tsLiens = new QWidget;
    tsLiens->setObjectName(QStringLiteral("tsLiens"));
    pgContactDetail->addTab(tsAdresse, QStringLiteral("Coordonnées"));
    pgContactDetail->addTab(tsLiens, QStringLiteral("Liens"));
    pgContactDetail->addTab(tsSuivis, QStringLiteral("Suivis"));
    frmAdresse = new TFrmAdresse(tsAdresse, QData->database());
    (new QVBoxLayout(tsAdresse))->addWidget(frmAdresse);
    tsAdresse->layout()->setContentsMargins(0, 0, 0, 0);
    frmLiaIndiv = new TFrmLiaIndiv(tsLiens, QData->database());
    (new QVBoxLayout(tsLiens))->addWidget(frmLiaIndiv);
    tsLiens->layout()->setContentsMargins(0, 0, 0, 0);
    pgContactDetail->addTab(tsTaches, QStringLiteral("Mes tâches"));
    frmSuivi = new TFrmSuivi(tsSuivis, QData->database());
    (new QVBoxLayout(tsSuivis))->addWidget(frmSuivi);
    tsSuivis->layout()->setContentsMargins(0, 0, 0, 0);
    auto* tasks = new QVBoxLayout(tsTaches);
    tasks->setContentsMargins(0, 0, 0, 0);
    auto* warning = new QLabel(QStringLiteral("Liste des tâches liées à cet interlocuteur. Attention, les tâches des "
                                              "autres agents ne sont pas visibles."),
                               tsTaches);
    warning->setWordWrap(true);
    tasks->addWidget(warning);
    frmTache = new TfrmTache(tsTaches, QData->database());
    tasks->addWidget(frmTache, 1);
    pane->addWidget(pgContactDetail, 1);
    connect(pgContactDetail, &QTabWidget::currentChanged, this, [this] { refreshDetail(); });

    auto* content = qobject_cast<QVBoxLayout*>(panForm->layout());
    auto* split = new QSplitter(Qt::Horizontal, panForm);
    split->setObjectName(QStringLiteral("splitFav"));
    const int at = content->indexOf(gridData);
    split->addWidget(gridData);
    split->addWidget(panContactDetail);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    content->insertWidget(at, split, 1);

    TFormKit::addHandler(QData->events.afterScroll, [this](db::DataSet&) { refreshDetail(); });
    TFormKit::addHandler(QData->events.afterOpen, [this](db::DataSet&) { refreshDetail(); });
}

int TFAM009B::currentContact() const
{
    if (!QData->active() || QData->isEmpty())
        return 0;
    return QData->fieldByName(QStringLiteral("NUM_ADR"))->asInteger();
}

void TFAM009B::refreshDetail()
{
    const int contact = currentContact();
    const bool marked = contact && QData->fieldByName(QStringLiteral("EST_FAVORIS_FAV"))->asInteger() == 1;
    btFav->setEnabled(contact != 0);
    btRetirer->setEnabled(contact != 0);
    btFav->setText(marked ? QStringLiteral("Retirer de mes interlocuteurs favoris")
                          : QStringLiteral("Marquer comme interlocuteur favoris"));
    btFav->setIcon(ui::MenuImages::instance().icon(marked ? kRemoveImage : kMarkImage));
    // Only the page shown reads its data.
    if (pgContactDetail->currentWidget() == tsAdresse) {
        frmAdresse->SetAdresse(contact);
    } else if (pgContactDetail->currentWidget() == tsLiens) {
        frmLiaIndiv->GetTreeIndiv(contact, 0);
    } else if (pgContactDetail->currentWidget() == tsSuivis) {
        frmSuivi->SetSuivi(contact);
        frmSuivi->frmBureau->SetIndiv(contact, true);
    } else if (pgContactDetail->currentWidget() == tsTaches) {
        frmTache->SetTache(contact);
    }
}

void TFAM009B::runOnRow(const QString& sql)
{
    const int contact = currentContact();
    if (!contact)
        return;
    db::Transaction transaction(QData->database());
    transaction.start();
    {
        db::Statement statement(QData->database(), &transaction);
        statement.prepare(sql);
        statement.setParam(QStringLiteral("NUM_CONS"), Session::current().userNumber);
        statement.setParam(QStringLiteral("NUM_INDIV"), contact);
        statement.setParam(QStringLiteral("SEQ_INDIV"), QData->fieldByName(QStringLiteral("SEQ_ADR"))->asInteger());
        statement.execute();
    }
    transaction.commit();
    RefreshData();
}

void TFAM009B::btRetirerClick()
{
    runOnRow(QStringLiteral("delete from GEN_CONS_INDIV_FAV where NUM_CONS_INDIV_FAV = :NUM_CONS "
                            "and NUM_INDIV_FAV = :NUM_INDIV and SEQ_INDIV_FAV = :SEQ_INDIV"));
}

void TFAM009B::btFavClick()
{
    runOnRow(
        QStringLiteral("update GEN_CONS_INDIV_FAV set EST_FAVORIS_FAV = iif(coalesce(EST_FAVORIS_FAV, 0) = 1, 0, 1) "
                       "where NUM_CONS_INDIV_FAV = :NUM_CONS and NUM_INDIV_FAV = :NUM_INDIV "
                       "and SEQ_INDIV_FAV = :SEQ_INDIV"));
}

void TFAM009B::btDetailClick()
{
    const int contact = currentContact();
    if (!contact)
        return;
    if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow)
        main->CreateUAM009C(contact, QData->fieldByName(QStringLiteral("SOCIETE_ADR"))->asInteger(), this,
                            QStringLiteral("AM009-C:") + QData->fieldByName(QStringLiteral("NOM_ADR"))->asString(),
                            QData->fieldByName(QStringLiteral("SEQ_ADR"))->asInteger());
}

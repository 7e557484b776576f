/*
 * Shows one row of V_RMA_PREST_DETAIL, found by its NUM_RUO_PREST, in read-only editors spread
 * over two tab pages. The constructor sets the query, then builds the pages from the field tables
 * above it through a single helper, which also collects the editors in a list. Opening the record
 * calls LockData, which goes through that list to keep the editors closed to input whatever the
 * base class does to them.
 */
#include "modules/analysis/UAM027G.h"

#include "core/framework/UFormKit.h"
#include "platform/db/query.h"
#include "platform/ui/db_edit.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using Fields = std::initializer_list<std::pair<const char*, const char*>>;

// Pairs of column and label, in the order of the form's rows. "Code site" appears twice, for
// COD_SIT_PREST and COD_SIT_INDIV; the editors' object names, made from the column, tell them
// apart.
const Fields ServiceFields = {
    {"NUM_RUO_PREST", "N°RUO"},
    {"COD_SIT_PREST", "Code site"},
    {"NUM_PREST", "N° Prestation"},
    {"NUM_VOLPRE", "N°Volet"},
    {"NUM_ADM_VOLPRE", "N°Admin Volet"},
    {"DAT_DEPOT_VOLPRE", "Date dépot volet"},
    {"DAT_CREAT_VOLPRE", "Date création volet"},
    {"DAT_MOD_VOLPRE", "Date modification volet"},
    {"COD_SIT_INDIV", "Code site"},
    {"LIB_PROG", "Libellé programme"},
    {"LIB_ACTION", "Libellé action"},
    {"LIB_VOLACT", "Libellé volet action"},
    {"NOM_CONSEILLER", "Nom Conseiller"},
};

const Fields IndividualFields = {
    {"NUM_INDIV", "N° Individu RMA"},
    {"COD_SEXE_INDIV", "Sexe"},
    {"NOM_INDIV", "NOM"},
    {"PRENOM_INDIV", "Prénom"},
    {"DAT_NAIS_INDIV", "Date de naissance"},
    {"DAT_DECES_INDIV", "Date de décès"},
    {"NUM_SIRET_SOCIET", "N° SIRET"},
    {"NUM_PACKAGE_INDIV", "N° Package"},
};

const Fields AddressFields = {
    {"NUM_RUE_INDIV", "N° rue"}, {"CPLT_RUE_INDIV", "Cplt"},   {"RUE_INDIV", "Rue"},
    {"CP_INDIV", "Code postal"}, {"COMMUNE_INDIV", "Commune"}, {"LIEU_DIT_INDIV", "Lieu dit"},
};

const Fields ContactFields = {{"TEL_INDIV", "Tél"}, {"FAX_INDIV", "Fax"}};

} // namespace

TFAM027G::TFAM027G(QWidget* parent) : TFMainDetData(parent)
{
    QDetail->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_RMA_PREST_DETAIL"),
                                QStringLiteral("where NUM_RUO_PREST=:NUM_RUO_PREST")});
    QDetail->setKeyFields(QStringLiteral("NUM_RUO_PREST"));
    QDetail->setReadOnly(true);
    // The copy is the import's alone: the window shows it and changes nothing.
    TFormKit::addHandler(QDetail->events.afterOpen, [this](db::DataSet&) { LockData(false); });

    pcPrestation = own(new QTabWidget(panForm));
    pcPrestation->setObjectName(QStringLiteral("pcPrestation"));
    pcPrestation->setTabPosition(QTabWidget::West);
    // Lays out one labelled editor per pair on the given page and binds it to dsDetail. An editor
    // takes its name from its column, so NUM_INDIV gives edNUM_INDIV; a renamed column therefore
    // renames the widget too.
    const auto fill = [this](QWidget* page, const Fields& fields) {
        auto* form = new QFormLayout(page);
        for (const auto& [column, label] : fields) {
            auto* edit = own(new ui::DBEdit(page));
            edit->setObjectName(QStringLiteral("ed") + QLatin1String(column));
            edit->setDataSource(dsDetail);
            edit->setDataField(QLatin1String(column));
            edit->setReadOnly(true);
            // LockData reaches the editors through this list alone, so an editor left out of it
            // would escape the lock.
            edits << edit;
            form->addRow(QString::fromUtf8(label), edit);
        }
        return form;
    };
    tsPrestation = new QWidget(pcPrestation);
    tsPrestation->setObjectName(QStringLiteral("tsPrestation"));
    fill(tsPrestation, ServiceFields);
    pcPrestation->addTab(tsPrestation, QStringLiteral("Prestation"));

    tsIndividu = new QWidget(pcPrestation);
    tsIndividu->setObjectName(QStringLiteral("tsIndividu"));
    auto* individual = new QVBoxLayout(tsIndividu);
    auto* person = new QWidget(tsIndividu);
    fill(person, IndividualFields);
    individual->addWidget(person);
    // Copying a Fields value copies no pairs: the copies refer to the arrays of the constants
    // above, which live as long as the program.
    for (const auto& [title, fields] : {std::pair{"Adresse", AddressFields}, std::pair{"Contact", ContactFields}}) {
        auto* group = new QGroupBox(QString::fromUtf8(title), tsIndividu);
        group->setObjectName(QStringLiteral("gb") + QLatin1String(title));
        fill(group, fields);
        individual->addWidget(group);
    }
    individual->addStretch();
    pcPrestation->addTab(tsIndividu, QStringLiteral("Individu"));

    (new QVBoxLayout(panForm))->addWidget(pcPrestation);
    resize(560, 520);
}

// GrantCause matters to the base class only. The loop comes after the base call, so an editor the
// base may have opened is closed again, for true and false alike.
void TFAM027G::LockData(bool GrantCause)
{
    TFMainDetData::LockData(GrantCause);
    for (ui::DBEdit* edit : edits)
        edit->setReadOnly(true);
}

void TFAM027G::showEvent(QShowEvent* event)
{
    TFMainDetData::showEvent(event);
    // Done at every showing, so a window shown again does not stay on the page last used.
    pcPrestation->setCurrentWidget(tsPrestation);
}

/*
 * Edits the organisation's record and its branches inside a single transaction. The constructor
 * creates the queries first and then the widgets bound to them, and FormShow opens the data. Edits
 * stay in the datasets until they are posted through the generated statements. Saving commits and
 * reopens, OK commits and closes, and done() rolls back what is left. The current company row
 * drives the rest: it supplies the parameters of the branch query, the keys written into each
 * branch and the row whose logo is removed.
 */
#include "modules/admin/UAM005A.h"

#include "core/framework/UFormKit.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_image.h"

#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// These are the columns that get written. The query selects everything, so an edit bound to a
// column left out of this list would show its value but never save it.
const QStringList kCompanyColumns{QStringLiteral("NOM_ENT"),
                                  QStringLiteral("IDENT_INSTALL_ENT"),
                                  QStringLiteral("LOGO_ENT"),
                                  QStringLiteral("ADRESSE_ENT"),
                                  QStringLiteral("CPLT_ADRESS_ENT"),
                                  QStringLiteral("CODE_POSTAL_ENT"),
                                  QStringLiteral("COMMUNE_ENT"),
                                  QStringLiteral("MAIL_COURRIER_ENT"),
                                  QStringLiteral("WEB_COURRIER_ENT"),
                                  QStringLiteral("TEL_COURRIER_ENT"),
                                  QStringLiteral("FAX_COURRIER_ENT"),
                                  QStringLiteral("FORMJUR_ENT"),
                                  QStringLiteral("SIREN_ENT"),
                                  QStringLiteral("SIRET_ENT"),
                                  QStringLiteral("RCS_ENT"),
                                  QStringLiteral("TVA_INTRA_ENT"),
                                  QStringLiteral("CAPITAL_ENT"),
                                  QStringLiteral("APE_ENT"),
                                  QStringLiteral("NUM_CENTRE_FRM_ENT"),
                                  QStringLiteral("BANQUE_IBAN_ENT"),
                                  QStringLiteral("BANQUE_BIC_ENT"),
                                  QStringLiteral("BANQUE_DOMICILE_ENT"),
                                  QStringLiteral("CONTACT_ENT"),
                                  QStringLiteral("MAIL_ENT"),
                                  QStringLiteral("TEL_ENT")};

// LIB_COMMUNE_ANT is left out on purpose: it is a lookup field and not a column of the table. The
// commune is stored through NUM_INSEE_COMMUNE_ANT.
const QStringList kBranchColumns{
    QStringLiteral("NUM_ANT"),           QStringLiteral("NOM_ENT_ANT"),      QStringLiteral("IDENT_INSTALL_ENT_ANT"),
    QStringLiteral("ORDER_ANT"),         QStringLiteral("NOM_ANT"),          QStringLiteral("ADRESSE1_ANT"),
    QStringLiteral("ADRESSE2_ANT"),      QStringLiteral("CODE_POSTAL_ANT"),  QStringLiteral("NUM_INSEE_COMMUNE_ANT"),
    QStringLiteral("MAIL_COURRIER_ANT"), QStringLiteral("TEL_COURRIER_ANT"), QStringLiteral("FAX_COURRIER_ANT"),
    QStringLiteral("WEB_COURRIER_ANT")};

// Writes the pattern once per column with every %C replaced. Columns A and B with "%C = :OLD_%C"
// and " and " give "A = :OLD_A and B = :OLD_B".
QString joined(const QStringList& columns, const QString& pattern, const QString& separator)
{
    QStringList parts;
    // The pattern is copied for each column because replace() changes the string it is called on.
    for (const QString& column : columns)
        parts << QString(pattern).replace(QStringLiteral("%C"), column);
    return parts.join(separator);
}

// The insert, update and delete statements of every column, the row found by its old key.
void generateStatements(db::UpdateSQL& update, const QString& table, const QStringList& columns,
                        const QStringList& keys)
{
    // The OLD_ parameters stand for the key as it was read, so the row is still found if an edit
    // changes a key column. For the branches this gives " where NUM_ANT = :OLD_NUM_ANT".
    const QString where =
        QStringLiteral(" where ") + joined(keys, QStringLiteral("%C = :OLD_%C"), QStringLiteral(" and "));
    // Names go into the text as they are, while values travel as parameters of the same name.
    // Columns A and B give "(A,B) values (:A,:B)", so both lists keep the same order.
    update.setInsertSQL(
        QStringLiteral("insert into %1 (%2) values (%3)")
            .arg(table, columns.join(u','), joined(columns, QStringLiteral(":%C"), QStringLiteral(","))));
    // Sets all the listed columns, changed or not, and the keys among them.
    update.setModifySQL(
        QStringLiteral("update %1 set %2").arg(table, joined(columns, QStringLiteral("%C = :%C"), QStringLiteral(", ")))
        + where);
    update.setDeleteSQL(QStringLiteral("delete from %1").arg(table) + where);
}

// "Name|*.a;*.b|..." pairs as Qt writes them: "Name (*.a *.b);;...".
QString qtFilter(const QString& pairs)
{
    // "Images|*.bmp;*.jpg" splits into a name and its patterns and becomes "Images (*.bmp *.jpg)".
    // A last part without a partner is ignored, because the loop needs index + 1 to exist.
    const QStringList parts = pairs.split(u'|');
    QStringList filters;
    for (int index = 0; index + 1 < parts.size(); index += 2)
        filters << parts.at(index).trimmed() + QStringLiteral(" (") + QString(parts.at(index + 1)).replace(u';', u' ')
                + u')';
    return filters.join(QStringLiteral(";;"));
}

} // namespace

TFAM005A::TFAM005A(QWidget* parent) : TRUOForm(parent)
{
    setObjectName(QStringLiteral("FAM005A"));
    setWindowTitle(QStringLiteral("Informations concernant l'entreprise"));
    // Must come before any page is built: the edits, the logo and the grid are handed data sources
    // that are created here.
    buildData();

    auto* header = own(new QLabel(HeaderText, this));
    header->setObjectName(QStringLiteral("lbEntete"));
    pcEntreprise = own(new QTabWidget(this));
    pcEntreprise->setObjectName(QStringLiteral("pcEntreprise"));
    // Each row pairs a label with one or more columns; the postal code and the commune share one
    // line. The column names must match the query's fields, as the edits are bound by name.
    pcEntreprise->addTab(buildPage(QStringLiteral("Coordonnées postales"),
                                   {{QStringLiteral("Adresse"), {QStringLiteral("ADRESSE_ENT")}},
                                    {QStringLiteral("Complément d'adresse"), {QStringLiteral("CPLT_ADRESS_ENT")}},
                                    {QStringLiteral("Code postal/commune"),
                                     {QStringLiteral("CODE_POSTAL_ENT"), QStringLiteral("COMMUNE_ENT")}},
                                    {QStringLiteral("Adresse mail générique"), {QStringLiteral("MAIL_COURRIER_ENT")}},
                                    {QStringLiteral("Site web de l'entreprise"), {QStringLiteral("WEB_COURRIER_ENT")}},
                                    {QStringLiteral("Numéro de téléphone"), {QStringLiteral("TEL_COURRIER_ENT")}},
                                    {QStringLiteral("Numéro de fax"), {QStringLiteral("FAX_COURRIER_ENT")}}}),
                         QStringLiteral("Coordonnées"));
    pcEntreprise->addTab(
        buildPage(QString(),
                  {{QStringLiteral("Forme juridique"), {QStringLiteral("FORMJUR_ENT")}},
                   {QStringLiteral("N° SIREN"), {QStringLiteral("SIREN_ENT")}},
                   {QStringLiteral("N° SIRET"), {QStringLiteral("SIRET_ENT")}},
                   {QStringLiteral("RCS"), {QStringLiteral("RCS_ENT")}},
                   {QStringLiteral("Code TVA Intra."), {QStringLiteral("TVA_INTRA_ENT")}},
                   {QStringLiteral("Capital"), {QStringLiteral("CAPITAL_ENT")}},
                   {QStringLiteral("Code APE"), {QStringLiteral("APE_ENT")}},
                   {QStringLiteral("N° Centre de formation"), {QStringLiteral("NUM_CENTRE_FRM_ENT")}},
                   {QStringLiteral("Code IBAN principal "), {QStringLiteral("BANQUE_IBAN_ENT")}},
                   {QStringLiteral("Code Banque IBAN"), {QStringLiteral("BANQUE_BIC_ENT")}},
                   {QStringLiteral("Domiciliation banquaire"), {QStringLiteral("BANQUE_DOMICILE_ENT")}}}),
        QStringLiteral("Informations juridiques"));
    pcEntreprise->addTab(buildPage(QStringLiteral("Contact pour le logiciel "),
                                   {{QStringLiteral("Nom et prénom"), {QStringLiteral("CONTACT_ENT")}},
                                    {QStringLiteral("Adresse mail"), {QStringLiteral("MAIL_ENT")}},
                                    {QStringLiteral("Téléphone"), {QStringLiteral("TEL_ENT")}}}),
                         QStringLiteral("Contact du logiciel"));
    // The branches use a grid on their own query, so this page has its own builder instead of
    // buildPage.
    pcEntreprise->addTab(buildBranchPage(), QStringLiteral("Antennes"));

    const TFormKit kit(this);
    btAnnuler = kit.button(this, QStringLiteral("btAnnuler"), QStringLiteral("&Annuler"), 121);
    btOk = kit.button(this, QStringLiteral("btOk"), QStringLiteral("&Ok"), 120);
    btEnregistrer = kit.button(this, QStringLiteral("btEnregistrer"), QStringLiteral("&Enregistrer"), 51);
    // Enter therefore saves and leaves the window open, where OK would close it.
    btEnregistrer->setDefault(true);
    connect(btAnnuler, &QPushButton::clicked, this, [this] { btAnnulerClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btEnregistrer, &QPushButton::clicked, this, [this] { btEnregistrerClick(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(buildTop());
    layout->addWidget(pcEntreprise, 1);
    layout->addLayout(TFormKit::buttonRow({btAnnuler, btOk, btEnregistrer}));
    resize(720, 560);
}

TFAM005A::~TFAM005A() = default;

void TFAM005A::buildData()
{
    const TFormKit kit(this);
    // All the queries of this window share this transaction, so one commit or one rollback covers
    // the company, the branches and the logo together.
    trDetail = kit.transaction(QStringLiteral("trDetail"));
    QEntreprise = kit.query(QStringLiteral("QEntreprise"), trDetail);
    // There is no where clause: the form shows the row the query stands on after opening.
    QEntreprise->setSql(QStringList{QStringLiteral("SELECT *"), QStringLiteral("FROM APP_ENTREPRISE")});
    UpdEntreprise = kit.updateSql(QStringLiteral("UpdEntreprise"));
    // Both columns form the key, so an update or delete needs the two of them to match.
    generateStatements(*UpdEntreprise, QStringLiteral("APP_ENTREPRISE"), kCompanyColumns,
                       {QStringLiteral("NOM_ENT"), QStringLiteral("IDENT_INSTALL_ENT")});
    QEntreprise->setUpdateObject(UpdEntreprise);
    // Runs at each opening, which matters because openAll closes and reopens the query after a
    // save. The fields are looked up with a null test, so a column missing from the table is
    // skipped.
    QEntreprise->events.afterOpen = [](db::DataSet& company) {
        // The organisation's key is set when the row is created, never here.
        for (const char* key : {"NOM_ENT", "IDENT_INSTALL_ENT"})
            if (db::Field* field = company.findField(QLatin1String(key)))
                field->setReadOnly(true);
        // Changes only how the amount is shown, not the value that is stored.
        if (db::Field* capital = company.findField(QStringLiteral("CAPITAL_ENT")))
            capital->setDisplayFormat(QStringLiteral("# ### ##0.00 €"));
    };
    // Needed before buildBranchData, which makes it the master of the branch query.
    DSEntreprise = kit.dataSource(QStringLiteral("DSEntreprise"), QEntreprise);
    buildBranchData(kit);
}

void TFAM005A::buildBranchData(const TFormKit& kit)
{
    QCommunes = kit.query(QStringLiteral("QCommunes"), trDetail);
    // Sorted by name, since this query is the source of the commune list offered in the grid.
    QCommunes->setSql(QStringList{QStringLiteral("SELECT *"), QStringLiteral("FROM REF_COMMUNE"),
                                  QStringLiteral("order by LIBELLE_COM")});
    DSCommunes = kit.dataSource(QStringLiteral("DSCommunes"), QCommunes);

    QAntennes = kit.query(QStringLiteral("QAntennes"), trDetail);
    // The two parameters bear the names of the company's key fields; that is how the data source
    // set below can fill them from the current company row.
    QAntennes->setSql(QStringList{QStringLiteral("SELECT *"), QStringLiteral("FROM APP_ENTREPRISE_ANTENNE"),
                                  QStringLiteral("where NOM_ENT_ANT=:NOM_ENT"),
                                  QStringLiteral("and IDENT_INSTALL_ENT_ANT=:IDENT_INSTALL_ENT"),
                                  QStringLiteral("order by ORDER_ANT,NOM_ANT")});
    QAntennes->setDataSource(DSEntreprise);
    // The branch number is drawn from the generator when the row is posted, so a new row shows
    // none until then.
    QAntennes->setGenerator(QStringLiteral("NUM_ANT"), QStringLiteral("INC_NUM_ANTENNE"), db::GeneratorMode::OnPost);
    // Shows the commune's name in place of its code: NUM_INSEE_COMMUNE_ANT is matched with
    // NUM_INSEE_COM in QCommunes, and LIBELLE_COM of that row is displayed.
    QAntennes->addField(QStringLiteral("LIB_COMMUNE_ANT"), db::FieldType::String, 50, db::FieldKind::Lookup)
        ->setLookup(QCommunes, QStringLiteral("NUM_INSEE_COMMUNE_ANT"), QStringLiteral("NUM_INSEE_COM"),
                    QStringLiteral("LIBELLE_COM"));
    // The grid has no columns for the company's keys, so they are filled in just before the row is
    // written.
    QAntennes->events.beforePost = [this](db::DataSet&) { fillBranchCompany(); };
    UpdAntennes = kit.updateSql(QStringLiteral("UpdAntennes"));
    generateStatements(*UpdAntennes, QStringLiteral("APP_ENTREPRISE_ANTENNE"), kBranchColumns,
                       {QStringLiteral("NUM_ANT")});
    QAntennes->setUpdateObject(UpdAntennes);
    DSAntennes = kit.dataSource(QStringLiteral("DSAntennes"), QAntennes);
}

QWidget* TFAM005A::buildTop()
{
    auto* top = new QWidget(this);
    auto* form = new QFormLayout;
    // These two edits only display: the afterOpen handler makes both fields read-only.
    for (const auto& [label, column] :
         {std::pair{QStringLiteral("Nom ou raison sociale"), QStringLiteral("NOM_ENT")},
          std::pair{QStringLiteral("Identifiant installation"), QStringLiteral("IDENT_INSTALL_ENT")}}) {
        auto* edit = own(new ui::DBEdit(top));
        // The name is made from the column, as in "edNOM_ENT", so a widget can be found from the
        // column it edits.
        edit->setObjectName(QStringLiteral("ed") + column);
        edit->setDataSource(DSEntreprise);
        edit->setDataField(column);
        mEdits.insert(column, edit);
        form->addRow(label, edit);
    }
    imgLogo = own(new ui::DBImage(top));
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setToolTip(QStringLiteral("Votre logo ici"));
    // The size is fixed so that the picture loaded does not change the layout of the window.
    imgLogo->setFixedSize(160, 80);
    imgLogo->setDataSource(DSEntreprise);
    imgLogo->setDataField(QStringLiteral("LOGO_ENT"));
    btChargerLogo = own(new QPushButton(QStringLiteral("..."), top));
    btChargerLogo->setObjectName(QStringLiteral("btChargerLogo"));
    btChargerLogo->setToolTip(QStringLiteral("Charger un logo"));
    btSupprimerLogo = own(new QPushButton(QStringLiteral("X"), top));
    btSupprimerLogo->setObjectName(QStringLiteral("btSupprimerLogo"));
    btSupprimerLogo->setToolTip(QStringLiteral("Supprimer le logo"));
    connect(btChargerLogo, &QPushButton::clicked, this, [this] { btChargerLogoClick(); });
    connect(btSupprimerLogo, &QPushButton::clicked, this, [this] { btSupprimerLogoClick(); });
    auto* logoButtons = new QVBoxLayout;
    logoButtons->addWidget(btChargerLogo);
    logoButtons->addWidget(btSupprimerLogo);
    auto* layout = new QHBoxLayout(top);
    layout->addLayout(form, 1);
    layout->addWidget(imgLogo);
    layout->addLayout(logoButtons);
    return top;
}

// Creates one edit per column, all bound to the company row, and records each in mEdits under its
// column name. Columns given together sit side by side behind a single label.
QWidget* TFAM005A::buildPage(const QString& groupTitle, const QList<QPair<QString, QStringList>>& rows)
{
    auto* page = new QWidget(this);
    auto* group = new QGroupBox(groupTitle, page);
    auto* form = new QFormLayout(group);
    for (const auto& [label, columns] : rows) {
        auto* line = new QHBoxLayout;
        for (const QString& column : columns) {
            auto* edit = own(new ui::DBEdit(group));
            edit->setObjectName(QStringLiteral("ed") + column);
            edit->setDataSource(DSEntreprise);
            edit->setDataField(column);
            mEdits.insert(column, edit);
            line->addWidget(edit);
        }
        form->addRow(label, line);
    }
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    // Takes up the spare height, so the group stays at the top of a tall page.
    layout->addStretch(1);
    return page;
}

QWidget* TFAM005A::buildBranchPage()
{
    auto* page = new QWidget(this);
    dbgAntennes = own(new TBMDBGrid(page));
    dbgAntennes->setObjectName(QStringLiteral("dbgAntennes"));
    // Pairs of field and title, in the order shown. The commune appears through its lookup field,
    // so the user picks a name while the code is what gets stored.
    const QList<QPair<QString, QString>> columns{{QStringLiteral("NUM_ANT"), QStringLiteral("N°RUO")},
                                                 {QStringLiteral("ORDER_ANT"), QStringLiteral("Ordre")},
                                                 {QStringLiteral("NOM_ANT"), QStringLiteral("Nom antenne")},
                                                 {QStringLiteral("ADRESSE1_ANT"), QStringLiteral("Adresse 1")},
                                                 {QStringLiteral("ADRESSE2_ANT"), QStringLiteral("Adresse 2")},
                                                 {QStringLiteral("CODE_POSTAL_ANT"), QStringLiteral("Code Postal")},
                                                 {QStringLiteral("LIB_COMMUNE_ANT"), QStringLiteral("Commune")},
                                                 {QStringLiteral("MAIL_COURRIER_ANT"), QStringLiteral("Mail")},
                                                 {QStringLiteral("TEL_COURRIER_ANT"), QStringLiteral("Téléphone")},
                                                 {QStringLiteral("FAX_COURRIER_ANT"), QStringLiteral("Fax")},
                                                 {QStringLiteral("WEB_COURRIER_ANT"), QStringLiteral("Web")}};
    for (const auto& [field, title] : columns) {
        TDBGColumn* column = dbgAntennes->Columns().Add();
        column->setFieldName(field);
        column->Title()->SetCaption(title);
        if (field == QStringLiteral("LIB_COMMUNE_ANT"))
            column->setDropDownRows(12);
    }
    // The first column, the branch number, stays in view while the others scroll sideways.
    dbgAntennes->SetFrozenCols(1);
    dbgAntennes->SetDataSource(DSAntennes);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(dbgAntennes);
    return page;
}

void TFAM005A::FormShow()
{
    openAll();
}

void TFAM005A::openAll()
{
    // A commit has ended the transaction when this is called after a save, and the queries need a
    // running one to open.
    trDetail->ensureStarted();
    // The order counts: the company row supplies the branch query's parameters, and the communes
    // must be open for the branches' lookup field.
    for (db::Query* query : {QEntreprise, QCommunes, QAntennes}) {
        // Closing first forces a fresh read. Edits must be posted before this point, which
        // btEnregistrerClick does through postAndCommit.
        query->close();
        query->open();
    }
}

// Copies the company's key into the branch. The branch query selects on these two columns, so a
// row without them would be gone at the next opening.
void TFAM005A::fillBranchCompany()
{
    QAntennes->fieldByName(QStringLiteral("NOM_ENT_ANT"))
        ->setValue(QEntreprise->fieldByName(QStringLiteral("NOM_ENT"))->value());
    QAntennes->fieldByName(QStringLiteral("IDENT_INSTALL_ENT_ANT"))
        ->setValue(QEntreprise->fieldByName(QStringLiteral("IDENT_INSTALL_ENT"))->value());
}

void TFAM005A::btChargerLogoClick()
{
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), qtFilter(PictureFilter));
    // An empty path means that the file dialog was cancelled; the logo then stays as it is.
    if (!path.isEmpty())
        LoadLogo(path);
}

void TFAM005A::LoadLogo(const QString& path)
{
    QFile file(path);
    // Tested before edit(), so a file that cannot be read leaves the company row untouched and out
    // of edit mode.
    if (!file.open(QIODevice::ReadOnly))
        return;
    QEntreprise->edit();
    // The file's bytes go into the field unchanged. Nothing is posted here: the logo is stored by
    // a save or OK and dropped by a cancel.
    QEntreprise->fieldByName(QStringLiteral("LOGO_ENT"))->setValue(file.readAll());
}

void TFAM005A::btSupprimerLogoClick()
{
    QEntreprise->edit();
    QEntreprise->fieldByName(QStringLiteral("LOGO_ENT"))->clear();
    // Posting writes the whole company row, so other edits under way go into the transaction with
    // the cleared logo.
    QEntreprise->post();
    // Runs in the same transaction as the post above and is not committed here, so cancelling the
    // window brings the logo back.
    db::Query clearLogo(QEntreprise->database(), trDetail);
    // Only the row shown: the table may hold the rows of other installations.
    clearLogo.setSql(QStringLiteral("UPDATE APP_ENTREPRISE SET LOGO_ENT = null WHERE NOM_ENT = :NOM_ENT AND "
                                    "IDENT_INSTALL_ENT = :IDENT_INSTALL_ENT"));
    // The parameters carry the names of the fields, so one loop reads each key from the current
    // row and binds it.
    for (const QString key : {QStringLiteral("NOM_ENT"), QStringLiteral("IDENT_INSTALL_ENT")})
        clearLogo.setParam(key, QEntreprise->fieldByName(key)->value());
    clearLogo.execSQL();
}

// Edits not yet posted exist only in the datasets, so both posts have to come before the commit.
// If a post throws, the commit is not reached and the callers neither reopen nor close the window.
void TFAM005A::postAndCommit()
{
    if (QEntreprise->isEditing())
        QEntreprise->post();
    // Posting a branch calls fillBranchCompany first, which reads the keys from the company row.
    if (QAntennes->isEditing())
        QAntennes->post();
    if (trDetail->active())
        trDetail->commit();
}

void TFAM005A::btEnregistrerClick()
{
    postAndCommit();
    // The commit ended the transaction, so the data is read again in a new one, which also shows
    // the values as they were stored.
    openAll();
}

void TFAM005A::btOkClick()
{
    postAndCommit();
    // Reached only after the commit, so the rollback test in done() finds no open transaction.
    accept();
}

void TFAM005A::btAnnulerClick()
{
    // Leads to done(), where the rollback drops both posted and unposted changes.
    reject();
}

// Both accept() and reject() end here, and QDialog turns Escape and the title bar's close button
// into reject(), so every usual way out passes the rollback.
void TFAM005A::done(int result)
{
    // Whatever is still pending when the window goes is not kept.
    if (trDetail->active())
        trDetail->rollback();
    TRUOForm::done(result);
}

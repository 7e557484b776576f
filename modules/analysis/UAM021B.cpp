/*
 * Builds the queries, update statements and pages of one commune record and keeps them in step
 * with QDetail. Opening QDetail refreshes the dependent data, then the canton list, then the
 * region box. The region is not a column of QDetail: for a saved commune it is edited in QComPra,
 * for a new one it waits in m_pendingRegion until the afterPost handler writes it. New child rows
 * take their commune number from communeNumber(), and QDetailBeforePost() throws to stop a record
 * with a missing number or an overlong text.
 */
#include "modules/analysis/UAM021B.h"

#include "core/framework/UFormKit.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/database_error.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"

#include <QFormLayout>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Fills a page with one grid bound to the given source. Each pair is a field name, read as
// Latin-1, and a heading, read as UTF-8, so accents belong in the second part: {"CEDEX_CP",
// "Cedex"} gives a column 160 wide showing CEDEX_CP under "Cedex". The page is the grid's Qt
// parent and deletes it.
TBMDBGrid* pageGrid(QWidget* page, const QString& name, db::DataSource* source,
                    std::initializer_list<std::pair<const char*, const char*>> columns)
{
    auto* grid = new TBMDBGrid(page);
    grid->setObjectName(name);
    for (const auto& [field, title] : columns) {
        TDBGColumn* added = grid->Columns().Add();
        added->setFieldName(QLatin1String(field));
        added->Title()->SetCaption(QString::fromUtf8(title));
        added->SetWidth(160);
    }
    grid->SetDataSource(source);
    (new QVBoxLayout(page))->addWidget(grid);
    return grid;
}

} // namespace

QString TFAM021B::tooLongMessage(const QString& label, int length)
{
    // The first arg() fills %1 and the second %2: ("Nom de la commune", 50) gives « Nom de la
    // commune » and "50 caractères".
    return QStringLiteral("Le champ « %1 » ne peut pas dépasser %2 caractères.").arg(label).arg(length);
}

QString TFAM021B::inseeNumber(const QString& key)
{
    // One zero is added, whatever the length: "1004" becomes "01004" and "123" becomes "0123".
    // "2A004" does not parse as a number and "75056" already has five characters, so both come
    // back unchanged. "-1" would pass the numeric and length tests, so it is excluded by value.
    bool numeric = false;
    key.toInt(&numeric);
    if (numeric && !key.isEmpty() && key.size() <= 4 && key != QLatin1String("-1"))
        return u'0' + key;
    return key;
}

TFAM021B::TFAM021B(QWidget* parent) : TFMainDetData(parent)
{
    const TFormKit kit(this);
    QDetail->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from REF_COMMUNE"),
                                QStringLiteral("where NUM_INSEE_COM=:NUM_INSEE_COM")});
    QDetail->setKeyFields(QStringLiteral("NUM_INSEE_COM"));
    upDetail->setInsertSQL(QStringLiteral("insert into REF_COMMUNE (NUM_INSEE_COM, LIBELLE_COM, NUM_INSEE_DEPT_COM, "
                                          "NUM_INSEE_CANT_COM) values (:NUM_INSEE_COM, :LIBELLE_COM, "
                                          ":NUM_INSEE_DEPT_COM, :NUM_INSEE_CANT_COM)"));
    // The number is itself among the columns written, so the row has to be found by its old value;
    // the new one might not match yet.
    upDetail->setModifySQL(QStringLiteral("update REF_COMMUNE set NUM_INSEE_COM = :NUM_INSEE_COM, LIBELLE_COM = "
                                          ":LIBELLE_COM, NUM_INSEE_DEPT_COM = :NUM_INSEE_DEPT_COM, "
                                          "NUM_INSEE_CANT_COM = :NUM_INSEE_CANT_COM "
                                          "where NUM_INSEE_COM = :OLD_NUM_INSEE_COM"));
    upDetail->setDeleteSQL(QStringLiteral("delete from REF_COMMUNE where NUM_INSEE_COM = :OLD_NUM_INSEE_COM"));
    // showRegion() comes after RefreshAllDataset() because it reads QComPra and clears the box
    // when that query is closed or empty. reopenCantons() needs the row just opened, since it
    // takes the department from it. The number is locked in ruEdit mode and can still be typed for
    // a new commune.
    TFormKit::addHandler(QDetail->events.afterOpen, [this](db::DataSet& data) {
        // The number names the window and the rows of the other pages.
        if (FEditMode == ruEdit)
            data.fieldByName(QStringLiteral("NUM_INSEE_COM"))->setReadOnly(true);
        RefreshAllDataset();
        reopenCantons();
        showRegion();
    });
    TFormKit::addHandler(QDetail->events.beforePost, [this](db::DataSet&) { QDetailBeforePost(); });
    // An invalid QVariant means that no region is waiting, which is the normal case for a commune
    // already saved. The insert has to follow the post, when the commune has its final number. The
    // pending value is cleared last, so a later post does not write it again, and a failing
    // statement leaves it in place.
    TFormKit::addHandler(QDetail->events.afterPost, [this](db::DataSet&) {
        if (!m_pendingRegion.isValid())
            return;
        QInsPra->setParam(QStringLiteral("NUM_INSEE_COM_PRA"), communeNumber());
        QInsPra->setParam(QStringLiteral("NUM_COM_PRA"), m_pendingRegion);
        QInsPra->execSQL();
        m_pendingRegion = QVariant();
    });

    QDept = kit.query(QStringLiteral("QDept"), trDetail);
    QDept->setSql(QStringList{QStringLiteral("select NUM_INSEE_DEPT, LIBELLE_DEPT"),
                              QStringLiteral("from REF_DEPARTEMENT"), QStringLiteral("order by LIBELLE_DEPT")});
    QDept->setReadOnly(true);
    DSDept = kit.dataSource(QStringLiteral("DSDept"), QDept);
    // PDEPT is not a column of QDetail and no data source is attached, so the list follows the
    // department only when reopenCantons() sets the parameter and opens the query again.
    QCanton = kit.query(QStringLiteral("QCanton"), trDetail);
    QCanton->setSql(QStringList{QStringLiteral("select NUM_INSEE_CAN, LIBELLE_CAN"), QStringLiteral("from REF_CANTON"),
                                QStringLiteral("where NUM_INSEE_DEPT_CAN = :PDEPT"),
                                QStringLiteral("order by LIBELLE_CAN")});
    QCanton->setReadOnly(true);
    ui::ComponentList::setTag(QCanton, 125); // opened for the chosen department
    DSCanton = kit.dataSource(QStringLiteral("DSCanton"), QCanton);
    QPra = kit.query(QStringLiteral("QPra"), trDetail);
    QPra->setSql(QStringList{QStringLiteral("select NUM_PRA, LIBELLE_PRA"), QStringLiteral("from REF_PRA"),
                             QStringLiteral("order by LIBELLE_PRA")});
    QPra->setReadOnly(true);
    DSPra = kit.dataSource(QStringLiteral("DSPra"), QPra);

    // The parameter bears the name of QDetail's key column so that it can be filled from the
    // current commune through dsDetail. QCodPostal and QLiaInter are tied to the record in the
    // same way; renaming the parameter would cut that link.
    QComPra = kit.query(QStringLiteral("QComPra"), trDetail);
    QComPra->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from REF_COM_PRA"),
                                QStringLiteral("where NUM_INSEE_COM_PRA = :NUM_INSEE_COM")});
    QComPra->setDataSource(dsDetail);
    upComPra = kit.updateSql(QStringLiteral("upComPra"));
    upComPra->setInsertSQL(QStringLiteral("insert into REF_COM_PRA (NUM_INSEE_COM_PRA, NUM_COM_PRA) "
                                          "values (:NUM_INSEE_COM_PRA, :NUM_COM_PRA)"));
    // The commune number alone finds the row, which relies on there being one region row per
    // commune.
    upComPra->setModifySQL(QStringLiteral("update REF_COM_PRA set NUM_COM_PRA = :NUM_COM_PRA "
                                          "where NUM_INSEE_COM_PRA = :OLD_NUM_INSEE_COM_PRA"));
    upComPra->setDeleteSQL(QStringLiteral("delete from REF_COM_PRA where NUM_INSEE_COM_PRA = :OLD_NUM_INSEE_COM_PRA"));
    QComPra->setUpdateObject(upComPra);
    QInsPra = kit.query(QStringLiteral("QInsPra"), trDetail);
    // Firebird's "update or insert" looks for a row with this commune number: if there is one its
    // region is replaced, otherwise a row is added. Writing a region this way cannot give a
    // commune a second row.
    QInsPra->setSql(QStringLiteral("update or insert into REF_COM_PRA (NUM_INSEE_COM_PRA, NUM_COM_PRA) values "
                                   "(:NUM_INSEE_COM_PRA, :NUM_COM_PRA) matching (NUM_INSEE_COM_PRA)"));
    ui::ComponentList::setTag(QInsPra, 125); // a statement, run when a new commune is posted
    // A new commune's region row takes the number the commune is saved with.
    TFormKit::addHandler(QComPra->events.beforePost, [this](db::DataSet& row) {
        row.fieldByName(QStringLiteral("NUM_INSEE_COM_PRA"))->setValue(communeNumber());
    });

    QCodPostal = kit.query(QStringLiteral("QCodPostal"), trDetail);
    QCodPostal->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from REF_COD_POSTAL"),
                                   QStringLiteral("where NUM_INSEE_COM_CP = :NUM_INSEE_COM"),
                                   QStringLiteral("order by CODE_POSTAL_CP")});
    QCodPostal->setDataSource(dsDetail);
    upCodPostal = kit.updateSql(QStringLiteral("upCodPostal"));
    // The table has no key: a row is found again by all its old values.
    const QString oldRow = QStringLiteral(
        " where NUM_INSEE_COM_CP = :OLD_NUM_INSEE_COM_CP and CODE_POSTAL_CP = :OLD_CODE_POSTAL_CP "
        "and CEDEX_CP is not distinct from :OLD_CEDEX_CP and NUM_CEDEX_CP is not distinct from :OLD_NUM_CEDEX_CP");
    upCodPostal->setInsertSQL(QStringLiteral("insert into REF_COD_POSTAL (NUM_INSEE_COM_CP, CODE_POSTAL_CP, CEDEX_CP, "
                                             "NUM_CEDEX_CP) values (:NUM_INSEE_COM_CP, :CODE_POSTAL_CP, :CEDEX_CP, "
                                             ":NUM_CEDEX_CP)"));
    // "is not distinct from" counts two nulls as equal, so a row without a CEDEX_CP or
    // NUM_CEDEX_CP is still found; with "=" the comparison would be unknown and the update would
    // touch nothing. The commune number is left out of the set list, so an edit cannot move the
    // row to another commune.
    upCodPostal->setModifySQL(QStringLiteral("update REF_COD_POSTAL set CODE_POSTAL_CP = :CODE_POSTAL_CP, CEDEX_CP = "
                                             ":CEDEX_CP, NUM_CEDEX_CP = :NUM_CEDEX_CP")
                              + oldRow);
    upCodPostal->setDeleteSQL(QStringLiteral("delete from REF_COD_POSTAL") + oldRow);
    QCodPostal->setUpdateObject(upCodPostal);
    // The number is copied when the row is created, so it is the one QDetail holds at that moment.
    // CEDEX_CP starts at 0 and not at null.
    TFormKit::addHandler(QCodPostal->events.onNewRecord, [this](db::DataSet& row) {
        row.fieldByName(QStringLiteral("NUM_INSEE_COM_CP"))->setValue(communeNumber());
        row.fieldByName(QStringLiteral("CEDEX_CP"))->setValue(0);
    });
    DSCodPostal = kit.dataSource(QStringLiteral("DSCodPostal"), QCodPostal);

    QRefInter = kit.query(QStringLiteral("QRefInter"), trDetail);
    QRefInter->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_REF_COM_INTER"),
                                  QStringLiteral("order by LIBELLE_TYPE_ICOM, LIBELLE_ICOM")});
    QRefInter->setReadOnly(true);
    QLiaInter = kit.query(QStringLiteral("QLiaInter"), trDetail);
    QLiaInter->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from LIA_COM_INTER"),
                                  QStringLiteral("where NUM_INSEE_COM_LIA = :NUM_INSEE_COM")});
    QLiaInter->setDataSource(dsDetail);
    upLiaInter = kit.updateSql(QStringLiteral("upLiaInter"));
    upLiaInter->setInsertSQL(QStringLiteral(
        "insert into LIA_COM_INTER (NUM_INSEE_COM_LIA, NUM_ICOM_LIA) values (:NUM_INSEE_COM_LIA, :NUM_ICOM_LIA)"));
    // A commune may belong to several intercommunalities, so the commune number alone would match
    // all its links; the old NUM_ICOM_LIA picks the one being changed.
    upLiaInter->setModifySQL(QStringLiteral("update LIA_COM_INTER set NUM_ICOM_LIA = :NUM_ICOM_LIA where "
                                            "NUM_INSEE_COM_LIA = :OLD_NUM_INSEE_COM_LIA and NUM_ICOM_LIA = "
                                            ":OLD_NUM_ICOM_LIA"));
    upLiaInter->setDeleteSQL(QStringLiteral("delete from LIA_COM_INTER where NUM_INSEE_COM_LIA = "
                                            ":OLD_NUM_INSEE_COM_LIA and NUM_ICOM_LIA = :OLD_NUM_ICOM_LIA"));
    QLiaInter->setUpdateObject(upLiaInter);
    // A display field only: NUM_ICOM_LIA is searched in QRefInter's NUM_ICOM and LIBELLE_ICOM is
    // shown in its place. QRefInter must therefore be open for names to appear, and the statements
    // of upLiaInter leave this field out.
    QLiaInter->addField(QStringLiteral("LIB_ICOM_LIA"), db::FieldType::String, 100, db::FieldKind::Lookup)
        ->setLookup(QRefInter, QStringLiteral("NUM_ICOM_LIA"), QStringLiteral("NUM_ICOM"),
                    QStringLiteral("LIBELLE_ICOM"));
    TFormKit::addHandler(QLiaInter->events.onNewRecord, [this](db::DataSet& row) {
        row.fieldByName(QStringLiteral("NUM_INSEE_COM_LIA"))->setValue(communeNumber());
    });
    DSLiaInter = kit.dataSource(QStringLiteral("DSLiaInter"), QLiaInter);

    pcCommune = own(new QTabWidget(panForm));
    pcCommune->setObjectName(QStringLiteral("pcCommune"));
    auto* pageCommune = new QWidget(pcCommune);
    pageCommune->setObjectName(QStringLiteral("tsCommune"));
    const auto edit = [&](const QString& name, const QString& column) {
        auto* made = own(new ui::DBEdit(pageCommune));
        made->setObjectName(name);
        made->setDataSource(dsDetail);
        made->setDataField(column);
        return made;
    };
    // Sets the list side only, that is, where the choices come from. The side that stores the
    // choice is bound by the caller for cbDept and cbCanton; cbPra is left unbound because the
    // region is not a column of REF_COMMUNE.
    const auto lookup = [&](const QString& name, db::DataSource* list, const QString& key, const QString& shown) {
        auto* made = own(new ui::DBLookupComboBox(pageCommune));
        made->setObjectName(name);
        made->setListSource(list);
        made->setKeyField(key);
        made->setListField(shown);
        return made;
    };
    edLibelle = edit(QStringLiteral("edLibelle"), QStringLiteral("LIBELLE_COM"));
    edInsee = edit(QStringLiteral("edInsee"), QStringLiteral("NUM_INSEE_COM"));
    edInsee->setMaximumWidth(100);
    cbDept = lookup(QStringLiteral("cbDept"), DSDept, QStringLiteral("NUM_INSEE_DEPT"), QStringLiteral("LIBELLE_DEPT"));
    cbDept->setDataSource(dsDetail);
    cbDept->setDataField(QStringLiteral("NUM_INSEE_DEPT_COM"));
    // The cantons on offer depend on the department, so they are read again as soon as its list
    // closes.
    cbDept->onCloseUp = [this](ui::DBLookupComboBox&) { reopenCantons(); };
    cbCanton =
        lookup(QStringLiteral("cbCanton"), DSCanton, QStringLiteral("NUM_INSEE_CAN"), QStringLiteral("LIBELLE_CAN"));
    cbCanton->setDataSource(dsDetail);
    cbCanton->setDataField(QStringLiteral("NUM_INSEE_CANT_COM"));
    cbPra = lookup(QStringLiteral("cbPra"), DSPra, QStringLiteral("NUM_PRA"), QStringLiteral("LIBELLE_PRA"));
    // QComboBox emits activated for a choice made by the user, not for a value set by code. The
    // flag adds a second guard, so that showRegion() filling the box is not taken for an edit.
    connect(cbPra, &QComboBox::activated, this, [this](int) {
        if (!m_showingRegion)
            chooseRegion(cbPra->keyValue());
    });
    auto* form = new QFormLayout(pageCommune);
    form->addRow(QStringLiteral("Nom de la commune"), edLibelle);
    form->addRow(QStringLiteral("N° INSEE Commune"), edInsee);
    form->addRow(QStringLiteral("Département"), cbDept);
    form->addRow(QStringLiteral("Canton"), cbCanton);
    form->addRow(QStringLiteral("Petite région agricole"), cbPra);
    pcCommune->addTab(pageCommune, QStringLiteral("Commune"));

    auto* pagePostal = new QWidget(pcCommune);
    pagePostal->setObjectName(QStringLiteral("tsCodePostal"));
    gridCodPostal =
        own(pageGrid(pagePostal, QStringLiteral("gridCodPostal"), DSCodPostal,
                     {{"CODE_POSTAL_CP", "Code Postal"}, {"CEDEX_CP", "Cedex"}, {"NUM_CEDEX_CP", "N° Cedex"}}));
    pcCommune->addTab(pagePostal, QStringLiteral("Code postaux"));

    auto* pageInter = new QWidget(pcCommune);
    pageInter->setObjectName(QStringLiteral("tsInterCommunalite"));
    gridInter =
        own(pageGrid(pageInter, QStringLiteral("gridInter"), DSLiaInter, {{"LIB_ICOM_LIA", "Intercommunalités"}}));
    gridInter->Columns()[0]->SetWidth(320);
    pcCommune->addTab(pageInter, QStringLiteral("Intercommunalités"));
    // Connected once the three pages exist, because adding the first one already emits
    // currentChanged and would reopen the lookups during construction.
    connect(pcCommune, &QTabWidget::currentChanged, this, [this](int index) { pageChanging(index); });

    (new QVBoxLayout(panForm))->addWidget(pcCommune);
    resize(620, 420);
}

void TFAM021B::SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm)
{
    // The key is repaired in a copy before the base class gets it, so the record is searched by
    // the full number: 1004 is passed on as "01004". A new or empty key holds no number to repair
    // and goes through unchanged.
    TRecordKey key = mKey;
    if (!key.isNew() && !key.isEmpty())
        key.value = inseeNumber(key.value.toString().trimmed());
    TFMainDetData::SetData(mMode, key, mParentForm);
}

void TFAM021B::LockData(bool GrantCause)
{
    TFMainDetData::LockData(GrantCause);
    // Text boxes become read-only, so their content can still be selected and copied; the lookup
    // boxes are disabled outright.
    for (ui::DBEdit* box : {edLibelle, edInsee})
        box->setReadOnly(true);
    for (ui::DBLookupComboBox* box : {cbDept, cbCanton, cbPra})
        box->setEnabled(false);
}

QString TFAM021B::communeNumber() const
{
    // Gives an empty string when the record is closed or lacks the field, so callers need no check
    // of their own. Trimming makes a number of blanks only count as empty, which
    // QDetailBeforePost() relies on.
    db::Field* number = QDetail->active() ? QDetail->findField(QStringLiteral("NUM_INSEE_COM")) : nullptr;
    return number ? number->asString().trimmed() : QString();
}

void TFAM021B::reopenCantons()
{
    // Without a department PDEPT is null, and since "= null" matches no row in SQL, the canton
    // list comes out empty. The parameter is set while the query is closed, and all rows are
    // fetched before the box reloads its list.
    db::Field* department = QDetail->active() ? QDetail->findField(QStringLiteral("NUM_INSEE_DEPT_COM")) : nullptr;
    QCanton->close();
    QCanton->setParam(QStringLiteral("PDEPT"), department ? department->value() : QVariant());
    QCanton->open();
    QCanton->fetchAll();
    cbCanton->reloadList();
}

void TFAM021B::showRegion()
{
    // The flag is up while the box is filled from QComPra, so that the handler on cbPra does not
    // send the shown value back to chooseRegion(). A closed or empty QComPra clears the box.
    m_showingRegion = true;
    if (!QComPra->active() || QComPra->isEmpty())
        cbPra->setKeyValue(QVariant());
    else
        cbPra->setKeyValue(QComPra->fieldByName(QStringLiteral("NUM_COM_PRA"))->value());
    m_showingRegion = false;
}

void TFAM021B::chooseRegion(const QVariant& region)
{
    // The row of a commune not saved yet would go with the reading of the
    // saved commune: it is written right after the commune instead.
    if (FEditMode == ruAppend) {
        // A null choice is stored as an invalid QVariant, because the afterPost handler tests
        // isValid(): picking a region and then clearing it leaves nothing to write.
        m_pendingRegion = region.isNull() ? QVariant() : region;
        return;
    }
    if (!QComPra->active())
        QComPra->open();
    // Three cases: an existing row is edited, even for a null region, which empties NUM_COM_PRA
    // but keeps the row; with no row, a real region appends one; with no row and no region,
    // nothing is done. For a commune without a row, choosing region 7 appends a row holding 7, and
    // the beforePost handler of QComPra adds the commune number.
    if (!QComPra->isEmpty()) {
        QComPra->first();
        QComPra->edit();
    } else if (region.isValid() && !region.isNull()) {
        QComPra->append();
    } else {
        return;
    }
    // Written with the record: the saving posts the row.
    QComPra->fieldByName(QStringLiteral("NUM_COM_PRA"))->setValue(region);
}

void TFAM021B::reopenLookups()
{
    // Closing and opening again picks up entries changed since the last reading. QCanton is not in
    // this loop because it needs its department parameter first, and showRegion() comes last to
    // set the box again once QPra has been reread.
    for (db::Query* lookupList : {QDept, QPra, QRefInter}) {
        lookupList->close();
        lookupList->open();
        lookupList->fetchAll();
    }
    reopenCantons();
    showRegion();
}

void TFAM021B::pageChanging(int index)
{
    // The signal arrives when the tab has already moved, so m_page holds the last page accepted.
    // If ChangePage() refuses a move from 0 to 2, the widget is put back on 0 and m_page stays 0.
    // The blocker keeps that step back from being announced as another page change.
    if (index == m_page)
        return;
    reopenLookups();
    if (!ChangePage()) {
        const QSignalBlocker quiet(pcCommune);
        pcCommune->setCurrentIndex(m_page);
        return;
    }
    m_page = index;
}

void TFAM021B::QDetailBeforePost()
{
    struct Limit {
        const char* field;
        const char* label;
        int length;
    };
    // The limits are inclusive: a name of 50 characters passes and one of 51 throws, which stops
    // the post before anything is written. The length is taken untrimmed, so blanks at the ends
    // count. Null fields skip this loop.
    static const Limit limits[] = {{"NUM_INSEE_COM", "N° INSEE Commune", 5}, {"LIBELLE_COM", "Nom de la commune", 50}};
    for (const Limit& limit : limits) {
        db::Field* field = QDetail->fieldByName(QLatin1String(limit.field));
        if (!field->isNull() && field->asString().size() > limit.length)
            throw db::DatabaseError(tooLongMessage(QString::fromUtf8(limit.label), limit.length));
    }
    // Catches a null number as well as one made of blanks, both of which get through the length
    // test.
    if (communeNumber().isEmpty())
        throw db::DatabaseError(QStringLiteral("Le champ « N° INSEE Commune » doit être renseigné."));
}

/*
 * Edits one intercommunality on two pages, its own fields and the communes that belong to it.
 * QDetail holds the record; QType and QCommunes follow its current row through dsDetail and are
 * refreshed each time it opens. Membership rows are stored in LIA_COM_INTER and take their
 * NUM_ICOM_LIA from QDetail. QDetailBeforePost() checks text lengths before the record is written,
 * and pageChanging() lets ChangePage() decide whether the user may leave a page.
 */
#include "modules/analysis/UAM021D.h"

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

QString TFAM021D::tooLongMessage(const QString& label, int length)
{
    // ("N° Administratif", 20) gives « N° Administratif » for %1 and 20 for %2.
    return QStringLiteral("Le champ « %1 » ne peut pas dépasser %2 caractères.").arg(label).arg(length);
}

TFAM021D::TFAM021D(QWidget* parent) : TFMainDetData(parent)
{
    const TFormKit kit(this);
    QDetail->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from REF_COM_INTER"),
                                QStringLiteral("where NUM_ICOM=:NUM_ICOM")});
    QDetail->setKeyFields(QStringLiteral("NUM_ICOM"));
    // The number comes from the INC_NUM_ICOM generator when the record is posted, not when it is
    // created, so a new record has no NUM_ICOM before its first save.
    QDetail->setGenerator(QStringLiteral("NUM_ICOM"), QStringLiteral("INC_NUM_ICOM"), db::GeneratorMode::OnPost);
    upDetail->setInsertSQL(QStringLiteral("insert into REF_COM_INTER (NUM_ICOM, NUM_ADM_ICOM, NUM_TYPE_ICOM, "
                                          "LIBELLE_ICOM) values (:NUM_ICOM, :NUM_ADM_ICOM, :NUM_TYPE_ICOM, "
                                          ":LIBELLE_ICOM)"));
    // NUM_ICOM is not in the set list: the number given at creation stays, and the membership rows
    // that refer to it keep their link.
    upDetail->setModifySQL(QStringLiteral("update REF_COM_INTER set NUM_ADM_ICOM = :NUM_ADM_ICOM, NUM_TYPE_ICOM = "
                                          ":NUM_TYPE_ICOM, LIBELLE_ICOM = :LIBELLE_ICOM "
                                          "where NUM_ICOM = :OLD_NUM_ICOM"));
    upDetail->setDeleteSQL(QStringLiteral("delete from REF_COM_INTER where NUM_ICOM = :OLD_NUM_ICOM"));
    // The number is locked in both new and existing records, since the generator supplies it and
    // nobody types it.
    TFormKit::addHandler(QDetail->events.afterOpen, [this](db::DataSet& data) {
        data.fieldByName(QStringLiteral("NUM_ICOM"))->setReadOnly(true);
        RefreshAllDataset();
    });
    TFormKit::addHandler(QDetail->events.beforePost, [this](db::DataSet&) { QDetailBeforePost(); });

    // The types offered: the shown ones, and the record's own even when hidden.
    QType = kit.query(QStringLiteral("QType"), trDetail);
    QType->setSql(QStringList{QStringLiteral("select NUM_REF_SP, LIBELLE_REF_SP"), QStringLiteral("from REF_SP"),
                              QStringLiteral("where NUM_CAT_REF_SP = 260"),
                              QStringLiteral("and (VUE_REF_SP = 1 or NUM_REF_SP = :NUM_TYPE_ICOM)"),
                              QStringLiteral("order by ORDER_REF_SP, LIBELLE_REF_SP")});
    QType->setReadOnly(true);
    // NUM_TYPE_ICOM in the query is filled from the record's field of that name. If a record has
    // type 12 and that type is no longer shown, the second half of the "or" still brings it in, so
    // the box can display its label. With a null type only the shown ones are listed.
    QType->setDataSource(dsDetail);
    DSType = kit.dataSource(QStringLiteral("DSType"), QType);

    QCommunes = kit.query(QStringLiteral("QCommunes"), trDetail);
    // The left join keeps a membership whose number is not found in REF_COMMUNE; its LIBELLE_COM
    // is then null. An inner join would hide that row from the grid.
    QCommunes->setSql(QStringList{QStringLiteral("select L.*, C.LIBELLE_COM"), QStringLiteral("from LIA_COM_INTER L"),
                                  QStringLiteral("left join REF_COMMUNE C on C.NUM_INSEE_COM = L.NUM_INSEE_COM_LIA"),
                                  QStringLiteral("where L.NUM_ICOM_LIA = :NUM_ICOM"),
                                  QStringLiteral("order by C.LIBELLE_COM")});
    QCommunes->setDataSource(dsDetail);
    upCommunes = kit.updateSql(QStringLiteral("upCommunes"));
    // The three statements write to LIA_COM_INTER alone. LIBELLE_COM comes from the join and is
    // not a column of that table, so it must stay out of them.
    upCommunes->setInsertSQL(QStringLiteral(
        "insert into LIA_COM_INTER (NUM_INSEE_COM_LIA, NUM_ICOM_LIA) values (:NUM_INSEE_COM_LIA, :NUM_ICOM_LIA)"));
    // The pair of old values identifies one membership. Only the commune is replaced, so an edited
    // row remains with the same intercommunality.
    upCommunes->setModifySQL(QStringLiteral("update LIA_COM_INTER set NUM_INSEE_COM_LIA = :NUM_INSEE_COM_LIA where "
                                            "NUM_INSEE_COM_LIA = :OLD_NUM_INSEE_COM_LIA and NUM_ICOM_LIA = "
                                            ":OLD_NUM_ICOM_LIA"));
    upCommunes->setDeleteSQL(QStringLiteral("delete from LIA_COM_INTER where NUM_INSEE_COM_LIA = "
                                            ":OLD_NUM_INSEE_COM_LIA and NUM_ICOM_LIA = :OLD_NUM_ICOM_LIA"));
    // Rereads a single row by its two numbers with the same join as the main query, which is how
    // the commune's name can follow a number just typed. If a column is added to the select of
    // QCommunes, it has to be added here too.
    upCommunes->setRefreshSQL(QStringLiteral(
        "select L.*, C.LIBELLE_COM from LIA_COM_INTER L left join REF_COMMUNE C on C.NUM_INSEE_COM = "
        "L.NUM_INSEE_COM_LIA where L.NUM_INSEE_COM_LIA = :NUM_INSEE_COM_LIA and L.NUM_ICOM_LIA = :NUM_ICOM_LIA"));
    QCommunes->setUpdateObject(upCommunes);
    // The link is filled in from the open record, as its column in the grid is read-only. Since
    // the number is given at posting, a new record must be saved before a row added here can carry
    // it.
    TFormKit::addHandler(QCommunes->events.onNewRecord, [this](db::DataSet& row) {
        row.fieldByName(QStringLiteral("NUM_ICOM_LIA"))
            ->setValue(QDetail->fieldByName(QStringLiteral("NUM_ICOM"))->value());
    });
    DSCommunes = kit.dataSource(QStringLiteral("DSCommunes"), QCommunes);

    pcInter = own(new QTabWidget(panForm));
    pcInter->setObjectName(QStringLiteral("pcInter"));
    auto* pageInter = new QWidget(pcInter);
    pageInter->setObjectName(QStringLiteral("tsInterCommunalite"));
    // Creates a text box on the first page, bound to one column of QDetail; the caller adds what
    // is particular to it, such as a width.
    const auto edit = [&](const QString& name, const QString& column) {
        auto* made = own(new ui::DBEdit(pageInter));
        made->setObjectName(name);
        made->setDataSource(dsDetail);
        made->setDataField(column);
        return made;
    };
    edLibelle = edit(QStringLiteral("edLibelle"), QStringLiteral("LIBELLE_ICOM"));
    edNum = edit(QStringLiteral("edNum"), QStringLiteral("NUM_ICOM"));
    // Read-only from the start, which is why LockData() does not need to list this box.
    edNum->setReadOnly(true);
    edNum->setMaximumWidth(100);
    edNumAdm = edit(QStringLiteral("edNumAdm"), QStringLiteral("NUM_ADM_ICOM"));
    cbType = own(new ui::DBLookupComboBox(pageInter));
    cbType->setObjectName(QStringLiteral("cbType"));
    // The list side offers NUM_REF_SP values under their labels from QType, and the data side
    // stores the chosen one in the record's NUM_TYPE_ICOM.
    cbType->setListSource(DSType);
    cbType->setKeyField(QStringLiteral("NUM_REF_SP"));
    cbType->setListField(QStringLiteral("LIBELLE_REF_SP"));
    cbType->setDataSource(dsDetail);
    cbType->setDataField(QStringLiteral("NUM_TYPE_ICOM"));
    auto* form = new QFormLayout(pageInter);
    form->addRow(QStringLiteral("Nom de l'InterCommunalité"), edLibelle);
    form->addRow(QStringLiteral("N°RUO"), edNum);
    form->addRow(QStringLiteral("N° Administratif"), edNumAdm);
    form->addRow(QStringLiteral("Type d'InterCommunalité"), cbType);
    pcInter->addTab(pageInter, QStringLiteral("InterCommunalité"));

    auto* pageCommunes = new QWidget(pcInter);
    pageCommunes->setObjectName(QStringLiteral("tsCommunes"));
    gridCommunes = own(new TBMDBGrid(pageCommunes));
    gridCommunes->setObjectName(QStringLiteral("gridCommunes"));
    const std::pair<const char*, const char*> columns[] = {
        {"NUM_INSEE_COM_LIA", "N°INSEE Commune"}, {"NUM_ICOM_LIA", "N° InterCommunalité"}, {"LIBELLE_COM", "Commune"}};
    for (const auto& [field, title] : columns) {
        TDBGColumn* added = gridCommunes->Columns().Add();
        added->setFieldName(QLatin1String(field));
        added->Title()->SetCaption(QString::fromUtf8(title));
        added->SetWidth(150);
        // True for every column but the commune number, the one value the user types. NUM_ICOM_LIA
        // is set by the onNewRecord handler and LIBELLE_COM is read through the join.
        added->SetReadOnly(QLatin1String(field) != QLatin1String("NUM_INSEE_COM_LIA"));
    }
    gridCommunes->SetDataSource(DSCommunes);
    (new QVBoxLayout(pageCommunes))->addWidget(gridCommunes);
    pcInter->addTab(pageCommunes, QStringLiteral("Communes"));
    // Connected after both pages are added, since QTabWidget already emits currentChanged for the
    // first one, before the form is complete.
    connect(pcInter, &QTabWidget::currentChanged, this, [this](int index) { pageChanging(index); });

    (new QVBoxLayout(panForm))->addWidget(pcInter);
    resize(600, 400);
}

void TFAM021D::LockData(bool GrantCause)
{
    TFMainDetData::LockData(GrantCause);
    // Runs after the base class has done its own locking. The text boxes stay readable and can be
    // copied from, while the type box is disabled.
    for (ui::DBEdit* box : {edLibelle, edNumAdm})
        box->setReadOnly(true);
    cbType->setEnabled(false);
}

void TFAM021D::pageChanging(int index)
{
    // m_page is the last page accepted, while the widget already shows the new one. A refused move
    // from 0 to 1 sets the widget back to 0 with its signals blocked, and m_page is left as it
    // was; it advances only when ChangePage() agrees.
    if (index == m_page)
        return;
    if (!ChangePage()) {
        const QSignalBlocker quiet(pcInter);
        pcInter->setCurrentIndex(m_page);
        return;
    }
    m_page = index;
}

void TFAM021D::QDetailBeforePost()
{
    struct Limit {
        const char* field;
        const char* label;
        int length;
    };
    // Both limits are inclusive: an administrative number of 20 characters is accepted and one of
    // 21 throws, which stops the post. The labels are UTF-8 and are decoded with fromUtf8() so
    // that "N°" appears correctly in the message.
    static const Limit limits[] = {{"LIBELLE_ICOM", "Nom de l'InterCommunalité", 100},
                                   {"NUM_ADM_ICOM", "N° Administratif", 20}};
    for (const Limit& limit : limits) {
        db::Field* field = QDetail->fieldByName(QLatin1String(limit.field));
        // A null field is skipped, so neither text is mandatory here.
        if (!field->isNull() && field->asString().size() > limit.length)
            throw db::DatabaseError(tooLongMessage(QString::fromUtf8(limit.label), limit.length));
    }
}

/*
 * Builds a bare form over one GEN_INDIV record. One data source joins the query to the boxes, and
 * an update object writes the listed columns back. open() reads a record and then emits
 * recordLoaded, ok() posts and commits, close() rolls back. The record lives in the transaction
 * trDetail, so whatever attached code writes in that transaction is kept or lost together with it.
 * After ok() or close(), open() starts the transaction again.
 */
#include "ContactCardStandIn.h"

#include "platform/db/field.h"
#include "platform/ui/db_edit.h"

#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The boxes and the set clause of the update are both made from this list. A column left out,
// A_VALID_INDIV for instance, is read by the query but is not written back by a post.
const char* const kEditedColumns[] = {"IDENTIFICATION_ADR_INDIV",
                                      "CPLT_IDENT_ADR_INDIV",
                                      "RUE_INDIV",
                                      "LIEU_DIT_INDIV",
                                      "COD_POS_INDIV",
                                      "NUM_INSEE_COMMUNE_INDIV",
                                      "NUM_TEL_INDIV",
                                      "NUM_PORT_INDIV",
                                      "NUM_FAX_INDIV",
                                      "MAIL_INDIV",
                                      "NUM_SS_INDIV",
                                      "CLEF_SS_INDIV",
                                      "RIB_CODE_ET_INDIV",
                                      "RIB_CODE_GUICHET_INDIV",
                                      "RIB_COMPTE_INDIV",
                                      "RIB_CLEF_INDIV",
                                      "IBAN_INDIV"};

// The boxes of the " Adresse principale " group; the others are on the page.
const QStringList kMainAddress = {"IDENTIFICATION_ADR_INDIV", "CPLT_IDENT_ADR_INDIV", "RUE_INDIV",
                                  "LIEU_DIT_INDIV",           "COD_POS_INDIV",        "NUM_INSEE_COMMUNE_INDIV"};

} // namespace

ContactCardStandIn::ContactCardStandIn(std::unique_ptr<db::Database> connection) : database(std::move(connection))
{
    setObjectName(QStringLiteral("AM009C"));
    trDetail = new db::Transaction(database.get(), this);
    QDetail = new db::Query(database.get(), trDetail, this);
    QDetail->setObjectName(QStringLiteral("QDetail"));
    QDetail->setSql(QStringList{QStringLiteral("select * "), QStringLiteral("from GEN_INDIV"),
                                QStringLiteral("where NUM_INDIV=:pNUM_INDIV"),
                                QStringLiteral("and SEQ_INDIV=:pSEQ_INDIV")});
    upDetail = new db::UpdateSQL(this);
    QStringList assignments;
    for (const char* column : kEditedColumns)
        assignments << QLatin1String(column) + QStringLiteral(" = :") + QLatin1String(column);
    upDetail->setModifySQL(QStringLiteral("update GEN_INDIV set ") + assignments.join(QStringLiteral(", "))
                           + QStringLiteral(" where NUM_INDIV = :OLD_NUM_INDIV and SEQ_INDIV = :OLD_SEQ_INDIV"));
    QDetail->setUpdateObject(upDetail);
    dsDetail = new db::DataSource(QDetail, this);

    auto* layout = new QVBoxLayout(this);
    tsIndiv = new QWidget(this);
    tsIndiv->setObjectName(QStringLiteral("tsIndiv"));
    auto* address = new QGroupBox(QStringLiteral(" Adresse principale "), tsIndiv);
    // addEdit() adds to the layout its page already has, so the group and the page get theirs
    // before the loop below.
    new QVBoxLayout(address);
    (new QVBoxLayout(tsIndiv))->addWidget(address);
    for (const char* column : kEditedColumns)
        addEdit(kMainAddress.contains(QLatin1String(column)) ? address : tsIndiv, QLatin1String(column));
    // No click is connected in this class: the buttons are there to be found by object name.
    for (const char* name : {"btVerifINSEE", "btVerifBanque", "btVerifIBAN", "btValider", "btReattrib"}) {
        auto* button = new QPushButton(QLatin1String(name), tsIndiv);
        button->setObjectName(QLatin1String(name));
        tsIndiv->layout()->addWidget(button);
    }
    tsAdresses = new QWidget(this);
    tsAdresses->setObjectName(QStringLiteral("tsAdresses"));
    layout->addWidget(tsIndiv);
    layout->addWidget(tsAdresses);
}

ContactCardStandIn::~ContactCardStandIn()
{
    // The database member is destroyed right after this body, while the transaction, a child
    // object, goes later in QWidget's destructor. An open transaction is therefore ended here,
    // while its connection still exists.
    if (trDetail->active())
        trDetail->rollback();
}

void ContactCardStandIn::addEdit(QWidget* page, const QString& fieldName)
{
    auto* box = new ui::DBEdit(page);
    box->setObjectName(QStringLiteral("ed") + fieldName);
    box->setDataSource(dsDetail);
    box->setDataField(fieldName);
    page->layout()->addWidget(box);
}

void ContactCardStandIn::open(int number, int sequence)
{
    QDetail->close();
    // The last ok() or close() may have ended the transaction, so it is started again if need be
    // before the query opens.
    trDetail->ensureStarted();
    QDetail->setParam(QStringLiteral("pNUM_INDIV"), number);
    QDetail->setParam(QStringLiteral("pSEQ_INDIV"), sequence);
    QDetail->open();
    // Emitted last, so that listeners find the new record already open.
    emit recordLoaded();
}

void ContactCardStandIn::ok()
{
    if (QDetail->isEditing())
        QDetail->post();
    trDetail->commit();
}

void ContactCardStandIn::close()
{
    // Hides QWidget::close(): this one ends the transaction and leaves the widget as it is.
    trDetail->rollback();
}

ui::DBEdit* ContactCardStandIn::edit(const QString& fieldName) const
{
    return findChild<ui::DBEdit*>(QStringLiteral("ed") + fieldName);
}

QString ContactCardStandIn::value(const QString& fieldName) const
{
    // Reads the query's field, not the text of the box.
    return QDetail->fieldByName(fieldName)->asString();
}

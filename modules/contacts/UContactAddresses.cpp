/*
 * Manages the secondary addresses of a contact card: the selector, the edit boxes, the commune
 * list and the buttons that add, copy, paste and delete. The card calls openAddresses to read the
 * addresses of the contact in m_detail; from then on m_rules reports each change of record or
 * field, which refreshes the selector or applies the postal code rule. Additions and deletions go
 * through QAdresses into the card's transaction, followed by a new reading. Three flags,
 * m_showing, m_postalRuleOff and m_pasting, hold these reactions back while the code itself moves
 * or fills the record.
 */
#include "modules/contacts/UContactAddresses.h"

#include "modules/contacts/UAddressActions.h"
#include "modules/contacts/UAddressBlock.h"
#include "modules/contacts/UCommuneBox.h"
#include "modules/contacts/UContactCardWidgets.h"
#include "modules/contacts/UMainAddressTools.h"

#include "platform/db/database_error.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/message_service.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QWidget>

namespace {

// The order counts: entry n takes line n + 1 of the main address's block in addAddress. The insert
// and update statements are built from the same table, so a column added here is written by both.
const char* const kAddressColumns[] = {"IDENTITE_DEST_ADR",    "IDENTIFICATION_ADR", "CPLT_IDENT_ADR",
                                       "NUM_ET_RUE_ADR",       "CPLT_RUE_ADR",       "COD_POS_ADR",
                                       "NUM_INSEE_COMMUNE_ADR"};

// An empty prefix gives the column names, ":" the matching parameters, in the same order.
QString columnList(const QString& prefix)
{
    QStringList names;
    for (const char* name : kAddressColumns)
        names << prefix + QLatin1String(name);
    return names.join(QStringLiteral(", "));
}

// The update also sets NUM_CAT_ADR, so the row is found by separately named OLD_ parameters and
// not by the new category.
const QString kKeyWhere = QStringLiteral(" where NUM_CAT_ADR = :OLD_NUM_CAT_ADR and NUM_INDIV_ADR = :OLD_NUM_INDIV_ADR "
                                         "and SEQ_INDIV_ADR = :OLD_SEQ_INDIV_ADR");

} // namespace

// The transaction, the detail query and the main address tools are kept by reference and must
// outlive this object, which belongs to the card.
TContactAddresses::TContactAddresses(QWidget* card, db::Transaction& transaction, db::Query& detail,
                                     TMainAddressTools& main, const QString& departmentCode)
    : QObject(card),
      m_card(card),
      m_transaction(transaction),
      m_detail(detail),
      m_main(main)
{
    setObjectName(QStringLiteral("ContactAddresses"));
    QAdresses = new db::Query(detail.database(), &transaction, this);
    QAdresses->setObjectName(QStringLiteral("QAdresses"));
    // Read from the view, which also supplies LIB_CAT_ADR, but written to GEN_INDIV_ADRESSE by the
    // statements of upAdresses.
    QAdresses->setSql(QStringList{QStringLiteral("SELECT *"), QStringLiteral("FROM V_GEN_INDIV_ADRESSE"),
                                  QStringLiteral("WHERE NUM_INDIV_ADR = :NUM_INDIV"),
                                  QStringLiteral("AND SEQ_INDIV_ADR = :SEQ_INDIV")});
    upAdresses = new db::UpdateSQL(this);
    upAdresses->setObjectName(QStringLiteral("upAdresses"));
    upAdresses->setInsertSQL(
        QStringLiteral("insert into GEN_INDIV_ADRESSE (NUM_CAT_ADR, NUM_INDIV_ADR, SEQ_INDIV_ADR, ") + columnList({})
        + QStringLiteral(") values (:NUM_CAT_ADR, :NUM_INDIV_ADR, :SEQ_INDIV_ADR, ") + columnList(QStringLiteral(":"))
        + QStringLiteral(")"));
    QStringList assignments;
    for (const char* name : kAddressColumns)
        assignments << QLatin1String(name) + QStringLiteral(" = :") + QLatin1String(name);
    upAdresses->setModifySQL(QStringLiteral("update GEN_INDIV_ADRESSE set NUM_CAT_ADR = :NUM_CAT_ADR, ")
                             + assignments.join(QStringLiteral(", ")) + kKeyWhere);
    upAdresses->setDeleteSQL(QStringLiteral("delete from GEN_INDIV_ADRESSE") + kKeyWhere);
    QAdresses->setUpdateObject(upAdresses);
    // The contact's key is stamped at every post, so addAddress has only the category and the
    // texts to set, and a row goes to the contact shown in m_detail at that moment.
    QAdresses->events.beforePost = [this](db::DataSet& addresses) {
        addresses.fieldByName(QStringLiteral("NUM_INDIV_ADR"))
            ->setValue(m_detail.fieldByName(QStringLiteral("NUM_INDIV"))->value());
        addresses.fieldByName(QStringLiteral("SEQ_INDIV_ADR"))
            ->setValue(m_detail.fieldByName(QStringLiteral("SEQ_INDIV"))->value());
    };
    DSAdresses = new db::DataSource(QAdresses, this);
    DSAdresses->setObjectName(QStringLiteral("DSAdresses"));

    refAdrDispo = new db::Query(detail.database(), &transaction, this);
    refAdrDispo->setObjectName(QStringLiteral("refAdrDispo"));
    // Offers only the categories this contact version does not use yet. The rest of the class
    // finds an address by its category alone, so a category must not occur twice.
    refAdrDispo->setSql(QStringList{QStringLiteral("select NUM_REF_SP, LIBELLE_REF_SP from REF_SP"),
                                    QStringLiteral("where NUM_CAT_REF_SP = 108 and VUE_REF_SP = 1"),
                                    QStringLiteral("and NUM_REF_SP not in (select NUM_CAT_ADR from GEN_INDIV_ADRESSE"),
                                    QStringLiteral("where NUM_INDIV_ADR = :NUM_INDIV and SEQ_INDIV_ADR = :SEQ_INDIV)"),
                                    QStringLiteral("order by ORDER_REF_SP")});

    QCommuneAdr = new db::Query(detail.database(), &transaction, this);
    QCommuneAdr->setObjectName(QStringLiteral("QCommuneAdr"));
    DSCommuneAdr = new db::DataSource(QCommuneAdr, this);
    DSCommuneAdr->setObjectName(QStringLiteral("DSCommuneAdr"));
    m_communes = std::make_unique<TCommuneLookup>(*QCommuneAdr, departmentCode);

    // Tag 125: opened by these tools, not by the card's refresh of its datasets.
    for (db::Query* query : {QAdresses, refAdrDispo, QCommuneAdr}) {
        query->setTag(125);
        TContactCardWidgets::registerComponent(card, query);
    }

    // May be null: the page's widgets are then looked for on the whole card, and the new panel
    // stays hidden.
    tsAdresses = card->findChild<QWidget*>(QStringLiteral("tsAdresses"));
    buildPage();
    connectButtons();

    // Made after the page, because its reactions use the selector, the commune box and m_communes.
    m_rules = new db::DataSource(QAdresses, this);
    // A field means that one value changed; no field means the record or the whole set did.
    m_rules->onDataChange = [this](db::DataSource&, db::Field* field) {
        if (field)
            fieldChanged(field);
        else
            shownAddressChanged();
    };
}

TContactAddresses::~TContactAddresses() = default;

// Takes over the widgets the card already has, found by object name or data field, and makes the
// missing ones in m_panel. Either way they carry the same names, which connectButtons relies on
// afterwards.
void TContactAddresses::buildPage()
{
    QWidget* page = tsAdresses ? tsAdresses : m_card;
    lkAdresses = page->findChild<QComboBox*>(QStringLiteral("lkAdresses"));
    m_panel = new QWidget(page);
    m_panel->setObjectName(QStringLiteral("pnlAdresses"));
    auto* grid = new QGridLayout(m_panel);
    if (!lkAdresses) {
        lkAdresses = new QComboBox(m_panel);
        lkAdresses->setObjectName(QStringLiteral("lkAdresses"));
        grid->addWidget(new QLabel(QStringLiteral("Type d'adresse :"), m_panel), 0, 0);
        grid->addWidget(lkAdresses, 0, 1);
    }
    // Qt emits activated for a choice by the user, not for setCurrentIndex, so filling the
    // selector does not move the record. Each item carries its category number as data.
    connect(lkAdresses, &QComboBox::activated, this, [this](int index) {
        if (!m_showing && index >= 0)
            QAdresses->locate(QStringLiteral("NUM_CAT_ADR"), lkAdresses->itemData(index));
    });
    bindBox(QStringLiteral("IDENTITE_DEST_ADR"), QStringLiteral("Identité destinataire :"),
            QStringLiteral("Civilité - titre - prénom - nom"), 1);
    bindBox(QStringLiteral("IDENTIFICATION_ADR"), QStringLiteral("Point de remise :"), {}, 2);
    bindBox(QStringLiteral("CPLT_IDENT_ADR"), QStringLiteral("Cplt de loc. :"), {}, 3);
    bindBox(QStringLiteral("NUM_ET_RUE_ADR"), QStringLiteral("N° et rue :"), {}, 4);
    bindBox(QStringLiteral("CPLT_RUE_ADR"), QStringLiteral("Cplt loc. voie :"), {}, 5);
    bindBox(QStringLiteral("COD_POS_ADR"), QStringLiteral("CP et commune :"), QStringLiteral("Code postal"), 6);
    // The last box is the postal code only right here, just after its bindBox call.
    QWidget* postalCode = m_boxes.last();
    if (auto* box = qobject_cast<QLineEdit*>(postalCode))
        TContactCardWidgets::fitPostalCode(box);

    lkCommuneAdr = new TCommuneBox(m_panel);
    lkCommuneAdr->setObjectName(QStringLiteral("lkCommuneAdr"));
    lkCommuneAdr->setListSource(DSCommuneAdr);
    lkCommuneAdr->setDataSource(DSAdresses);
    lkCommuneAdr->setDataField(QStringLiteral("NUM_INSEE_COMMUNE_ADR"));
    // Opening a record lists only the rows of its own INSEE number, often a single one. With at
    // most one row, the list is built again for the typed code so that there is something to
    // choose from; a longer list is kept. Without an address, the department's communes are
    // listed.
    lkCommuneAdr->beforeDropDown = [this](TCommuneBox&) {
        if (!QCommuneAdr->active() || QCommuneAdr->recordCount() <= 1)
            m_communes->listForPostalCode(hasAddress() ? fieldText("COD_POS_ADR") : QString());
    };
    // Three cases: a plain edit on the commune column gives its place to the box; otherwise a
    // postal code box made here shares its row with it; otherwise the postal code sits elsewhere
    // on the card and the commune takes row 6 alone.
    if (const QList<ui::DBEdit*> plain = TContactCardWidgets::editsOf(page, QStringLiteral("NUM_INSEE_COMMUNE_ADR"));
        !plain.isEmpty())
        TContactCardWidgets::replace(plain.first(), lkCommuneAdr);
    else if (postalCode->parentWidget() == m_panel) {
        // The postal code and the commune side by side, as on the main address.
        grid->removeWidget(postalCode);
        auto* row = new QHBoxLayout;
        row->addWidget(postalCode);
        row->addWidget(lkCommuneAdr, 1);
        grid->addLayout(row, 6, 1);
    } else
        grid->addWidget(lkCommuneAdr, 6, 1);
    // Listed with the edits, so that enableBoxes covers it too.
    m_boxes << lkCommuneAdr;

    auto* buttons = new QHBoxLayout;
    grid->addLayout(buttons, 7, 0, 1, 2);
    const struct {
        const char* name;
        const char* text;
    } kButtons[] = {{"AdvGlowButton6", "Localiser"},
                    {"AdvGlowButton7", "Copier l'adresse pour Word"},
                    {"AdvGlowButton8", "Copier"},
                    {"AdvGlowButton9", "Coller"},
                    {"delAdr", "Supprimer"}};
    // A button found on the page keeps its own text and place; only missing ones are made.
    for (const auto& button : kButtons) {
        if (page->findChild<QAbstractButton*>(QLatin1String(button.name)))
            continue;
        auto* made = new QPushButton(QString::fromUtf8(button.text), m_panel);
        made->setObjectName(QLatin1String(button.name));
        buttons->addWidget(made);
    }
    if (auto* copy = page->findChild<QAbstractButton*>(QStringLiteral("AdvGlowButton8")))
        copy->setToolTip(QStringLiteral("Copier l'adresse"));
    if (auto* paste = page->findChild<QAbstractButton*>(QStringLiteral("AdvGlowButton9")))
        paste->setToolTip(QStringLiteral("Coller l'adresse"));

    popAddAdr = new QMenu(m_panel);
    popAddAdr->setObjectName(QStringLiteral("popAddAdr"));
    mnuAddAdr = popAddAdr->addMenu(QStringLiteral("Ajouter une adresse..."));
    mnuAddAdr->setObjectName(QStringLiteral("mnuAddAdr"));
    mnuDupAdr = popAddAdr->addMenu(QStringLiteral("Dupliquer l'adresse principale vers..."));
    mnuDupAdr->setObjectName(QStringLiteral("mnuDupAdr"));
    // The submenus are filled each time the menu opens, as the free categories change with every
    // addition and deletion.
    connect(popAddAdr, &QMenu::aboutToShow, this, &TContactAddresses::popAddAdrPopup);
    QAbstractButton* add = page->findChild<QAbstractButton*>(QStringLiteral("btAddAdr"));
    // Without a button named btAddAdr, the first one reading "Ajouter" is taken. The "&" of its
    // keyboard shortcut is removed for the comparison only, from a copy of the text.
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
        if (!add && button->text().remove(QLatin1Char('&')) == QLatin1String("Ajouter"))
            add = button;
    if (!add) {
        auto* made = new QToolButton(m_panel);
        made->setObjectName(QStringLiteral("btAddAdr"));
        made->setText(QStringLiteral("Ajouter"));
        made->setToolButtonStyle(Qt::ToolButtonTextOnly);
        buttons->addWidget(made);
        add = made;
    }
    add->setToolTip(QStringLiteral("Ajouter une adresse secondaire"));
    if (auto* tool = qobject_cast<QToolButton*>(add)) {
        // The button has no action of its own, so a plain click opens the menu at once.
        tool->setPopupMode(QToolButton::InstantPopup);
        tool->setMenu(popAddAdr);
    } else if (auto* push = qobject_cast<QPushButton*>(add)) {
        push->setMenu(popAddAdr);
    }
    buttons->addStretch();
    // A card without the page keeps the tools out of sight.
    if (tsAdresses) {
        TContactCardWidgets::addToLayout(tsAdresses, m_panel);
        // The fields keep their height; the page's free space stays below them.
        if (auto* column = qobject_cast<QBoxLayout*>(tsAdresses->layout()))
            column->addStretch(1);
    } else
        m_panel->hide();
    // Nothing can be typed until showCategories finds an address.
    enableBoxes(false);
}

// Binds the card's edit for the column if there is one, otherwise makes a labelled one on the
// given row. It needs m_panel with its grid in place, as the cast of the layout is unchecked.
void TContactAddresses::bindBox(const QString& fieldName, const QString& label, const QString& hint, int row)
{
    QWidget* page = tsAdresses ? tsAdresses : m_card;
    QList<ui::DBEdit*> found = TContactCardWidgets::editsOf(page, fieldName);
    ui::DBEdit* box = found.isEmpty() ? nullptr : found.first();
    if (!box) {
        box = new ui::DBEdit(m_panel);
        box->setObjectName(QStringLiteral("ed") + fieldName);
        box->setDataField(fieldName);
        auto* grid = static_cast<QGridLayout*>(m_panel->layout());
        grid->addWidget(new QLabel(label, m_panel), row, 0);
        grid->addWidget(box, row, 1);
    }
    box->setDataSource(DSAdresses);
    if (!hint.isEmpty())
        box->setPlaceholderText(hint);
    m_boxes << box;
}

// Runs after buildPage, which has made the missing buttons; a name not found is passed over.
void TContactAddresses::connectButtons()
{
    QWidget* page = tsAdresses ? tsAdresses : m_card;
    const struct {
        const char* name;
        void (TContactAddresses::*handler)();
    } kHandlers[] = {{"AdvGlowButton6", &TContactAddresses::AdvGlowButton6Click},
                     {"AdvGlowButton7", &TContactAddresses::AdvGlowButton7Click},
                     {"AdvGlowButton8", &TContactAddresses::AdvGlowButton8Click},
                     {"AdvGlowButton9", &TContactAddresses::AdvGlowButton9Click},
                     {"delAdr", &TContactAddresses::delAdrClick}};
    for (const auto& entry : kHandlers)
        if (auto* button = page->findChild<QAbstractButton*>(QLatin1String(entry.name)))
            connect(button, &QAbstractButton::clicked, this, entry.handler);
}

QString TContactAddresses::fieldText(const char* name) const
{
    return QAdresses->fieldByName(QLatin1String(name))->asString();
}

bool TContactAddresses::hasAddress() const
{
    // An inactive query is ruled out before its rows are asked for.
    return QAdresses->active() && !QAdresses->isEmpty();
}

void TContactAddresses::enableBoxes(bool enabled)
{
    lkAdresses->setEnabled(enabled);
    for (QWidget* box : m_boxes)
        box->setEnabled(enabled);
}

void TContactAddresses::openAddresses()
{
    // Reading the addresses again must not throw away the one being edited:
    // it goes into the card's transaction like the others.
    if (QAdresses->active() && QAdresses->isEditing())
        QAdresses->post();
    QAdresses->close();
    // Without a contact the query stays closed; the selector is emptied and the boxes disabled.
    if (!m_detail.active() || m_detail.isEmpty()) {
        showCategories();
        return;
    }
    // The transaction has to run before the query opens, and both key values are bound again
    // because the card may have moved to another contact or version.
    m_transaction.ensureStarted();
    QAdresses->setParam(QStringLiteral("NUM_INDIV"), m_detail.fieldByName(QStringLiteral("NUM_INDIV"))->value());
    QAdresses->setParam(QStringLiteral("SEQ_INDIV"), m_detail.fieldByName(QStringLiteral("SEQ_INDIV"))->value());
    QAdresses->open();
    QAdresses->fetchAll();
    QAdresses->first();
    // Called directly, so that the selector and the commune list match the first address whatever
    // notifications the opening gave.
    shownAddressChanged();
}

// Refills the selector by walking through all the addresses, then returns to the one shown and
// selects its category. With no address it is left empty and the boxes are disabled.
void TContactAddresses::showCategories()
{
    // Moving through the rows can notify m_rules, which would call this method again from within
    // its own loop; shownAddressChanged returns while the flag is set. The rollback resets it on
    // every way out, exceptions included.
    const QScopedValueRollback<bool> showing(m_showing, true);
    lkAdresses->clear();
    const bool any = hasAddress();
    if (any) {
        // The walk ends past the last row, so the place is kept first. Controls are disabled
        // meanwhile so that the boxes do not follow each step.
        const db::Bookmark shown = QAdresses->bookmark();
        QAdresses->disableControls();
        for (QAdresses->first(); !QAdresses->eof(); QAdresses->next())
            lkAdresses->addItem(fieldText("LIB_CAT_ADR"),
                                QAdresses->fieldByName(QStringLiteral("NUM_CAT_ADR"))->value());
        QAdresses->gotoBookmark(shown);
        QAdresses->enableControls();
        // Selected by category number, not by position or label.
        lkAdresses->setCurrentIndex(
            lkAdresses->findData(QAdresses->fieldByName(QStringLiteral("NUM_CAT_ADR"))->value()));
    }
    enableBoxes(any);
}

void TContactAddresses::shownAddressChanged()
{
    // During an edit the commune list may already follow a newly typed postal code; listing by the
    // stored INSEE number would replace it.
    if (m_showing || QAdresses->isEditing())
        return;
    showCategories();
    if (hasAddress())
        m_communes->listForInsee(fieldText("NUM_INSEE_COMMUNE_ADR"));
}

// Applies the postal code rule to a change of COD_POS_ADR: list the communes of the new code, then
// set the commune if there is exactly one, or open the list for a choice. Other fields are
// ignored, and so is every change while addAddress copies the main address.
void TContactAddresses::fieldChanged(db::Field* field)
{
    if (m_postalRuleOff || field->fieldName().toUpper() != QLatin1String("COD_POS_ADR"))
        return;
    const QString code = field->asString();
    const bool listed = QCommuneAdr->active() && !QCommuneAdr->isEmpty();
    // An empty code leaves the commune and its list alone. A code equal to the first listed row's
    // is already served: with 35200 listed, setting 35200 again neither queries nor opens the
    // popup.
    if (code.isEmpty() || (listed && QCommuneAdr->fieldByName(QStringLiteral("CODE_POSTAL"))->asString() == code))
        return;
    m_communes->listForPostalCode(code);
    // A paste sets the commune itself.
    if (m_pasting)
        return;
    // The one commune of a whole postal code is the address's, not a suggestion left in grey.
    if (QCommuneAdr->recordCount() == 1
        && QCommuneAdr->fieldByName(QStringLiteral("CODE_POSTAL_CHAR"))->asString() == code) {
        const QVariant insee = QCommuneAdr->fieldByName(QStringLiteral("NUM_INSEE"))->value();
        // Written only when it differs, which spares a needless change of the record.
        if (fieldText("NUM_INSEE_COMMUNE_ADR") != insee.toString())
            QAdresses->fieldByName(QStringLiteral("NUM_INSEE_COMMUNE_ADR"))->setValue(insee);
        return;
    }
    // None or several communes, or one with another code: the choice is left to the user. Opening
    // the popup passes through beforeDropDown, which lists again if there is at most one row.
    lkCommuneAdr->setFocus();
    lkCommuneAdr->showPopup();
}

void TContactAddresses::popAddAdrPopup()
{
    // Closed and run again at each opening, since an address added or deleted changes which
    // categories are free.
    refAdrDispo->close();
    m_transaction.ensureStarted();
    refAdrDispo->setParam(QStringLiteral("NUM_INDIV"), m_detail.fieldByName(QStringLiteral("NUM_INDIV"))->value());
    refAdrDispo->setParam(QStringLiteral("SEQ_INDIV"), m_detail.fieldByName(QStringLiteral("SEQ_INDIV"))->value());
    refAdrDispo->open();
    refAdrDispo->fetchAll();
    mnuAddAdr->clear();
    mnuDupAdr->clear();
    const bool anyFree = !refAdrDispo->isEmpty();
    // With every category taken, both submenus are greyed instead of opening empty.
    mnuAddAdr->setEnabled(anyFree);
    mnuDupAdr->setEnabled(anyFree);
    for (refAdrDispo->first(); !refAdrDispo->eof(); refAdrDispo->next()) {
        const int category = refAdrDispo->fieldByName(QStringLiteral("NUM_REF_SP"))->asInteger();
        const QString label = refAdrDispo->fieldByName(QStringLiteral("LIBELLE_REF_SP"))->asString();
        // The category is captured by value because the query moves on to the next row. The two
        // actions differ only in whether the main address is copied.
        QAction* add = mnuAddAdr->addAction(label, this, [this, category] { addAddress(category, false); });
        add->setData(category);
        QAction* duplicate = mnuDupAdr->addAction(label, this, [this, category] { addAddress(category, true); });
        duplicate->setData(category);
    }
}

// Adds an address of the given category, blank or filled from the main one, and posts it at once.
// A failure cancels the new row and passes the exception on to the caller.
void TContactAddresses::addAddress(int category, bool duplicateMain)
{
    if (!QAdresses->active())
        openAddresses();
    QAdresses->append();
    QAdresses->fieldByName(QStringLiteral("NUM_CAT_ADR"))->setValue(category);
    try {
        if (duplicateMain) {
            const QStringList main = m_main.blockLines();
            const QScopedValueRollback<bool> ruleOff(m_postalRuleOff, true);
            for (int line = 1; line <= 7; ++line)
                setFitted(kAddressColumns[line - 1], main.at(line));
        }
        QAdresses->post();
    } catch (const std::exception&) {
        // A row left half-added would make every later save of the card fail.
        QAdresses->cancel();
        throw;
    }
    // Read again so that the new row gets its label from the view. The reading ends on the first
    // address, hence the locate that follows, and the selector is then set to the new category.
    openAddresses();
    QAdresses->locate(QStringLiteral("NUM_CAT_ADR"), category);
    showCategories();
    // The postal code rule was off during the copy, so its communes are listed now.
    if (duplicateMain)
        m_communes->listForPostalCode(fieldText("COD_POS_ADR"));
}

void TContactAddresses::setFitted(const char* column, const QString& text)
{
    // The main address's street lines are longer than a secondary address's:
    // the copy keeps what its column holds.
    db::Field* field = QAdresses->fieldByName(QLatin1String(column));
    const QString fitted = field->size() > 0 ? text.left(field->size()) : text;
    // An empty line is stored as null, not as an empty text.
    field->setValue(fitted.isEmpty() ? QVariant() : QVariant(fitted));
}

void TContactAddresses::delAdrClick()
{
    if (!hasAddress())
        return;
    // The question quotes the category's label, so the user sees which of the addresses will go.
    if (!ui::messages().confirm(QStringLiteral("Etes-vous sur de vouloir supprimer l'adresse") + QStringLiteral(" ")
                                + QStringLiteral("\"") + fieldText("LIB_CAT_ADR") + QStringLiteral("\"")
                                + QStringLiteral(" ?")))
        return;
    QAdresses->remove();
    // The categories and the boxes are rebuilt from what remains; with no address left, the boxes
    // are disabled.
    openAddresses();
}

void TContactAddresses::AdvGlowButton6Click()
{
    // The commune's name comes from the box, as the record's own column holds its INSEE number.
    if (hasAddress())
        TAddressActions::locate(fieldText("NUM_ET_RUE_ADR"), fieldText("COD_POS_ADR"), lkCommuneAdr->text());
}

void TContactAddresses::AdvGlowButton7Click()
{
    if (!hasAddress())
        return;
    // The procedure gets only the contact's key and the category, so the text comes from the
    // database and not from what is typed in the boxes.
    TAddressActions::setClipboardText(TAddressActions::postalText(
        *m_detail.database(), m_transaction, m_detail.fieldByName(QStringLiteral("NUM_INDIV"))->value(),
        m_detail.fieldByName(QStringLiteral("SEQ_INDIV"))->value(),
        QAdresses->fieldByName(QStringLiteral("NUM_CAT_ADR"))->asInteger()));
}

void TContactAddresses::AdvGlowButton8Click()
{
    // Built from the record's fields as a block, which the paste button here or on a main address
    // can read back.
    if (hasAddress())
        TAddressActions::setClipboardText(TAddressBlock::text(TAddressBlock::secondaryLines(*QAdresses)));
}

void TContactAddresses::AdvGlowButton9Click()
{
    const QStringList lines = TAddressActions::clipboardLines();
    // A clipboard without the block's header, or a card without an address, leaves everything as
    // it is, with no message.
    if (!TAddressBlock::isBlock(lines) || !hasAddress())
        return;
    // While this is set, fieldChanged still lists the communes of the pasted code, but neither
    // sets the commune nor opens the popup.
    const QScopedValueRollback<bool> pasting(m_pasting, true);
    try {
        // The record is left in edit mode, not posted, so the user can still correct it. After a
        // failure the values already set remain in it; exceptions of other types than the two
        // caught here pass through.
        TAddressBlock::pasteSecondary(lines, *QAdresses, [this] { m_communes->listForPostalCode(QString()); });
    } catch (const TAddressBlock::ShortBlock&) {
        ui::messages().warning(QStringLiteral("Impossible de coller le contenu du presse-papier dans \r\nl'adresse !"));
    } catch (const db::DatabaseError&) {
        ui::messages().warning(QStringLiteral("Impossible de coller le contenu du presse-papier dans \r\nl'adresse !"));
    }
}

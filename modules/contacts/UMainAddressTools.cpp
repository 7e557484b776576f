/*
 * Keeps the postal code and the commune of a contact card's main address in step, and copies or
 * pastes that address through the clipboard. The constructor swaps the plain commune boxes for
 * drop-downs, wires the buttons and puts a data source of its own on the detail query; each field
 * change then goes through fieldChanged to one of the two rules. Both rules, the drop-downs and
 * the paste share the rows and the current position of QCommune, which m_communes fills.
 * recordOpened has to follow the opening of a record, so that the list holds that record's
 * commune. During a paste, m_pasting holds back the part of the postal code rule that chooses a
 * commune.
 */
#include "modules/contacts/UMainAddressTools.h"

#include "modules/contacts/UAddressActions.h"
#include "modules/contacts/UAddressBlock.h"
#include "modules/contacts/UCommuneBox.h"
#include "modules/contacts/UContactCardWidgets.h"

#include "platform/db/database_error.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/message_service.h"

#include <QAbstractButton>
#include <QScopedValueRollback>
#include <QWidget>

namespace {

// Pairs a column with its placeholder. The field is read as Latin-1 and the text as UTF-8, so
// accents belong in the text alone.
struct Hint {
    const char* field;
    const char* text;
};

const Hint kHints[] = {
    {"IDENTIFICATION_ADR_INDIV", "N° d'appartement ou de boite à lettres - étage -  couloir - escalier"},
    {"CPLT_IDENT_ADR_INDIV", "Entrée - bâtiment - immeuble - résidence ..."},
    {"RUE_INDIV", "N° et libellé de la voie"},
    {"LIEU_DIT_INDIV", "Poste restante - BP - Lieu-dit"},
    {"COD_POS_INDIV", "Code postal"},
};

} // namespace

// The card becomes the QObject parent, so the tools go when it goes. The transaction and the
// detail query are kept by reference and must outlive this object. QCommune is created first
// because the data source and the lookup are both built on it.
TMainAddressTools::TMainAddressTools(QWidget* card, db::Transaction& transaction, db::Query& detail,
                                     const QString& departmentCode)
    : QObject(card),
      m_card(card),
      m_transaction(transaction),
      m_detail(detail)
{
    setObjectName(QStringLiteral("MainAddressTools"));
    QCommune = new db::Query(detail.database(), &transaction, this);
    QCommune->setObjectName(QStringLiteral("QCommune"));
    DSCommune = new db::DataSource(QCommune, this);
    DSCommune->setObjectName(QStringLiteral("DSCommune"));
    m_communes = std::make_unique<TCommuneLookup>(*QCommune, departmentCode);
    TContactCardWidgets::registerComponent(card, QCommune);

    for (const Hint& hint : kHints)
        for (ui::DBEdit* box : TContactCardWidgets::editsOf(card, QLatin1String(hint.field)))
            box->setPlaceholderText(QString::fromUtf8(hint.text));
    // This pass comes before the search for existing drop-downs: it fills m_communeBoxes, which is
    // how the next loop recognises the new boxes and passes over them.
    for (ui::DBEdit* box : TContactCardWidgets::editsOf(card, QStringLiteral("NUM_INSEE_COMMUNE_INDIV")))
        putCommuneBox(box);
    // A card that already has a drop-down on the column gets the list only.
    for (auto* box : card->findChildren<ui::DBLookupComboBox*>())
        if (!m_communeBoxes.contains(box)
            && box->dataLink().fieldName().compare(QStringLiteral("NUM_INSEE_COMMUNE_INDIV"), Qt::CaseInsensitive)
                == 0) {
            box->setListSource(DSCommune);
            box->setKeyField(QStringLiteral("NUM_INSEE"));
            box->setListField(QStringLiteral("LIBELLE"));
            m_communeBoxes << box;
        }
    // Each postal code box marks one address group, so a card with the address on two pages gets a
    // set of buttons on both.
    for (ui::DBEdit* box : TContactCardWidgets::editsOf(card, QStringLiteral("COD_POS_INDIV")))
        fitAddressGroup(box);

    // A separate source on the same query lets the rules hear of changes whichever box made them.
    // A notification without a field is ignored, since the rules depend on which column changed.
    m_rules = new db::DataSource(&detail, this);
    m_rules->onDataChange = [this](db::DataSource&, db::Field* field) {
        if (field)
            fieldChanged(field);
    };
}

TMainAddressTools::~TMainAddressTools() = default;

// The new box takes the parent and the data source of the edit, so both are read before the
// replacement, after which the edit is not touched again.
void TMainAddressTools::putCommuneBox(ui::DBEdit* edit)
{
    auto* box = new TCommuneBox(edit->parentWidget());
    box->setObjectName(QStringLiteral("lkCommune"));
    box->setListSource(DSCommune);
    box->setDataSource(edit->dataSource());
    box->setDataField(QStringLiteral("NUM_INSEE_COMMUNE_INDIV"));
    box->beforeDropDown = [this](TCommuneBox& dropping) { communeDropping(dropping); };
    TContactCardWidgets::replace(edit, box);
    m_communeBoxes << box;
}

// Works on the parent widget of the postal code box, where buttons already present under these
// names are reused and the others are added.
void TMainAddressTools::fitAddressGroup(QWidget* postalCodeBox)
{
    QWidget* group = postalCodeBox->parentWidget();
    connect(findOrAddButton(group, QStringLiteral("btLocate"), QStringLiteral("Localiser"), {}),
            &QAbstractButton::clicked, this, &TMainAddressTools::btLocateClick);
    connect(findOrAddButton(group, QStringLiteral("BitBtn1"), QStringLiteral("Copie Word"),
                            QStringLiteral("Utilisez ensuite la fonction coller de Word pour coller l'adresse")),
            &QAbstractButton::clicked, this, &TMainAddressTools::BitBtn1Click);
    connect(
        findOrAddButton(group, QStringLiteral("btCopy"), QStringLiteral("Copier"), QStringLiteral("Copier l'adresse")),
        &QAbstractButton::clicked, this, &TMainAddressTools::btCopyClick);
    connect(
        findOrAddButton(group, QStringLiteral("btPaste"), QStringLiteral("Coller"), QStringLiteral("Coller l'adresse")),
        &QAbstractButton::clicked, this, &TMainAddressTools::btPasteClick);
}

// An empty hint leaves the button's present tooltip as it is, which is the case of btLocate.
QAbstractButton* TMainAddressTools::findOrAddButton(QWidget* group, const QString& name, const QString& text,
                                                    const QString& hint)
{
    QAbstractButton* button = TContactCardWidgets::button(group, name, text);
    if (!hint.isEmpty())
        button->setToolTip(hint);
    // The card leaves them disabled until the tools attach.
    button->setEnabled(true);
    return button;
}

QString TMainAddressTools::fieldText(const char* name) const
{
    return m_detail.fieldByName(QLatin1String(name))->asString();
}

// isVisible is false for a box on a hidden page, so the box of the page in view wins. When none is
// visible the first one serves, and a card without a commune box gives null, which callers must
// test.
ui::DBLookupComboBox* TMainAddressTools::shownCommuneBox() const
{
    for (ui::DBLookupComboBox* box : m_communeBoxes)
        if (box->isVisible())
            return box;
    return m_communeBoxes.isEmpty() ? nullptr : m_communeBoxes.first();
}

void TMainAddressTools::recordOpened()
{
    if (m_detail.active() && !m_detail.isEmpty())
        m_communes->listForInsee(fieldText("NUM_INSEE_COMMUNE_INDIV"));
}

// Names are compared in upper case, so the case the database reports does not matter. Either rule
// may set the other's column, and each therefore begins by checking whether anything is left to
// do.
void TMainAddressTools::fieldChanged(db::Field* field)
{
    const QString name = field->fieldName().toUpper();
    if (name == QLatin1String("COD_POS_INDIV"))
        postalCodeChanged();
    else if (name == QLatin1String("NUM_INSEE_COMMUNE_INDIV"))
        communeChanged();
}

// An empty code, or one equal to that of the current listed row, leaves the list alone. That
// second test also ends the exchange when communeChanged has just filled in the code from that
// row.
void TMainAddressTools::postalCodeChanged()
{
    const QString code = fieldText("COD_POS_INDIV");
    const bool listed = QCommune->active() && !QCommune->isEmpty();
    if (code.isEmpty() || (listed && QCommune->fieldByName(QStringLiteral("CODE_POSTAL"))->asString() == code))
        return;
    m_communes->listForPostalCode(code);
    // A paste sets the commune itself next.
    if (m_pasting)
        return;
    // The one commune of a whole postal code is the address's: left as a grey suggestion
    // in the box, it looked chosen and the contact was saved without it.
    if (QCommune->recordCount() == 1 && QCommune->fieldByName(QStringLiteral("CODE_POSTAL_CHAR"))->asString() == code) {
        // The number is written only when it differs, so a record that already has this commune is
        // not modified for nothing.
        const QVariant insee = QCommune->fieldByName(QStringLiteral("NUM_INSEE"))->value();
        if (fieldText("NUM_INSEE_COMMUNE_INDIV") != insee.toString())
            m_detail.fieldByName(QStringLiteral("NUM_INSEE_COMMUNE_INDIV"))->setValue(insee);
        return;
    }
    // With several communes, none, or a partial code, the choice goes to the user: the list opens
    // on the page in view.
    if (ui::DBLookupComboBox* box = shownCommuneBox()) {
        box->setFocus();
        box->showPopup();
    }
}

// locate does more than test: it moves the list to the chosen commune, and the postal code is then
// read from that row. A code of five characters is kept even if the commune has another, while 350
// or an empty code is replaced.
void TMainAddressTools::communeChanged()
{
    const QString insee = fieldText("NUM_INSEE_COMMUNE_INDIV");
    if (insee.isEmpty() || !QCommune->active() || !QCommune->locate(QStringLiteral("NUM_INSEE"), insee))
        return;
    if (fieldText("COD_POS_INDIV").size() != 5)
        m_detail.fieldByName(QStringLiteral("COD_POS_INDIV"))
            ->setValue(QCommune->fieldByName(QStringLiteral("CODE_POSTAL_CHAR"))->value());
}

// Runs just before the list drops. One row or none, as may remain after recordOpened, offers no
// choice, so the list is rebuilt from the postal code; two rows or more are shown as they are.
void TMainAddressTools::communeDropping(TCommuneBox&)
{
    if (!QCommune->active() || QCommune->recordCount() <= 1)
        m_communes->listForPostalCode(m_detail.active() ? fieldText("COD_POS_INDIV") : QString());
}

// The commune is passed as the text shown in the box, empty when the card has no such box.
void TMainAddressTools::btLocateClick()
{
    ui::DBLookupComboBox* box = shownCommuneBox();
    TAddressActions::locate(fieldText("RUE_INDIV"), fieldText("COD_POS_INDIV"), box ? box->text() : QString());
}

// Built from the contact's two key values through the card's transaction, whereas btCopyClick
// works from the block made of the detail record.
void TMainAddressTools::BitBtn1Click()
{
    TAddressActions::setClipboardText(TAddressActions::postalText(
        *m_detail.database(), m_transaction, m_detail.fieldByName(QStringLiteral("NUM_INDIV"))->value(),
        m_detail.fieldByName(QStringLiteral("SEQ_INDIV"))->value(), -1));
}

// The record holds the title as a number, so its wording is looked up first and handed to the
// block.
QStringList TMainAddressTools::blockLines()
{
    const QString title = TAddressActions::titleText(*m_detail.database(), m_transaction,
                                                     m_detail.fieldByName(QStringLiteral("NUM_TITRE_INDIV"))->value());
    return TAddressBlock::mainLines(m_detail, title);
}

void TMainAddressTools::btCopyClick()
{
    TAddressActions::setClipboardText(TAddressBlock::text(blockLines()));
}

// Clipboard text that is not an address block is ignored without a message; a block that proves
// too short, or a value the database refuses, gives the warning.
void TMainAddressTools::btPasteClick()
{
    const QStringList lines = TAddressActions::clipboardLines();
    if (!TAddressBlock::isBlock(lines))
        return;
    // Restores m_pasting on every way out, including an exception; left at true, it would stop
    // later postal code changes from choosing a commune.
    const QScopedValueRollback<bool> pasting(m_pasting, true);
    try {
        TAddressBlock::pasteMain(lines, m_detail, [this] { m_communes->listForPostalCode(QString()); });
    } catch (const TAddressBlock::ShortBlock&) {
        ui::messages().warning(QStringLiteral("Impossible coller le contenu du presse-papier dans \r\nl'adresse !"));
    } catch (const db::DatabaseError&) {
        ui::messages().warning(QStringLiteral("Impossible coller le contenu du presse-papier dans \r\nl'adresse !"));
    }
}

/*
 * Builds the pages and data-bound controls of the contact card and stores their pointers in the
 * card's members. build() creates the two pagers first, then fills their pages one method at a
 * time. Those methods take their controls mostly from small factories (edit, lookup, grid and the
 * like) that name the control and bind it, the record's fields through the card's dsDetail and the
 * lists through a data source shared per query. The card's queries must already exist and carry
 * their object names, because the data source names are derived from them. No signal is connected
 * here, so the buttons do nothing until the card or its tools wire them.
 */
#include "modules/contacts/UAM009CPages.h"

#include "modules/contacts/UAM009C.h"
#include "modules/contacts/UAM009CReloadingLookup.h"
#include "modules/contacts/UContactCardWidgets.h"

#include "core/framework/UFormKit.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/db_radio_group.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One choice of the colour boxes. The label is a UTF-8 literal and has to be read with fromUtf8().
struct Colour {
    const char* name;
    // Red therefore sits in the low byte: 0x0000FF is "Rouge" and 0xFF0000 is "Bleu", the reverse
    // of the usual RRGGBB reading.
    int code; // blue in the high byte
};

// The order here is the order in the boxes, after the "Défaut" item that fillColours() puts first:
// "Noir" is item 1 and "Blanc" item 16. The codes are all different, so a search by item data
// finds a single item.
constexpr Colour kColours[] = {
    {"Noir", 0x000000},   {"Marron", 0x000080},  {"Vert", 0x008000},     {"Olive", 0x008080},
    {"Marine", 0x800000}, {"Pourpre", 0x800080}, {"Sarcelle", 0x808000}, {"Gris", 0x808080},
    {"Argent", 0xC0C0C0}, {"Rouge", 0x0000FF},   {"Citron", 0x00FF00},   {"Jaune", 0x00FFFF},
    {"Bleu", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},     {"Blanc", 0xFFFFFF},
};

// Takes the code apart byte by byte because QColor expects red first. "Marine", 0x800000, gives
// red 0, green 0, blue 128; handing the whole number to QColor as an RGB value would swap red and
// blue and paint it maroon.
QColor colourOfCode(int code)
{
    return QColor(code & 0xFF, (code >> 8) & 0xFF, (code >> 16) & 0xFF);
}

// A new pixmap has undefined content, so it is filled before it becomes an icon. QPixmap also
// needs a running GUI application, which rules out building these icons in static data.
QIcon swatch(const QColor& colour)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// Installs the form as the widget's own layout, so the widget must not have one yet: Qt keeps the
// first layout and refuses a second. The growth policy lets the fields follow the window's width,
// except those with a fixed size policy.
QFormLayout* formOf(QWidget* widget)
{
    auto* form = new QFormLayout(widget);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}

// A page's fields at its top, the free space below them.
QFormLayout* topFormOf(QWidget* page)
{
    // The column is the page's layout; the form inside it has no parent until addLayout() hands it
    // over. Callers get the inner form, so the rows they add stay above the stretch.
    auto* column = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    column->addLayout(form);
    column->addStretch(1);
    return form;
}

// Puts widgets side by side. stretchOf is the zero-based position of the widget that takes the
// spare width; with -1 none is favoured. The returned layout has no parent, so the caller must add
// it to another layout, which then owns it.
QHBoxLayout* rowOf(std::initializer_list<QWidget*> widgets, int stretchOf = -1)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // Compared before it is incremented: with {edCodPos, edCommune} and stretchOf 1, the first
    // widget gets factor 0 and the second gets 1.
    int index = 0;
    for (QWidget* widget : widgets)
        row->addWidget(widget, index++ == stretchOf ? 1 : 0);
    return row;
}

} // namespace

// Keeps a reference to the card and builds nothing yet, so the card must outlive the builder.
TAM009CPageBuilder::TAM009CPageBuilder(TFAM009C& card) : m_card(card) {}

// Fills a box with "Défaut" and the sixteen colours, the code as item data. "Défaut" holds an
// invalid QVariant, which keeps "no colour" apart from black, whose code is 0. toInt() returns 0
// for both, so a reader has to test the validity of the data first.
void TAM009CPageBuilder::fillColours(QComboBox& box)
{
    // Makes a second filling replace the items instead of doubling them. It drops the selection
    // too, and the box ends up on "Défaut", since Qt selects the first item added to an empty box.
    box.clear();
    // The button face: no colour of its own.
    box.addItem(swatch(box.palette().color(QPalette::Button)), QStringLiteral("Défaut"), QVariant());
    for (const Colour& colour : kColours)
        box.addItem(swatch(colourOfCode(colour.code)), QString::fromUtf8(colour.name), colour.code);
}

// The pagers come first because the other methods use the pages as parents. Their own order is
// free: a data source shared by two pages is made by whichever asks first. Meant to run once per
// card, as a second run would add a second set of controls and overwrite the pointers.
void TAM009CPageBuilder::build()
{
    buildPagers();
    buildIndividual();
    buildCompany();
    buildGroup();
    buildDetails();
    buildHistory();
}

// Adds an empty page at the end of the pager, so the order of the calls is the order of the tabs.
// The page has no layout yet; whoever fills it installs one.
QWidget* TAM009CPageBuilder::page(QTabWidget* pager, const QString& name, const QString& caption)
{
    auto* widget = m_card.own(new QWidget(pager));
    widget->setObjectName(name);
    pager->addTab(widget, caption);
    return widget;
}

// Creates two levels of tabs: pgIndiv fills the form's panel, and pgProp sits inside its "Détails"
// page. Qt makes the first tab added current, so the card starts on "Individu" whatever the
// contact's kind, until another page is selected.
void TAM009CPageBuilder::buildPagers()
{
    TFAM009C& c = m_card;
    c.pgIndiv = c.own(new QTabWidget(c.panForm));
    c.pgIndiv->setObjectName(QStringLiteral("pgIndiv"));
    c.pgIndiv->setTabPosition(QTabWidget::West);
    // The pager becomes the whole content of the panel, without margins. panForm must not have a
    // layout of its own before this point.
    auto* content = new QVBoxLayout(c.panForm);
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(c.pgIndiv);

    c.tsIndiv = page(c.pgIndiv, QStringLiteral("tsIndiv"), QStringLiteral("Individu"));
    c.tsSoc = page(c.pgIndiv, QStringLiteral("tsSoc"), QStringLiteral("Société"));
    c.tsGroupe = page(c.pgIndiv, QStringLiteral("tsGroupe"), QStringLiteral("Groupe"));
    c.tsDetail = page(c.pgIndiv, QStringLiteral("tsDetail"), QStringLiteral("Détails"));
    c.tsAdresses = page(c.pgIndiv, QStringLiteral("tsAdresses"), QStringLiteral("Adresses"));
    c.tsSuivi = page(c.pgIndiv, QStringLiteral("tsSuivi"), QStringLiteral("Suivis"));
    c.tsLiens = page(c.pgIndiv, QStringLiteral("tsLiens"), QStringLiteral("Liens"));
    c.tsHisto = page(c.pgIndiv, QStringLiteral("tsHisto"), QStringLiteral("Historique"));
    c.TSDoc = page(c.pgIndiv, QStringLiteral("TSDoc"), QStringLiteral("Documents"));
    // The frames of these pages come with their own units and fill the layout.
    for (QWidget* framePage : {c.tsAdresses, c.tsSuivi, c.tsLiens, c.TSDoc})
        new QVBoxLayout(framePage);

    // A pager within a page: reaching one of its pages takes two selections, tsDetail in pgIndiv
    // and then the page in pgProp.
    c.pgProp = c.own(new QTabWidget(c.tsDetail));
    c.pgProp->setObjectName(QStringLiteral("pgProp"));
    (new QVBoxLayout(c.tsDetail))->addWidget(c.pgProp);
    c.tsComp = page(c.pgProp, QStringLiteral("tsComp"), QStringLiteral("Données "));
    c.tsInter = page(c.pgProp, QStringLiteral("tsInter"), QStringLiteral("Intercommunalités"));
    c.tsBanque = page(c.pgProp, QStringLiteral("tsBanque"), QStringLiteral("Coord. Bancaires"));
    c.tsSociale = page(c.pgProp, QStringLiteral("tsSociale"), QStringLiteral("Coord. sociales"));
    c.tsMaintenance = page(c.pgProp, QStringLiteral("tsMaintenance"), QStringLiteral("Maintenance"));
    c.tsDonnee = page(c.pgProp, QStringLiteral("tsDonnee"), QStringLiteral("Identifiants"));
    // Hides the tab but leaves the page in the pager, so it still counts in count() and keeps its
    // index, and buildIdentifiers() still fills it. Looking the index up spares this line when the
    // tabs are reordered.
    c.pgProp->setTabVisible(c.pgProp->indexOf(c.tsDonnee), false);
}

// The box comes without a layout; callers pass it to formOf() before adding rows.
QGroupBox* TAM009CPageBuilder::group(QWidget* parent, const QString& name, const QString& title)
{
    auto* box = m_card.own(new QGroupBox(title, parent));
    box->setObjectName(name);
    return box;
}

// Makes a text box bound to one field of the contact's record. Several boxes may share a field, as
// edNum, edNumSoc and edNumGrp do with NUM_INDIV, but their object names must differ. The hint is
// placeholder text: it shows while the box is empty and is not part of the value.
ui::DBEdit* TAM009CPageBuilder::edit(QWidget* parent, const QString& name, const QString& field, bool readOnly,
                                     const QString& hint)
{
    auto* box = m_card.own(new ui::DBEdit(parent));
    box->setObjectName(name);
    box->setDataSource(m_card.dsDetail);
    box->setDataField(field);
    box->setReadOnly(readOnly);
    box->setPlaceholderText(hint);
    return box;
}

// Returns the one data source of a list query, creating it on first use. QRefStatut, for instance,
// serves lkStatutIndiv and lkStatut, and the second lookup gets the source made for the first.
db::DataSource* TAM009CPageBuilder::sourceOf(db::Query* list)
{
    // Replaces the query's first letter by "ds": a query named "QRefStatut" gives "dsRefStatut".
    // The query needs its object name by now; two unnamed queries would both give "ds", and the
    // second would be handed the first one's source.
    const QString name = QStringLiteral("ds") + list->objectName().mid(1);
    // Looks among the card's direct children only, so a source of the same name deeper down, such
    // as in a frame placed on a page, is not taken by mistake.
    if (auto* existing = m_card.findChild<db::DataSource*>(name, Qt::FindDirectChildrenOnly))
        return existing;
    return TFormKit(&m_card).dataSource(name, list);
}

// Joins two sources: field belongs to the contact's record and receives the key, while keyField
// and listField are columns of the list. In lkCommuneNaiss the list shows LIB_COMMUNE and the
// record keeps NUM_INSEE_COM in NUM_INSEE_COM_NAISS_INDIV.
ui::DBLookupComboBox* TAM009CPageBuilder::lookup(QWidget* parent, const QString& name, const QString& field,
                                                 db::Query* list, const QString& listField, const QString& keyField)
{
    auto* box = m_card.own(new ui::DBLookupComboBox(parent));
    box->setObjectName(name);
    box->setDataSource(m_card.dsDetail);
    box->setDataField(field);
    box->setKeyField(keyField);
    box->setListField(listField);
    box->setListSource(sourceOf(list));
    return box;
}

// Like lookup(), but with the list's columns fixed, so the query passed in must return NUM_REF_SP
// and LIBELLE_REF_SP. It serves the legal form and the group type, two lists for which the card
// holds separate transactions, trFormJur and trTypGrp.
TAM009CReloadingLookup* TAM009CPageBuilder::reloadingLookup(QWidget* parent, const QString& name, const QString& field,
                                                            db::Query* list)
{
    auto* box = m_card.own(new TAM009CReloadingLookup(parent));
    box->setObjectName(name);
    box->setDataSource(m_card.dsDetail);
    box->setDataField(field);
    box->setKeyField(QStringLiteral("NUM_REF_SP"));
    box->setListField(QStringLiteral("LIBELLE_REF_SP"));
    box->setListSource(sourceOf(list));
    return box;
}

ui::DBMemo* TAM009CPageBuilder::memo(QWidget* parent, const QString& name, const QString& field)
{
    auto* box = m_card.own(new ui::DBMemo(parent));
    box->setObjectName(name);
    box->setDataSource(m_card.dsDetail);
    box->setDataField(field);
    // Caps the memo at about five lines of text so that it cannot push the other fields away. The
    // height is computed once, from the font in use while building.
    box->setMaximumHeight(box->fontMetrics().lineSpacing() * 5);
    return box;
}

// Unlike the factories above, this one binds nothing to dsDetail: picking a colour does not reach
// the record by itself, and loading the record does not move the box. The card has to do both.
QComboBox* TAM009CPageBuilder::colourBox(QWidget* parent, const QString& name)
{
    auto* box = m_card.own(new QComboBox(parent));
    box->setObjectName(name);
    fillColours(*box);
    return box;
}

// Makes a button with an icon and a tooltip but no caption. Callers that want text beside the icon
// must also set the button style.
QToolButton* TAM009CPageBuilder::toolButton(QWidget* parent, const QString& name, const QString& hint, int image)
{
    auto* button = m_card.own(new QToolButton(parent));
    button->setObjectName(name);
    button->setToolTip(hint);
    TFormKit::setImage(button, image);
    return button;
}

QPushButton* TAM009CPageBuilder::pushButton(QWidget* parent, const QString& name, const QString& text, int image)
{
    return TFormKit(&m_card).button(parent, name, text, image);
}

// Makes a list for reading and picking whole rows. Columns are pairs of field name and title,
// shown in the order given, and each field name must exist in the result of the query.
TBMDBGrid* TAM009CPageBuilder::grid(QWidget* parent, const QString& name, db::Query* data,
                                    std::initializer_list<std::pair<const char*, const char*>> columns)
{
    auto* table = m_card.own(new TBMDBGrid(parent));
    table->setObjectName(name);
    // This is a local copy of the options; the changes reach the grid only through SetOptions()
    // below.
    TDBGridOptions options = table->Options();
    options -= dgEditing;
    options += dgRowSelect;
    table->SetOptions(options);
    table->SetReadOnly(true);
    for (const auto& [field, title] : columns) {
        TDBGColumn* column = table->Columns().Add();
        column->setFieldName(QLatin1String(field));
        // Titles carry accents, as in "Dernière modification", and are decoded as UTF-8; read as
        // Latin-1, each accented letter would turn into two wrong characters. The field names are
        // plain ASCII, so Latin-1 does for them.
        column->Title()->SetCaption(QString::fromUtf8(title));
        // Room for 28 digits in the grid's font, the same for every column, rather than a fixed
        // number of pixels.
        column->SetWidth(table->fontMetrics().horizontalAdvance(u'0') * 28);
    }
    table->SetDataSource(sourceOf(data));
    return table;
}

// Builds the same two boxes for the individual's and the company's page and appends them to the
// page's form. Both sets are bound to the same record fields; the suffix keeps the object names
// apart. With "Soc" the street box is named "edRueSoc" but is still reached as soc.edRue, and with
// an empty suffix it is plain "edRue".
void TAM009CPageBuilder::buildAddressContact(QWidget* page, QFormLayout* into, const QString& suffix,
                                             TAM009CAddressContact& parts)
{
    auto named = [&suffix](const char* name) { return QString::fromLatin1(name) + suffix; };

    parts.gbAdresse = group(page, named("gbAdresse"), QStringLiteral(" Adresse principale "));
    QFormLayout* address = formOf(parts.gbAdresse);
    parts.edIdentAdr = edit(parts.gbAdresse, named("edIdentAdr"), QStringLiteral("IDENTIFICATION_ADR_INDIV"), false,
                            QStringLiteral("N° d'appartement ou de boite à lettres - étage -  couloir - escalier"));
    parts.edCpltIdent = edit(parts.gbAdresse, named("edCpltIdent"), QStringLiteral("CPLT_IDENT_ADR_INDIV"), false,
                             QStringLiteral("Entrée - bâtiment - immeuble - résidence ..."));
    parts.edRue = edit(parts.gbAdresse, named("edRue"), QStringLiteral("RUE_INDIV"), false,
                       QStringLiteral("N° et libellé de la voie"));
    parts.edLieuDit = edit(parts.gbAdresse, named("edLieuDit"), QStringLiteral("LIEU_DIT_INDIV"), false,
                           QStringLiteral("Poste restante - BP - Lieu-dit"));
    parts.edCodPos =
        edit(parts.gbAdresse, named("edCodPos"), QStringLiteral("COD_POS_INDIV"), false, QStringLiteral("Code postal"));
    TContactCardWidgets::fitPostalCode(parts.edCodPos);
    parts.edCommune = edit(parts.gbAdresse, named("edCommune"), QStringLiteral("NUM_INSEE_COMMUNE_INDIV"), false,
                           QStringLiteral("Commune"));
    // The commune lookup, the map, the postal text and the clipboard block
    // are the address tools' own; they enable these buttons when they attach.
    parts.btLocate = toolButton(parts.gbAdresse, named("btLocate"), QString(), 4);
    parts.btLocate->setText(QStringLiteral("Localiser"));
    // A QToolButton with an icon shows the icon alone by default; without this style the caption
    // would not be seen.
    parts.btLocate->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    parts.BitBtn1 = toolButton(parts.gbAdresse, named("BitBtn1"),
                               QStringLiteral("Utilisez ensuite la fonction coller de Word pour coller l'adresse"), 86);
    parts.BitBtn1->setText(QStringLiteral("Copie Word"));
    parts.BitBtn1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    parts.btCopy = toolButton(parts.gbAdresse, named("btCopy"), QStringLiteral("Copier l'adresse"), 86);
    parts.btPaste =
        toolButton(parts.gbAdresse, named("btPaste"), QStringLiteral("Coller l'adresse"), TFormKit::kNoImage);
    parts.btCopy->setText(QStringLiteral("Copier"));
    parts.btCopy->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // No style is needed here: the button was made with kNoImage, and Qt shows the caption of a
    // tool button that has no icon.
    parts.btPaste->setText(QStringLiteral("Coller"));
    for (QToolButton* tool : {parts.btLocate, parts.BitBtn1, parts.btCopy, parts.btPaste})
        tool->setEnabled(false);
    address->addRow(QStringLiteral("Point de remise :"), parts.edIdentAdr);
    address->addRow(QStringLiteral("Cplt de loc. :"), parts.edCpltIdent);
    address->addRow(QStringLiteral("N° et rue :"), parts.edRue);
    address->addRow(QStringLiteral("Cplt loc. voie :"), parts.edLieuDit);
    address->addRow(QStringLiteral("CP et commune :"), rowOf({parts.edCodPos, parts.edCommune}, 1));
    auto* tools = rowOf({parts.btLocate, parts.BitBtn1, parts.btCopy, parts.btPaste});
    // Takes the spare width, so the four buttons stay together on the left.
    tools->addStretch(1);
    address->addRow(tools);
    into->addRow(parts.gbAdresse);

    parts.gbContact = group(page, named("gbContact"), QStringLiteral(" Contact "));
    QFormLayout* contact = formOf(parts.gbContact);
    // Makes the short box for a dialling prefix. The limit of about seven digits concerns its
    // width on screen, not the number of characters that can be typed.
    auto prefix = [&](const char* name, const char* field) {
        ui::DBEdit* box = edit(parts.gbContact, named(name), QString::fromLatin1(field));
        box->setMaximumWidth(box->fontMetrics().horizontalAdvance(u'0') * 7);
        return box;
    };
    parts.edIndicTel = prefix("edIndicTel", "INDICATIF_TEL_INDIV");
    parts.edTel = edit(parts.gbContact, named("edTel"), QStringLiteral("NUM_TEL_INDIV"));
    parts.edIndicPort = prefix("edIndicPort", "INDICATIF_PORT_INDIV");
    parts.edPort = edit(parts.gbContact, named("edPort"), QStringLiteral("NUM_PORT_INDIV"));
    parts.edIndicFax = prefix("edIndicFax", "INDICATIF_FAX_INDIV");
    parts.edFax = edit(parts.gbContact, named("edFax"), QStringLiteral("NUM_FAX_INDIV"));
    parts.edPoste = edit(parts.gbContact, named("edPoste"), QStringLiteral("NUM_TEL_POSTE_INDIV"));
    parts.edMail = edit(parts.gbContact, named("edMail"), QStringLiteral("MAIL_INDIV"));
    parts.btRunMail = toolButton(parts.gbContact, named("btRunMail"), QStringLiteral("Envoyer un mail"), 27);
    parts.edWeb = edit(parts.gbContact, named("edWeb"), QStringLiteral("SITE_WEB_INDIV"));
    parts.btRunWeb = toolButton(parts.gbContact, named("btRunWeb"), QStringLiteral("Ouvrir le site"), 83);
    // The number is the second widget, hence stretch position 1. In the mail and web rows below
    // the text box comes first and the button second, hence 0.
    contact->addRow(QStringLiteral("Téléphone fixe"), rowOf({parts.edIndicTel, parts.edTel}, 1));
    contact->addRow(QStringLiteral("Portable"), rowOf({parts.edIndicPort, parts.edPort}, 1));
    contact->addRow(QStringLiteral("Fax"), rowOf({parts.edIndicFax, parts.edFax}, 1));
    contact->addRow(QStringLiteral("Poste interne"), parts.edPoste);
    contact->addRow(QStringLiteral("Mail"), rowOf({parts.edMail, parts.btRunMail}, 0));
    contact->addRow(QStringLiteral("Site Web"), rowOf({parts.edWeb, parts.btRunWeb}, 0));
    into->addRow(parts.gbContact);
}

void TAM009CPageBuilder::buildIndividual()
{
    TFAM009C& c = m_card;
    QFormLayout* form = topFormOf(c.tsIndiv);
    c.edNum = edit(c.tsIndiv, QStringLiteral("edNum"), QStringLiteral("NUM_INDIV"), true);
    c.lkTitre = lookup(c.tsIndiv, QStringLiteral("lkTitre"), QStringLiteral("NUM_TITRE_INDIV"), c.QRefTitre);
    c.edNom = edit(c.tsIndiv, QStringLiteral("edNom"), QStringLiteral("NOM_INDIV"));
    c.edPrenom = edit(c.tsIndiv, QStringLiteral("edPrenom"), QStringLiteral("PNOM_INDIV"));
    // The radio group has no factory, so its name and its binding are set by hand, as the date box
    // and the check box do further on.
    c.rgSexe = c.own(new ui::DBRadioGroup(c.tsIndiv));
    c.rgSexe->setObjectName(QStringLiteral("rgSexe"));
    // Labels and stored values are matched by position: "Féminin", the second label, stands for
    // "F". Both lists must be changed together.
    c.rgSexe->setItems({QStringLiteral("Masculin"), QStringLiteral("Féminin")},
                       {QStringLiteral("M"), QStringLiteral("F")});
    c.rgSexe->setDataSource(c.dsDetail);
    c.rgSexe->setDataField(QStringLiteral("SEXE_INDIV"));
    c.edNomPat = edit(c.tsIndiv, QStringLiteral("edNomPat"), QStringLiteral("NOM_PAT_INDIV"));
    c.lkStatutIndiv =
        lookup(c.tsIndiv, QStringLiteral("lkStatutIndiv"), QStringLiteral("NUM_STAT_ACT_INDIV"), c.QRefStatut);
    c.edColor = colourBox(c.tsIndiv, QStringLiteral("edColor"));
    c.mmComment = memo(c.tsIndiv, QStringLiteral("mmComment"), QStringLiteral("COMMENT_INDIV"));
    form->addRow(QStringLiteral("N°"), c.edNum);
    form->addRow(QStringLiteral("Titre"), c.lkTitre);
    form->addRow(QStringLiteral("Nom"), c.edNom);
    form->addRow(QStringLiteral("Prénom"), c.edPrenom);
    form->addRow(QStringLiteral("Sexe"), c.rgSexe);
    form->addRow(QStringLiteral("Patronyme"), c.edNomPat);
    form->addRow(QStringLiteral("Statut principal"), c.lkStatutIndiv);
    form->addRow(QStringLiteral("Code couleur"), c.edColor);
    // Appends its two boxes to the same form, so the place of this call decides where they appear:
    // after the colour and before the remarks.
    buildAddressContact(c.tsIndiv, form, QString(), c.indiv);
    form->addRow(QStringLiteral("Observations "), c.mmComment);
}

// The company's view of the same record. Status and remarks are bound to the fields used on the
// individual's page, under other control names, while the company's name has a field of its own,
// RAISON_INDIV.
void TAM009CPageBuilder::buildCompany()
{
    TFAM009C& c = m_card;
    QFormLayout* form = topFormOf(c.tsSoc);
    c.edNumSoc = edit(c.tsSoc, QStringLiteral("edNumSoc"), QStringLiteral("NUM_INDIV"), true);
    c.edRaison = edit(c.tsSoc, QStringLiteral("edRaison"), QStringLiteral("RAISON_INDIV"));
    c.lkFormJur = reloadingLookup(c.tsSoc, QStringLiteral("lkFormJur"), QStringLiteral("FORMJUR_INDIV"), c.QFormJur);
    c.edSiret = edit(c.tsSoc, QStringLiteral("edSiret"), QStringLiteral("SIRET_INDIV"));
    c.edApe = edit(c.tsSoc, QStringLiteral("edApe"), QStringLiteral("APE_INDIV"));
    c.lkStatut = lookup(c.tsSoc, QStringLiteral("lkStatut"), QStringLiteral("NUM_STAT_ACT_INDIV"), c.QRefStatut);
    c.edColorSoc = colourBox(c.tsSoc, QStringLiteral("edColorSoc"));
    c.mmCommentSoc = memo(c.tsSoc, QStringLiteral("mmCommentSoc"), QStringLiteral("COMMENT_INDIV"));
    form->addRow(QStringLiteral("N° Société"), c.edNumSoc);
    form->addRow(QStringLiteral("Raison sociale"), c.edRaison);
    form->addRow(QStringLiteral("Forme juridique"), c.lkFormJur);
    form->addRow(QStringLiteral("SIRET"), c.edSiret);
    form->addRow(QStringLiteral("APE"), c.edApe);
    form->addRow(QStringLiteral("Statut principal"), c.lkStatut);
    form->addRow(QStringLiteral("Code couleur"), c.edColorSoc);
    buildAddressContact(c.tsSoc, form, QStringLiteral("Soc"), c.soc);
    form->addRow(QStringLiteral("Observations "), c.mmCommentSoc);
}

// The shortest of the three kinds' pages: a group gets no address or contact box here, so there is
// no third TAM009CAddressContact. Its name shares NOM_INDIV with the individual's.
void TAM009CPageBuilder::buildGroup()
{
    TFAM009C& c = m_card;
    QFormLayout* form = topFormOf(c.tsGroupe);
    c.edNumGrp = edit(c.tsGroupe, QStringLiteral("edNumGrp"), QStringLiteral("NUM_INDIV"), true);
    c.edNomGrp = edit(c.tsGroupe, QStringLiteral("edNomGrp"), QStringLiteral("NOM_INDIV"));
    c.lkTypGrp = reloadingLookup(c.tsGroupe, QStringLiteral("lkTypGrp"), QStringLiteral("TYP_GRP_INDIV"), c.QtypGrp);
    c.edColorGrp = colourBox(c.tsGroupe, QStringLiteral("edColorGrp"));
    c.mmCommentGrp = memo(c.tsGroupe, QStringLiteral("mmCommentGrp"), QStringLiteral("COMMENT_INDIV"));
    form->addRow(QStringLiteral("N°"), c.edNumGrp);
    form->addRow(QStringLiteral("Nom"), c.edNomGrp);
    form->addRow(QStringLiteral("Type de groupe"), c.lkTypGrp);
    form->addRow(QStringLiteral("Code couleur"), c.edColorGrp);
    form->addRow(QStringLiteral("Observations "), c.mmCommentGrp);
}

// Fills the six pages of pgProp, which buildPagers() must have created. The intercommunal list is
// simple enough to be built in place; it reads QInter, not the contact's record.
void TAM009CPageBuilder::buildDetails()
{
    TFAM009C& c = m_card;
    buildIdentity(c.tsComp);
    c.dbgInter =
        grid(c.tsInter, QStringLiteral("dbgInter"), c.QInter, {{"LIBELLE_TYPE_ICOM", "Type"}, {"LIBELLE_ICOM", "Nom"}});
    (new QVBoxLayout(c.tsInter))->addWidget(c.dbgInter);
    buildBank(c.tsBanque);
    buildSocial(c.tsSociale);
    buildMaintenance(c.tsMaintenance);
    buildIdentifiers(c.tsDonnee);
}

void TAM009CPageBuilder::buildIdentity(QWidget* page)
{
    TFAM009C& c = m_card;
    auto* layout = new QVBoxLayout(page);
    QGroupBox* civil = group(page, QStringLiteral("gbEtatCivil"), QStringLiteral(" Etat civil "));
    QFormLayout* form = formOf(civil);
    c.edDateNaiss = c.own(new ui::DBDateEdit(civil));
    c.edDateNaiss->setObjectName(QStringLiteral("edDateNaiss"));
    c.edDateNaiss->setDataSource(c.dsDetail);
    c.edDateNaiss->setDataField(QStringLiteral("DAT_NAISS_INDIV"));
    c.edAge = edit(civil, QStringLiteral("edAge"), QStringLiteral("AGE_INDIV"), true);
    // Names both list columns because the commune list has its own; the nationality lookup below
    // leaves them to the defaults.
    c.lkCommuneNaiss = lookup(civil, QStringLiteral("lkCommuneNaiss"), QStringLiteral("NUM_INSEE_COM_NAISS_INDIV"),
                              c.QCommuneAll, QStringLiteral("LIB_COMMUNE"), QStringLiteral("NUM_INSEE_COM"));
    c.lkNationalite = lookup(civil, QStringLiteral("lkNationalite"), QStringLiteral("NUM_NAT_INDIV"), c.QRefNat);
    form->addRow(QStringLiteral("Date de naissance"), c.edDateNaiss);
    form->addRow(QStringLiteral("Age"), c.edAge);
    form->addRow(QStringLiteral("Commune de naissance"), c.lkCommuneNaiss);
    form->addRow(QStringLiteral("Nationalité"), c.lkNationalite);
    layout->addWidget(civil);
    layout->addStretch(1);
}

// Three separate groups of fields. The RIB is kept in five fields and the IBAN in one; nothing
// here derives one from the other, and each has its own button for checking.
void TAM009CPageBuilder::buildBank(QWidget* page)
{
    TFAM009C& c = m_card;
    auto* layout = new QVBoxLayout(page);
    QGroupBox* rib = group(page, QStringLiteral("gbRib"), QStringLiteral(" RIB "));
    QFormLayout* ribForm = formOf(rib);
    c.edRibEtab = edit(rib, QStringLiteral("edRibEtab"), QStringLiteral("RIB_CODE_ET_INDIV"));
    c.edRibGuichet = edit(rib, QStringLiteral("edRibGuichet"), QStringLiteral("RIB_CODE_GUICHET_INDIV"));
    c.edRibCompte = edit(rib, QStringLiteral("edRibCompte"), QStringLiteral("RIB_COMPTE_INDIV"));
    c.edRibClef = edit(rib, QStringLiteral("edRibClef"), QStringLiteral("RIB_CLEF_INDIV"));
    c.edRibDom = edit(rib, QStringLiteral("edRibDom"), QStringLiteral("RIB_DOM_INDIV"));
    c.btVerifBanque = pushButton(rib, QStringLiteral("btVerifBanque"), QStringLiteral("Vérifier"), 40);
    ribForm->addRow(QStringLiteral("Etabt"), c.edRibEtab);
    ribForm->addRow(QStringLiteral("Guichet"), c.edRibGuichet);
    ribForm->addRow(QStringLiteral("N° Compte"), c.edRibCompte);
    ribForm->addRow(QStringLiteral("Clef"), c.edRibClef);
    ribForm->addRow(QStringLiteral("Domiciliation"), c.edRibDom);
    // The empty label puts the button in the field column, under the boxes; added alone, it would
    // span the full width of the form.
    ribForm->addRow(QString(), c.btVerifBanque);

    QGroupBox* accounts = group(page, QStringLiteral("gbCompta"), QStringLiteral(" Comptabilité et facturation "));
    QFormLayout* accountsForm = formOf(accounts);
    c.edCodeCompta = edit(accounts, QStringLiteral("edCodeCompta"), QStringLiteral("CODE_COMPTA_INDIV"));
    c.edTvaIntra = edit(accounts, QStringLiteral("edTvaIntra"), QStringLiteral("NUM_TVA_INTRA_INDIV"));
    accountsForm->addRow(QStringLiteral("Code Compta"), c.edCodeCompta);
    accountsForm->addRow(QStringLiteral("N° de TVA Intracommunautaire"), c.edTvaIntra);

    QGroupBox* iban = group(page, QStringLiteral("gbIban"), QStringLiteral(" IBAN "));
    QFormLayout* ibanForm = formOf(iban);
    c.edBic = edit(iban, QStringLiteral("edBic"), QStringLiteral("BIC_INDIV"));
    c.edIban = edit(iban, QStringLiteral("edIban"), QStringLiteral("IBAN_INDIV"));
    c.btVerifIBAN = pushButton(iban, QStringLiteral("btVerifIBAN"), QStringLiteral("Vérifier"), 40);
    ibanForm->addRow(QStringLiteral("Code BIC - SWIFT"), c.edBic);
    ibanForm->addRow(QStringLiteral("N° IBAN"), c.edIban);
    ibanForm->addRow(QString(), c.btVerifIBAN);

    layout->addWidget(rib);
    layout->addWidget(accounts);
    layout->addWidget(iban);
    layout->addStretch(1);
}

void TAM009CPageBuilder::buildSocial(QWidget* page)
{
    TFAM009C& c = m_card;
    QFormLayout* form = topFormOf(page);
    c.edNumSS = edit(page, QStringLiteral("edNumSS"), QStringLiteral("NUM_SS_INDIV"));
    c.edClefSS = edit(page, QStringLiteral("edClefSS"), QStringLiteral("CLEF_SS_INDIV"));
    // Narrows the box to about five digits, as the key sits on one line with its button.
    c.edClefSS->setMaximumWidth(c.edClefSS->fontMetrics().horizontalAdvance(u'0') * 5);
    c.btVerifINSEE = pushButton(page, QStringLiteral("btVerifINSEE"), QStringLiteral("Vérifier la clef"), 40);
    form->addRow(QStringLiteral("N° sécurité sociale"), c.edNumSS);
    form->addRow(QStringLiteral("Clef"), rowOf({c.edClefSS, c.btVerifINSEE}));
}

// Of the record's fields here, only the archive mark can be edited; the creation and modification
// details are shown read-only. The lower part is left to the change log.
void TAM009CPageBuilder::buildMaintenance(QWidget* page)
{
    TFAM009C& c = m_card;
    auto* layout = new QVBoxLayout(page);
    QGroupBox* upkeep = group(page, QStringLiteral("gbMaintenance"), QStringLiteral(" Maintenance de la fiche "));
    QFormLayout* form = formOf(upkeep);
    c.cbArchive = c.own(new ui::DBCheckBox(QStringLiteral("Fiche archivée"), upkeep));
    c.cbArchive->setObjectName(QStringLiteral("cbArchive"));
    c.cbArchive->setDataSource(c.dsDetail);
    c.cbArchive->setDataField(QStringLiteral("ARCHIVE_INDIV"));
    c.edDatCre = edit(upkeep, QStringLiteral("edDatCre"), QStringLiteral("DAT_CRE_INDIV"), true);
    c.edDatMod = edit(upkeep, QStringLiteral("edDatMod"), QStringLiteral("DAT_MOD_INDIV"), true);
    c.edConsMod = edit(upkeep, QStringLiteral("edConsMod"), QStringLiteral("CONS_MOD_INDIV"), true);
    form->addRow(c.cbArchive);
    form->addRow(QStringLiteral("Date création"), c.edDatCre);
    form->addRow(QStringLiteral("Date Modification"), c.edDatMod);
    form->addRow(QStringLiteral("Dernière modification"), c.edConsMod);

    c.btValider = pushButton(page, QStringLiteral("btValider"), QStringLiteral("Valider la fiche"), 120);
    // Hidden explicitly, so showing the page does not bring it up; the card must call show() or
    // setVisible() when the button applies.
    c.btValider->hide();
    c.btReattrib = pushButton(page, QStringLiteral("btReattrib"),
                              QStringLiteral("Réattribuer TOUS les éléments de cette fiche à une autre"), 52);
    c.panLog = c.own(new QWidget(page));
    c.panLog->setObjectName(QStringLiteral("panLog"));
    // The panel owns this layout, so the pointer need not be kept; it is there for the change
    // log's frame to be added to.
    new QVBoxLayout(c.panLog);
    layout->addWidget(upkeep);
    // A hidden widget takes no room in a Qt layout, so btReattrib moves to the start of the row
    // while btValider is hidden.
    layout->addLayout(rowOf({c.btValider, c.btReattrib}));
    // Factor 1 gives the log panel the remaining height, which is why this page ends without a
    // stretch.
    layout->addWidget(c.panLog, 1);
}

// Identifiers that are displayed but not typed in, hence read-only throughout. The tab is hidden
// by buildPagers(), yet the controls are still built so that the card's pointers to them are
// valid.
void TAM009CPageBuilder::buildIdentifiers(QWidget* page)
{
    TFAM009C& c = m_card;
    QFormLayout* form = topFormOf(page);
    c.edUid = edit(page, QStringLiteral("edUid"), QStringLiteral("UID_INDIV"), true);
    c.edIdExt1 = edit(page, QStringLiteral("edIdExt1"), QStringLiteral("ID_EXTERNE_INDIV"), true);
    c.edIdExt2 = edit(page, QStringLiteral("edIdExt2"), QStringLiteral("ID2_EXTERNE_INDIV"), true);
    c.edIdExt3 = edit(page, QStringLiteral("edIdExt3"), QStringLiteral("ID3_EXTERNE_INDIV"), true);
    form->addRow(QStringLiteral("Identifiant Annuaire LDAP"), c.edUid);
    form->addRow(QStringLiteral("Identifiant Externe 1"), c.edIdExt1);
    form->addRow(QStringLiteral("Identifiant Externe 2"), c.edIdExt2);
    form->addRow(QStringLiteral("Identifiant Externe 3"), c.edIdExt3);
}

// Lists the copies through QHisto, apart from the record shown on the other pages. The field names
// are those of that query: DATE_MOD_INDIV here is not the DAT_MOD_INDIV of the maintenance page,
// so renaming a column in the query means changing it here too.
void TAM009CPageBuilder::buildHistory()
{
    TFAM009C& c = m_card;
    auto* layout = new QVBoxLayout(c.tsHisto);
    c.BMDBGrid1 = grid(c.tsHisto, QStringLiteral("BMDBGrid1"), c.QHisto,
                       {{"FULL_NOM_INDIV", "Nom"},
                        {"DATE_MOD_INDIV", "Dernière modification"},
                        {"CONS_MOD_INDIV", "Conseiller"},
                        {"TYP_DOSSIER_INDIV", "Dossier"}});
    c.btHisto = pushButton(c.tsHisto, QStringLiteral("btHisto"), QStringLiteral("Historiser"), 51);
    layout->addWidget(c.BMDBGrid1, 1);
    layout->addLayout(rowOf({c.btHisto}));
}

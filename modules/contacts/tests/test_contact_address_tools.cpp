// The contact card's address tools and checks on a stand-in card with the
// card's names, on a real database, with the message recorder and the real
// clipboard: the clipboard address block, the commune lists, the secondary
// addresses, the number checks, the validation and the reattribution.

#include "ContactCardStandIn.h"

#include "core/framework/UGlobalFunction.h"
#include "modules/contacts/UAddressActions.h"
#include "modules/contacts/UAddressBlock.h"
#include "modules/contacts/UCommuneBox.h"
#include "modules/contacts/UCommuneLookup.h"
#include "modules/contacts/UContactAddresses.h"
#include "modules/contacts/UContactCardTools.h"
#include "modules/contacts/UContactChecks.h"
#include "modules/contacts/UMainAddressTools.h"

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"

#include "platform/db/field.h"
#include "platform/db/statement.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/message_service.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;

// Failures show the texts compared.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// The address block and the plain address text both use this separator, whatever the platform's
// own line ending.
const QString kCrLf = QStringLiteral("\r\n");

// Each test works on a fresh copy of the demo database, with one card and the tools attached to
// it. The card has its own connection and transaction. run() and committed() open another
// connection for each call, so they neither see nor disturb what the card has not committed. A
// test that wants to find the card's work in the tables calls card->ok() first.
class ContactAddressToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = EmbeddedTestDatabase::freshCopy(DemoData::With);
        // The card connects below as this user with this role, so the role is granted beforehand.
        run(QStringLiteral("grant USERRUO to TAM_0_1"));
        // 35000 begins with 35, the department code given to the tools below.
        run(QStringLiteral("update APP_ENTREPRISE set CODE_POSTAL_ENT = '35000'"));
        // The commune tests compare whole lists, so the postal codes of the demo data are removed
        // and the six couples below are the complete set.
        run(QStringLiteral("delete from REF_COD_POSTAL"));
        addCommune(QStringLiteral("35238"), QStringLiteral("RENNES"), 35000);
        addCommune(QStringLiteral("35360"), QStringLiteral("VITRE"), 35500);
        addCommune(QStringLiteral("35051"), QStringLiteral("CESSON-SEVIGNE"), 35510);
        addCommune(QStringLiteral("29019"), QStringLiteral("BREST"), 29200);
        addCommune(QStringLiteral("29075"), QStringLiteral("GUIPAVAS"), 29490);
        // Postal codes are passed as numbers: 01000 is stored as 1000, without its leading zero.
        addCommune(QStringLiteral("01053"), QStringLiteral("BOURG-EN-BRESSE"), 1000);
        // The full contact: title, first name, address, numbers and mail, and A_VALID_INDIV at 1
        // for the validation tests.
        run(QStringLiteral(
            "insert into GEN_INDIV (NUM_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NUM_TITRE_INDIV, PNOM_INDIV, "
            "NOM_INDIV, IDENTIFICATION_ADR_INDIV, RUE_INDIV, COD_POS_INDIV, NUM_INSEE_COMMUNE_INDIV, "
            "NUM_TEL_INDIV, NUM_PORT_INDIV, NUM_FAX_INDIV, MAIL_INDIV, A_VALID_INDIV) values "
            "(9001, 'A035', 0, 106001, 'Jean', 'Martin', 'Appt 4', '3 rue Haute', '35000', '35238', "
            "'0299000001', '0600000001', '0299000002', 'jean@demo.invalid', 1)"));
        // The sparse contact: no title, first name, postal code or commune, but a street and
        // numbers of its own, which show whether a paste has overwritten them.
        run(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV, RUE_INDIV, "
                           "NUM_TEL_INDIV, NUM_PORT_INDIV, NUM_FAX_INDIV, MAIL_INDIV) values (9002, 'A035', 0, 'Seul', "
                           "'La Lande', '0299111111', '0611111111', '0299111112', 'seul@demo.invalid')"));
        // A company, EST_SOC_INDIV at 1. Its NOM_INDIV is filled to show that the name line takes
        // RAISON_INDIV instead.
        run(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, RAISON_INDIV, NOM_INDIV) "
                           "values (9003, 'A035', 1, 'SCEA du Pont', 'ignored')"));
        card = std::make_unique<ContactCardStandIn>(
            EmbeddedTestDatabase::connect(path, QStringLiteral("TAM_0_1"), QStringLiteral("USERRUO")));
        // Attached while no record is open; the tools learn of a record when card->open() emits
        // recordLoaded.
        tools = new TContactCardTools(card.get(), *card->trDetail, *card->QDetail, QStringLiteral("35"));
        // The clipboard is the real one, so text left by an earlier test or program is removed.
        QApplication::clipboard()->clear();
    }

    void TearDown() override
    {
        // The card goes first, and with it its open transaction. The static page opener is then
        // emptied, because a test may have put in it a lambda that refers to one of its local
        // variables.
        card.reset();
        TAddressActions::openWebPage = {};
    }

    void run(const QString& sql, const QVariantList& params = {})
    {
        // The connection is a temporary and ends with this statement.
        testdb::execute(*EmbeddedTestDatabase::connect(path), sql, params);
    }
    QVariant committed(const QString& sql, const QVariantList& params = {})
    {
        return testdb::firstValue(*EmbeddedTestDatabase::connect(path), sql, params);
    }

    void addCommune(const QString& insee, const QString& name, int postalCode)
    {
        // The demo data may already hold the commune, hence the update or insert; the postal code
        // table was emptied, so a plain insert is enough there.
        run(QStringLiteral("update or insert into REF_COMMUNE (NUM_INSEE_COM, LIBELLE_COM) values (?, ?) "
                           "matching (NUM_INSEE_COM)"),
            {insee, name});
        run(QStringLiteral("insert into REF_COD_POSTAL (NUM_INSEE_COM_CP, CODE_POSTAL_CP) values (?, ?)"),
            {insee, postalCode});
    }

    void click(const QString& name) const
    {
        auto* button = card->findChild<QAbstractButton*>(name);
        // A missing button ends this helper only, and the test goes on with a recorded failure. A
        // disabled button is found, but Qt's click() does nothing on it.
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
    }

    void setClipboard(const QString& text) { QApplication::clipboard()->setText(text); }
    QString clipboard() const { return QApplication::clipboard()->text(); }

    QStringList communes(db::Query& list) const
    {
        QStringList names;
        // Names come in the order of the query, so comparing with a list checks the sorting too.
        // The query is left at its end.
        for (list.first(); !list.eof(); list.next())
            names << list.fieldByName(QStringLiteral("LIBELLE"))->asString();
        return names;
    }

    QString address(const char* field) const
    {
        // Reads the current row of the secondary addresses, edited values included.
        return tools->addresses->QAdresses->fieldByName(QLatin1String(field))->asString();
    }

    void addSecondary(int category, bool duplicate = false)
    {
        // The menus are refreshed by this call, so it must come before their actions are read. A
        // category the contact already has is not offered, and asking for it here then adds
        // nothing and reports nothing. The tests use 108001 Facturation, 108002 Livraison and
        // 108003 Courrier. With `duplicate` the new address is filled from the main one.
        tools->addresses->popAddAdrPopup();
        QMenu* menu = duplicate ? tools->addresses->mnuDupAdr : tools->addresses->mnuAddAdr;
        for (QAction* item : menu->actions())
            if (item->data().toInt() == category)
                item->trigger();
    }

    QString path;
    // Records the messages instead of showing them and supplies the answers a test has prepared.
    // Declared before the card, so it is there for as long as the card is.
    ui::MessageRecorder messages;
    std::unique_ptr<ContactCardStandIn> card;
    TContactCardTools* tools = nullptr;
};

// ---------------------------------------------------------------- the block

TEST_F(ContactAddressToolsTest, TheMainBlockHasTwelveLinesWithTheContactsNameLine)
{
    // The name line is title, first name and name for a person, the name alone when the rest is
    // empty, and the company name for a company.
    struct Case {
        int contact;
        QString nameLine;
    } cases[] = {
        {9001, QStringLiteral("Monsieur Jean Martin")},
        {9002, QStringLiteral("Seul")},
        {9003, QStringLiteral("SCEA du Pont")},
    };
    for (const Case& c : cases) {
        card->open(c.contact);
        click(QStringLiteral("btCopy"));
        const QStringList lines = clipboard().split(kCrLf);
        ASSERT_EQ(lines.size(), 13) << c.contact; // the last line ends with CR LF too
        EXPECT_EQ(lines.at(0), QStringLiteral("#Tamro-ADRESSE"));
        EXPECT_EQ(lines.at(1), c.nameLine);
        EXPECT_EQ(lines.at(12), QString());
    }
    card->open(9001);
    click(QStringLiteral("btCopy"));
    // The two empty columns keep their lines, at positions 3 and 5 counted from 0. Pasting goes by
    // position, so a dropped line would put the postal code in the wrong field.
    EXPECT_EQ(clipboard(),
              QStringList({"#Tamro-ADRESSE", "Monsieur Jean Martin", "Appt 4", "", "3 rue Haute", "", "35000", "35238",
                           "0299000001", "0600000001", "0299000002", "jean@demo.invalid", ""})
                  .join(kCrLf));
}

TEST_F(ContactAddressToolsTest, ASecondaryBlockPastedIntoAMainAddressLeavesTheNumbersAndMail)
{
    card->open(9001);
    addSecondary(108001);
    // Adding has already posted the new row, so it is put in edit again before its fields are set.
    tools->addresses->QAdresses->edit();
    tools->addresses->QAdresses->fieldByName(QStringLiteral("NUM_ET_RUE_ADR"))->setValue(QStringLiteral("BP 12"));
    tools->addresses->QAdresses->fieldByName(QStringLiteral("COD_POS_ADR"))->setValue(QStringLiteral("29200"));
    tools->addresses->QAdresses->fieldByName(QStringLiteral("NUM_INSEE_COMMUNE_ADR"))
        ->setValue(QStringLiteral("29019"));
    tools->addresses->QAdresses->post();
    click(QStringLiteral("AdvGlowButton8"));

    // The new address of 9001 is posted but not committed, and opening 9002 goes on in the same
    // transaction. The paste depends on the clipboard alone.
    card->open(9002);
    click(QStringLiteral("btPaste"));
    EXPECT_EQ(card->value(QStringLiteral("RUE_INDIV")), QStringLiteral("BP 12"));
    EXPECT_EQ(card->value(QStringLiteral("COD_POS_INDIV")), QStringLiteral("29200"));
    EXPECT_EQ(card->value(QStringLiteral("NUM_INSEE_COMMUNE_INDIV")), QStringLiteral("29019"));
    // A secondary address has no numbers or mail to give. 9002 must keep its own, neither emptied
    // nor replaced by those of 9001.
    EXPECT_EQ(card->value(QStringLiteral("NUM_TEL_INDIV")), QStringLiteral("0299111111"));
    EXPECT_EQ(card->value(QStringLiteral("NUM_PORT_INDIV")), QStringLiteral("0611111111"));
    EXPECT_EQ(card->value(QStringLiteral("NUM_FAX_INDIV")), QStringLiteral("0299111112"));
    EXPECT_EQ(card->value(QStringLiteral("MAIL_INDIV")), QStringLiteral("seul@demo.invalid"));
    EXPECT_TRUE(messages.shown.isEmpty());
    // The commune box shows the pasted commune.
    EXPECT_EQ(tools->mainAddress->communeBoxes().first()->text(), QStringLiteral("BREST"));
}

TEST_F(ContactAddressToolsTest, AMainBlockPastedIntoASecondaryAddressFillsTheAddresseeFromItsNameLine)
{
    card->open(9001);
    click(QStringLiteral("btCopy"));
    card->open(9002);
    addSecondary(108002);
    click(QStringLiteral("AdvGlowButton9"));
    // The name line, position 1 of the block, is used here because a secondary address has an
    // addressee. The phone lines at the end have no place in it.
    EXPECT_EQ(address("IDENTITE_DEST_ADR"), QStringLiteral("Monsieur Jean Martin"));
    EXPECT_EQ(address("IDENTIFICATION_ADR"), QStringLiteral("Appt 4"));
    EXPECT_EQ(address("NUM_ET_RUE_ADR"), QStringLiteral("3 rue Haute"));
    EXPECT_EQ(address("COD_POS_ADR"), QStringLiteral("35000"));
    EXPECT_EQ(address("NUM_INSEE_COMMUNE_ADR"), QStringLiteral("35238"));
    // The commune box follows the pasted code: 35238 is shown as RENNES.
    EXPECT_EQ(tools->addresses->lkCommuneAdr->text(), QStringLiteral("RENNES"));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ContactAddressToolsTest, PastedLinesLongerThanTheirColumnsAreCutAndTheAddressStillSaves)
{
    const QString street = QStringLiteral("12 boulevard du Maréchal de Lattre de Tassigny");
    const QString firstName = QStringLiteral("Jean-Christophe-Marie");
    // Committed from outside before the card opens, so that the copied block carries the long
    // texts.
    run(QStringLiteral("update GEN_INDIV set RUE_INDIV = ?, PNOM_INDIV = ? where NUM_INDIV = 9001"),
        {street, firstName});
    card->open(9001);
    click(QStringLiteral("btCopy"));
    card->open(9002);
    addSecondary(108002);
    click(QStringLiteral("AdvGlowButton9"));
    // Monsieur and its blank make 9 characters, the first name 21, the blank and Martin 7: 37 in
    // all, which fits into 38.
    EXPECT_EQ(address("IDENTITE_DEST_ADR"),
              (QStringLiteral("Monsieur ") + firstName + QStringLiteral(" Martin")).left(38));
    // The street has 46 characters and loses its last 8, the word Tassigny. The blank before that
    // word is the 38th character and stays.
    EXPECT_EQ(address("NUM_ET_RUE_ADR"), street.left(38));
    // The post is the step at which the database would refuse a text longer than its column.
    EXPECT_NO_THROW(tools->addresses->QAdresses->post());

    // A block written by another program: its lines are what it wants them to be.
    const QString tooLong(60, u'L');
    // Twelve lines, the last one ended too. The street of 60 characters is cut to 50, the code
    // 3550012 to 35500 and the phone number of 21 digits to 20. The main address holds 50
    // characters of street where a secondary one holds 38.
    setClipboard(QStringList({"#Tamro-ADRESSE", "X", "Bât B", "Résidence", tooLong, "BP 7", "3550012", "35360",
                              "029922222233334444555", "", "", ""})
                     .join(kCrLf)
                 + kCrLf);
    click(QStringLiteral("btPaste"));
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(card->value(QStringLiteral("RUE_INDIV")), tooLong.left(50));
    EXPECT_EQ(card->value(QStringLiteral("COD_POS_INDIV")), QStringLiteral("35500"));
    EXPECT_EQ(card->value(QStringLiteral("NUM_TEL_INDIV")), QStringLiteral("02992222223333444455"));
    // Posts and commits, so the reading below, on another connection, shows that the cut values
    // were accepted by the table.
    EXPECT_NO_THROW(card->ok());
    EXPECT_EQ(committed(QStringLiteral("select RUE_INDIV from GEN_INDIV where NUM_INDIV = 9002")).toString(),
              tooLong.left(50));
}

TEST_F(ContactAddressToolsTest, ABlockOfNineLinesWarnsAndKeepsTheFieldsAlreadySet)
{
    card->open(9002);
    // Ten pieces joined make nine ended lines. The lines are taken in order: the phone number,
    // position 8, is still there, and the mobile number, position 9, is missing.
    setClipboard(QStringList({"#Tamro-ADRESSE", "X", "Bât B", "Résidence", "1 place Neuve", "BP 7", "35500", "35360",
                              "0299222222", ""})
                     .join(kCrLf));
    click(QStringLiteral("btPaste"));
    // One warning for the whole paste, not one for each line that is missing.
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown.first().kind, ui::MessageKind::Warning);
    EXPECT_EQ(messages.lastText(),
              QStringLiteral("Impossible coller le contenu du presse-papier dans \r\nl'adresse !"));
    // What was set before the missing line stays in the record being edited, and the mobile
    // number, which was not reached, keeps the value of 9002.
    EXPECT_EQ(card->value(QStringLiteral("IDENTIFICATION_ADR_INDIV")), QStringLiteral("Bât B"));
    EXPECT_EQ(card->value(QStringLiteral("RUE_INDIV")), QStringLiteral("1 place Neuve"));
    EXPECT_EQ(card->value(QStringLiteral("NUM_INSEE_COMMUNE_INDIV")), QStringLiteral("35360"));
    EXPECT_EQ(card->value(QStringLiteral("NUM_TEL_INDIV")), QStringLiteral("0299222222"));
    EXPECT_EQ(card->value(QStringLiteral("NUM_PORT_INDIV")), QStringLiteral("0611111111"));

    // The same on a secondary address, with its own wording.
    messages.shown.clear();
    addSecondary(108001);
    // Three ended lines, header included, so the paste runs out of lines just after the third one.
    setClipboard(QStringList({"#Tamro-ADRESSE", "X", "Bât B"}).join(kCrLf) + kCrLf);
    click(QStringLiteral("AdvGlowButton9"));
    // The two messages differ by one word: this one has "de" before "coller".
    EXPECT_EQ(messages.lastText(),
              QStringLiteral("Impossible de coller le contenu du presse-papier dans \r\nl'adresse !"));
}

TEST_F(ContactAddressToolsTest, TextWithoutTheHeaderOrNoTextChangesNothingAndSaysNothing)
{
    card->open(9002);
    // Three texts that are not a block: an address without header, no text, and the header
    // followed by a blank with no line end after it.
    for (const QString& text :
         {QStringLiteral("3 rue Basse\r\n35000\r\n"), QString(), QStringLiteral("#Tamro-ADRESSE ")}) {
        // The null string stands for an empty clipboard, reached with clear() and not by setting a
        // text.
        if (text.isNull())
            QApplication::clipboard()->clear();
        else
            setClipboard(text);
        click(QStringLiteral("btPaste"));
        EXPECT_EQ(card->value(QStringLiteral("RUE_INDIV")), QStringLiteral("La Lande"));
        // The record is not even put in edit, so the paste leaves nothing to post or cancel.
        EXPECT_FALSE(card->QDetail->isEditing());
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ContactAddressToolsTest, SplittingKeepsEmptyLinesAndDropsThePieceAfterTheLastSeparator)
{
    // A line counts once its separator has been read. In the second text, b is not ended and is
    // dropped; in the first, the empty line between a and b is kept, since the positions of a
    // block depend on it. Without text there is no line at all.
    EXPECT_EQ(TAddressBlock::lines(QStringLiteral("a\r\n\r\nb\r\n")), QStringList({"a", "", "b"}));
    EXPECT_EQ(TAddressBlock::lines(QStringLiteral("a\r\nb")), QStringList({"a"}));
    EXPECT_EQ(TAddressBlock::lines(QString()), QStringList());
}

// ---------------------------------------------------------------- communes

TEST_F(ContactAddressToolsTest, TheCommuneListOfAPostalCodeComesFromTheRightViewWithItsFallback)
{
    card->open(9002);
    db::Query& list = *tools->mainAddress->QCommune;
    // Whole codes that exist give their own commune. For a code that does not exist, the list
    // holds those sharing its first three digits: 35501 gives 35500 and 35510 but not 35000, and
    // 29210 gives 29200 but not 29490. 01000 finds the code stored as 1000. A code with a letter
    // gives an empty list and no error, and no code at all gives the communes of the department.
    struct Case {
        QString code;
        QString view;
        QStringList communes;
    } cases[] = {
        {QStringLiteral("35000"), TCommuneLookup::DepartmentView, {"RENNES"}},
        {QStringLiteral("35501"), TCommuneLookup::DepartmentView, {"CESSON-SEVIGNE", "VITRE"}},
        {QStringLiteral("29200"), TCommuneLookup::FranceView, {"BREST"}},
        {QStringLiteral("29210"), TCommuneLookup::FranceView, {"BREST"}},
        {QStringLiteral("01000"), TCommuneLookup::FranceView, {"BOURG-EN-BRESSE"}},
        {QStringLiteral("75001"), TCommuneLookup::FranceView, {}},
        {QStringLiteral("2A004"), TCommuneLookup::FranceView, {}},
        {QStringLiteral("351"), TCommuneLookup::DepartmentView, {}},
        {QString(), TCommuneLookup::DepartmentView, {"CESSON-SEVIGNE", "RENNES", "VITRE"}},
    };
    for (const Case& c : cases) {
        // The view is not checked for the empty code; its list is, just below.
        if (!c.code.isEmpty())
            EXPECT_EQ(TCommuneLookup::viewFor(c.code, QStringLiteral("35")), c.view) << c.code.toStdString();
        // Reads the same query object again, so `list` shows the new result each time.
        tools->mainAddress->communes().listForPostalCode(c.code);
        EXPECT_EQ(communes(list), c.communes) << c.code.toStdString();
    }
    // Looking up by INSEE number is not held to the department: 29019 is found although the tools
    // were given 35.
    tools->mainAddress->communes().listForInsee(QStringLiteral("29019"));
    EXPECT_EQ(communes(list), QStringList({"BREST"}));
}

TEST_F(ContactAddressToolsTest, TypingAPostalCodeListsItsCommunesAndAChosenCommuneCompletesAShortCode)
{
    card->open(9002);
    card->QDetail->edit();
    // Setting the field is enough: the list and the commune follow the change of value, without
    // any key typed in the box.
    card->QDetail->fieldByName(QStringLiteral("COD_POS_INDIV"))->setValue(QStringLiteral("29490"));
    EXPECT_EQ(communes(*tools->mainAddress->QCommune), QStringList({"GUIPAVAS"}));
    // The one commune of a whole code is taken, not left as a suggestion.
    EXPECT_EQ(card->value(QStringLiteral("NUM_INSEE_COMMUNE_INDIV")), QStringLiteral("29075"));
    // With one commune taken there is nothing left to choose, so the list stays closed.
    EXPECT_FALSE(tools->mainAddress->communeBoxes().first()->view()->isVisible());

    // Three digits leave two communes open, 35510 and 35500, so they are listed for a choice.
    card->QDetail->fieldByName(QStringLiteral("COD_POS_INDIV"))->setValue(QStringLiteral("355"));
    EXPECT_EQ(communes(*tools->mainAddress->QCommune), QStringList({"CESSON-SEVIGNE", "VITRE"}));
    tools->mainAddress->communeBoxes().first()->hidePopup();
    // Choosing VITRE, 35360, turns the unfinished 355 into its full code 35500.
    card->QDetail->fieldByName(QStringLiteral("NUM_INSEE_COMMUNE_INDIV"))->setValue(QStringLiteral("35360"));
    EXPECT_EQ(card->value(QStringLiteral("COD_POS_INDIV")), QStringLiteral("35500"));
}

// ---------------------------------------------------------------- secondary addresses

TEST_F(ContactAddressToolsTest, AddingAndDuplicatingSecondaryAddressesUntilNoCategoryIsFree)
{
    card->open(9001);
    // The list of categories is enabled as soon as the contact has one secondary address, and not
    // before.
    EXPECT_FALSE(tools->addresses->lkAdresses->isEnabled());
    addSecondary(108002);
    EXPECT_TRUE(tools->addresses->lkAdresses->isEnabled());
    EXPECT_EQ(tools->addresses->lkAdresses->currentText(), QStringLiteral("Livraison"));

    addSecondary(108001, true);
    EXPECT_EQ(tools->addresses->lkAdresses->currentText(), QStringLiteral("Facturation"));
    // Duplicating the main address writes the contact's name line into the addressee, which the
    // main address does not store as a column.
    EXPECT_EQ(address("IDENTITE_DEST_ADR"), QStringLiteral("Monsieur Jean Martin"));
    EXPECT_EQ(address("NUM_ET_RUE_ADR"), QStringLiteral("3 rue Haute"));
    EXPECT_EQ(address("NUM_INSEE_COMMUNE_ADR"), QStringLiteral("35238"));
    EXPECT_EQ(communes(*tools->addresses->QCommuneAdr), QStringList({"RENNES"}));
    EXPECT_EQ(tools->addresses->lkAdresses->count(), 2);
    // Choosing the other category shows that address and its commune list.
    tools->addresses->lkAdresses->setCurrentIndex(tools->addresses->lkAdresses->findText(QStringLiteral("Livraison")));
    // Qt emits activated() when the user chooses an entry, not on setCurrentIndex(), so the signal
    // is sent by hand.
    emit tools->addresses->lkAdresses->activated(tools->addresses->lkAdresses->currentIndex());
    EXPECT_EQ(address("NUM_CAT_ADR"), QStringLiteral("108002"));
    // Livraison was added, not duplicated, and has no street. An empty value here shows that the
    // current row really moved away from Facturation.
    EXPECT_EQ(address("NUM_ET_RUE_ADR"), QString());

    // The third address uses up the last free category. The menus are then refreshed and must be
    // disabled and empty, as there is nothing left to add or duplicate.
    addSecondary(108003);
    tools->addresses->popAddAdrPopup();
    EXPECT_FALSE(tools->addresses->mnuAddAdr->isEnabled());
    EXPECT_FALSE(tools->addresses->mnuDupAdr->isEnabled());
    EXPECT_TRUE(tools->addresses->mnuAddAdr->actions().isEmpty());

    // Written in the card's transaction: kept with the card.
    card->ok();
    // Three rows for three categories, read on another connection after the commit.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from GEN_INDIV_ADRESSE where NUM_INDIV_ADR = 9001")).toInt(),
              3);
}

TEST_F(ContactAddressToolsTest, DeletingAnAddressAsksWithItsCategory)
{
    card->open(9001);
    addSecondary(108002);
    // Answers are used in order: the first click is refused and the row stays, the second is
    // accepted and the row goes.
    messages.answers = {ui::MessageAnswer::No, ui::MessageAnswer::Yes};
    click(QStringLiteral("delAdr"));
    EXPECT_EQ(messages.lastText(), QStringLiteral("Etes-vous sur de vouloir supprimer l'adresse \"Livraison\" ?"));
    EXPECT_EQ(tools->addresses->QAdresses->recordCount(), 1);
    click(QStringLiteral("delAdr"));
    EXPECT_TRUE(tools->addresses->QAdresses->isEmpty());
    EXPECT_FALSE(tools->addresses->lkAdresses->isEnabled());
}

TEST_F(ContactAddressToolsTest, PastingOnTheAddressesPageWithoutASecondaryAddressDoesNothing)
{
    card->open(9001);
    click(QStringLiteral("btCopy"));
    card->open(9002);
    // There is no current row to paste into, and the tools must not add one by themselves.
    click(QStringLiteral("AdvGlowButton9"));
    EXPECT_TRUE(tools->addresses->QAdresses->isEmpty());
    EXPECT_TRUE(messages.shown.isEmpty());
    // Copying a secondary address that does not exist, as a block or as text, leaves the clipboard
    // as it was: it still holds the main block copied above.
    click(QStringLiteral("AdvGlowButton8"));
    click(QStringLiteral("AdvGlowButton7"));
    EXPECT_TRUE(clipboard().startsWith(QStringLiteral("#Tamro-ADRESSE")));
}

TEST_F(ContactAddressToolsTest, WordTextAndMapSearchOfTheMainAndASecondaryAddress)
{
    QStringList opened;
    // Takes the place of opening a browser and notes the address asked for. It refers to the local
    // list, which is why TearDown() empties it.
    TAddressActions::openWebPage = [&opened](const QString& address) { opened << address; };
    card->open(9001);
    click(QStringLiteral("BitBtn1"));
    // Unlike the block, this text has no header, leaves out the empty lines, joins postal code and
    // commune name on one line and has no separator at its end.
    EXPECT_EQ(clipboard(), QStringList({"Monsieur Jean Martin", "Appt 4", "3 rue Haute", "35000 RENNES"}).join(kCrLf));
    click(QStringLiteral("btLocate"));
    addSecondary(108001, true);
    click(QStringLiteral("AdvGlowButton7"));
    // The duplicated address gives the same text, its name line coming from the stored addressee.
    EXPECT_EQ(clipboard(), QStringList({"Monsieur Jean Martin", "Appt 4", "3 rue Haute", "35000 RENNES"}).join(kCrLf));
    click(QStringLiteral("AdvGlowButton6"));
    ASSERT_EQ(opened.size(), 2);
    // The search is made of street, postal code and commune name, with blanks written as %20.
    EXPECT_TRUE(opened.at(0).endsWith(QStringLiteral("?q=3%20rue%20Haute%2035000%20RENNES")));
    // Both addresses have the same street, code and commune, so both buttons ask for the same
    // search.
    EXPECT_EQ(opened.at(0), opened.at(1));
    // Characters that mean something in an address stay part of the search.
    const QUrl search =
        TAddressActions::mapSearch(QStringLiteral("https://maps.example/maps"), QStringLiteral("2 rue A&B #3+"),
                                   QStringLiteral("35000"), QStringLiteral("RENNES"));
    // Left as they are, & would begin another parameter, # would cut the search off as a fragment,
    // and + could be read as a blank. They become %26, %23 and %2B.
    EXPECT_EQ(search.toString(QUrl::FullyEncoded),
              QStringLiteral("https://maps.example/maps?q=2%20rue%20A%26B%20%233%2B%2035000%20RENNES"));
}

TEST_F(ContactAddressToolsTest, AHistoryCopyCarriesTheSecondaryAddresses)
{
    card->open(9001);
    addSecondary(108001, true);
    // The address belongs to sequence 0 and must be committed before the copy is inserted from
    // another connection.
    card->ok();
    run(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, NOM_INDIV) "
                       "values (9001, 40, 'A035', 'Martin')"));
    // The insert above names no address, yet sequence 40 shows the one entered on sequence 0.
    card->open(9001, 40);
    EXPECT_EQ(tools->addresses->lkAdresses->currentText(), QStringLiteral("Facturation"));
    EXPECT_EQ(address("NUM_ET_RUE_ADR"), QStringLiteral("3 rue Haute"));
}

// ---------------------------------------------------------------- checks

TEST_F(ContactAddressToolsTest, TheInseeCheckAsATable)
{
    using R = TContactChecks::InseeResult;
    // 1850835000123: key 97 - (number mod 97).
    const qint64 number = 1850835000123LL;
    // The remainder of 1850835000123 by 97 is 14, so the key is 83.
    const QString key = QString::number(97 - number % 97);
    // 1850835000109, the nearest lower multiple of 97. Its remainder is 0, so the key is 97 and
    // not 0.
    const qint64 divisible = 1850835000123LL - 1850835000123LL % 97;
    // The key the remainder rule gives whatever the number's length.
    const auto keyByTheRule = [](const QString& digits) {
        // The remainder is taken in two steps: the first nine digits, then that remainder followed
        // by the last four. For the number above, 185083500 leaves 31, and 310123 leaves 14, the
        // same as in one step. This holds for 13 digits; with 10 digits the two parts overlap.
        const qint64 head = digits.left(9).toLongLong();
        const qint64 b = (QString::number(head % 97) + digits.right(4)).toLongLong();
        return QString::number(97 - b % 97);
    };
    // A readable pair with the wrong key, 84 instead of 83, is a mismatch. An empty key or a
    // letter in the number is unreadable. The last three numbers have 10, 12 and 14 digits with
    // the key computed for them, so their length is the sole reason to refuse them.
    struct Case {
        QString number, key;
        R expected;
    } cases[] = {
        {QString::number(number), key, R::Correct},
        {QString::number(number), QString::number(key.toInt() + 1), R::Mismatch},
        {QString::number(divisible), QStringLiteral("97"), R::Correct},
        {QString::number(number), QString(), R::Unreadable},
        {QStringLiteral("2A50835000123"), key, R::Unreadable},
        // Shorter and longer numbers whose key the rule would accept.
        {QStringLiteral("1850835001"), keyByTheRule(QStringLiteral("1850835001")), R::Unreadable},
        {QStringLiteral("185083500012"), keyByTheRule(QStringLiteral("185083500012")), R::Unreadable},
        {QStringLiteral("18508350001234"), keyByTheRule(QStringLiteral("18508350001234")), R::Unreadable},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TContactChecks::checkInsee(c.number, c.key), c.expected)
            << c.number.toStdString() << " " << c.key.toStdString();

    card->open(9002);
    // The three arrays go together by index: right key, wrong key, no key. Each result has its own
    // text and its own kind of message.
    const QString texts[] = {QStringLiteral("Numéro insee correct"),
                             QStringLiteral("Ce numéro INSEE ne correspond pas à la Clef"),
                             QStringLiteral("Le logiciel ne peut pas calculer la clef\r\n\r\nsaisie non valide !")};
    const ui::MessageKind kinds[] = {ui::MessageKind::Information, ui::MessageKind::Warning, ui::MessageKind::Error};
    const QString keys[] = {key, QString::number(key.toInt() + 1), QString()};
    for (int i = 0; i < 3; ++i) {
        // The texts are put into the boxes without posting anything, since the check has to work
        // on what is typed.
        card->edit(QStringLiteral("NUM_SS_INDIV"))->setText(QString::number(number));
        card->edit(QStringLiteral("CLEF_SS_INDIV"))->setText(keys[i]);
        click(QStringLiteral("btVerifINSEE"));
        EXPECT_EQ(messages.lastText(), texts[i]);
        EXPECT_EQ(messages.shown.last().kind, kinds[i]);
    }
    // The check reads the boxes only.
    EXPECT_FALSE(card->QDetail->modified());
}

TEST_F(ContactAddressToolsTest, TheBankChecksMessages)
{
    card->open(9002);
    // The key is computed by the application's own function, so this test covers the messages and
    // the reading of the boxes, not the formula.
    const int key =
        TGlobalFunction::ValeurRIB(QStringLiteral("30004"), QStringLiteral("00823"), QStringLiteral("00010935215"));
    card->edit(QStringLiteral("RIB_CODE_ET_INDIV"))->setText(QStringLiteral("30004"));
    card->edit(QStringLiteral("RIB_CODE_GUICHET_INDIV"))->setText(QStringLiteral("00823"));
    card->edit(QStringLiteral("RIB_COMPTE_INDIV"))->setText(QStringLiteral("00010935215"));
    card->edit(QStringLiteral("RIB_CLEF_INDIV"))->setText(QString::number(key));
    click(QStringLiteral("btVerifBanque"));
    EXPECT_EQ(messages.lastText(), QStringLiteral("RIB correct"));
    // Gives another key that stays between 1 and 97: 5 becomes 6, and 97 becomes 1.
    card->edit(QStringLiteral("RIB_CLEF_INDIV"))->setText(QString::number(key % 97 + 1));
    click(QStringLiteral("btVerifBanque"));
    EXPECT_EQ(messages.lastText(), QStringLiteral("Ce RIB ne correspond pas à la Clef"));
    EXPECT_EQ(messages.shown.last().kind, ui::MessageKind::Warning);

    // Small letters and blanks between the groups are accepted.
    card->edit(QStringLiteral("IBAN_INDIV"))->setText(QStringLiteral("fr76 3000 6000 0112 3456 7890 189"));
    click(QStringLiteral("btVerifIBAN"));
    EXPECT_EQ(messages.lastText(), QStringLiteral("IBAN correct"));
    // The last digit alone is changed, from 9 to 8. A wrong IBAN is reported as an error, where a
    // wrong RIB is a warning.
    card->edit(QStringLiteral("IBAN_INDIV"))->setText(QStringLiteral("FR76 3000 6000 0112 3456 7890 188"));
    click(QStringLiteral("btVerifIBAN"));
    EXPECT_EQ(messages.lastText(), QStringLiteral("Erreur sur l'IBAN renseigné"));
    EXPECT_EQ(messages.shown.last().kind, ui::MessageKind::Error);
}

TEST_F(ContactAddressToolsTest, ValidatingThenClosingLeavesTheContactWaitingAndOkClearsEverySequence)
{
    // A second sequence waiting for validation, so that the contact has two rows with
    // A_VALID_INDIV at 1.
    run(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, NOM_INDIV, A_VALID_INDIV) "
                       "values (9001, 41, 'A035', 'Martin', 1)"));
    card->open(9001);
    click(QStringLiteral("btValider"));
    // isHidden() tells that the button itself was hidden. isVisible() would be false in any case,
    // because the card is not shown in this test.
    EXPECT_TRUE(card->findChild<QWidget*>(QStringLiteral("btValider"))->isHidden());
    EXPECT_EQ(messages.lastText(),
              QStringLiteral("Validation prise en compte.\r\n\r\nL'individu sera définitivement validé en cliquant sur "
                             "\"OK\" ou \"Enregistrer\"."));
    // The validation was written in the card's transaction, so the rollback takes it back and the
    // sum over both rows is still 2.
    card->close();
    EXPECT_EQ(committed(QStringLiteral("select sum(A_VALID_INDIV) from GEN_INDIV where NUM_INDIV = 9001")).toInt(), 2);

    card->open(9001);
    click(QStringLiteral("btValider"));
    card->ok();
    // The card had sequence 0 open, and the validation has cleared sequence 41 as well.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from GEN_INDIV where NUM_INDIV = 9001 "
                                       "and A_VALID_INDIV = 0"))
                  .toInt(),
              2);
}

TEST_F(ContactAddressToolsTest, TheValidationLeavesTheHistoryCopiesTheirDatesAndLogsOnlyTheLiveRecord)
{
    // Two history copies with different dates, both waiting for validation. The dates are given in
    // the insert so that a later change of them can be noticed.
    for (const auto& [sequence, stamp] : {std::pair{41, "2021-06-01 10:00:00"}, std::pair{42, "2023-11-20 16:30:00"}})
        run(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, NOM_INDIV, A_VALID_INDIV, "
                           "DAT_CRE_INDIV, DAT_MOD_INDIV) values (9001, ?, 'A035', 'Martin', 1, ?, ?)"),
            {sequence, QString::fromLatin1(stamp), QString::fromLatin1(stamp)});
    const auto historyDates = [this] {
        // The rows are sorted in the inner select, so the dates are joined in the order of the
        // sequences and can be compared as one text.
        return committed(QStringLiteral("select list(cast(DATE_MOD_INDIV as varchar(24)), '|') from "
                                        "(select DATE_MOD_INDIV from V_GEN_INDIV_HISTO where NUM_INDIV = 9001 "
                                        "order by SEQ_INDIV)"))
            .toString();
    };
    const QString before = historyDates();
    // Makes sure first that the dates given in the inserts were kept; without this the comparison
    // after the validation would prove nothing.
    ASSERT_EQ(before, QStringLiteral("2021-06-01 10:00:00.0000|2023-11-20 16:30:00.0000"));
    const int logged = committed(QStringLiteral("select count(*) from APP_LOG_TABLE")).toInt();

    card->open(9001);
    click(QStringLiteral("btValider"));
    card->ok();

    // The live record and both copies, 41 and 42.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from GEN_INDIV where NUM_INDIV = 9001 and A_VALID_INDIV = 0"))
                  .toInt(),
              3);
    EXPECT_EQ(historyDates(), before);
    // The sequences of the logged rows are joined by commas, so a plain 0 means a single entry,
    // for the live record. Logged copies would give something like 0,41,42.
    EXPECT_EQ(committed(QStringLiteral("select list(SEQ_INDIV_LOG) from APP_LOG_TABLE where ID_LOG > 0 "
                                       "and FIELD_NAME_LOG = 'A_VALID_INDIV'"))
                  .toString(),
              QStringLiteral("0"));
    EXPECT_GT(committed(QStringLiteral("select count(*) from APP_LOG_TABLE")).toInt(), logged);
    // The copy opened shows its own date, not the validation's.
    card->open(9001, 42);
    EXPECT_EQ(card->QDetail->fieldByName(QStringLiteral("DAT_MOD_INDIV"))->value().toDateTime(),
              QDateTime(QDate(2023, 11, 20), QTime(16, 30)));
    // Ends the card's transaction before the copy is changed from another connection.
    card->close();

    // A copy edited for itself is stamped, and its change logged.
    run(QStringLiteral("update GEN_INDIV set NOM_INDIV = 'Martine' where NUM_INDIV = 9001 and SEQ_INDIV = 41"));
    // The copy was inserted with a date in 2021, so a date after the start of 2024 can come from
    // this update alone.
    EXPECT_GT(committed(QStringLiteral("select DAT_MOD_INDIV from GEN_INDIV where NUM_INDIV = 9001 and SEQ_INDIV = 41"))
                  .toDateTime(),
              QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    EXPECT_EQ(committed(QStringLiteral("select count(*) from APP_LOG_TABLE where SEQ_INDIV_LOG = 41 "
                                       "and FIELD_NAME_LOG = 'NOM_INDIV'"))
                  .toInt(),
              1);
}

TEST_F(ContactAddressToolsTest, ReattributionAsksForTheTargetConfirmsAndRunsOnTheCardsConnection)
{
    // A follow-up attached to 9002, the contact open on the card. Its contact number tells whether
    // the reattribution took place.
    run(QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, NUM_ACT_SUIV, "
                       "NUM_INDIV_SUIV) values (9100, current_date, 1, 900001, 9002)"));
    card->open(9002);
    int reloads = 0;
    // Counts how often the card is asked to reload; across the four clicks below, this must happen
    // once.
    tools->checks->LoadBureau = [&reloads] { ++reloads; };

    // An unknown number stops the operation with an error before any confirmation, which is why no
    // answer is prepared.
    messages.inputAnswers = {QStringLiteral("9999")};
    click(QStringLiteral("btReattrib"));
    EXPECT_EQ(messages.prompts.last(), QStringLiteral("N° ?"));
    EXPECT_EQ(messages.lastText(), QStringLiteral("L'individu n°9999 n'existe pas"));
    EXPECT_EQ(messages.shown.last().kind, ui::MessageKind::Error);

    messages.inputAnswers = {QStringLiteral("9001")};
    messages.answers = {ui::MessageAnswer::No};
    click(QStringLiteral("btReattrib"));
    // The confirmation names both contacts, with the name before the first name: Martin Jean,
    // where the address block has Jean Martin. 9002 has no first name, and the blank after its
    // name remains.
    EXPECT_EQ(messages.lastText(),
              QStringLiteral("Vous allez réattribuer les élément de l'individu n°9002 : Seul \r\n"
                             "à l'individu n°9001 : Monsieur Martin Jean.\r\n"
                             "Etes vous sûr de vouloir continuer ?"));
    // Refused, so the follow-up still belongs to 9002.
    EXPECT_EQ(committed(QStringLiteral("select NUM_INDIV_SUIV from GEN_SUIVI_INDIV where NUM_SUIV = 9100")).toInt(),
              9002);

    messages.inputAnswers = {QStringLiteral("9001")};
    messages.answers = {ui::MessageAnswer::Yes};
    click(QStringLiteral("btReattrib"));
    EXPECT_EQ(messages.lastText(),
              QStringLiteral("Les éléments ont été réattribué à l'individu n°9001 : Monsieur Martin Jean."));
    // Seen from another connection without card->ok(), so the reattribution is committed by itself
    // and does not wait for the card.
    EXPECT_EQ(committed(QStringLiteral("select NUM_INDIV_SUIV from GEN_SUIVI_INDIV where NUM_SUIV = 9100")).toInt(),
              9001);
    EXPECT_EQ(reloads, 1);
    // The card's own record and transaction are not touched.
    EXPECT_TRUE(card->QDetail->active());

    messages.shown.clear();
    // An empty answer ends the operation without a message, unlike a number that is not found.
    messages.inputAnswers = {QString()};
    click(QStringLiteral("btReattrib"));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ContactAddressToolsTest, TheCardsPageArrivalReadsTheAddressesAgainAndTheScreenshotsShowBothPages)
{
    card->open(9001);
    // An address written meanwhile in the card's transaction (as another page would).
    db::Statement insert(card->database.get(), card->trDetail);
    // Inserted through the card's transaction, so the card can read the row although it is not
    // committed.
    insert.prepare(QStringLiteral("insert into GEN_INDIV_ADRESSE (NUM_CAT_ADR, NUM_INDIV_ADR, SEQ_INDIV_ADR, "
                                  "NUM_ET_RUE_ADR, COD_POS_ADR, NUM_INSEE_COMMUNE_ADR) "
                                  "values (108003, 9001, 0, 'BP 40', '35510', '35051')"));
    insert.execute();
    // The insert went past the tools, and their list does not change until it is read again.
    EXPECT_TRUE(tools->addresses->QAdresses->isEmpty());
    // Plays the user's change of page, at which the addresses are read again.
    emit card->pageArrived(card->tsAdresses);
    EXPECT_EQ(tools->addresses->lkAdresses->currentText(), QStringLiteral("Courrier"));
    EXPECT_EQ(tools->addresses->lkCommuneAdr->text(), QStringLiteral("CESSON-SEVIGNE"));

    card->resize(720, 900);
    // Shown and given time to lay itself out, so that the pictures have the final sizes.
    card->show();
    QCoreApplication::processEvents();
    // The pictures are written beside the test program, and a later run replaces them.
    const QDir folder(QCoreApplication::applicationDirPath());
    EXPECT_TRUE(card->tsIndiv->grab().save(folder.filePath(QStringLiteral("contact-card-main-address.png"))));
    EXPECT_TRUE(card->tsAdresses->grab().save(folder.filePath(QStringLiteral("contact-card-addresses-page.png"))));
}

TEST_F(ContactAddressToolsTest, ACardThatHasSomeOfTheAddressWidgetsKeepsThemAndGetsTheOthers)
{
    auto other = std::make_unique<ContactCardStandIn>(
        EmbeddedTestDatabase::connect(path, QStringLiteral("TAM_0_1"), QStringLiteral("USERRUO")));
    // This page already has a layout, a street box without a data source and an add button.
    // Neither widget has an object name: the box can be recognised by its field and the button by
    // its caption.
    auto* page = other->tsAdresses;
    new QVBoxLayout(page);
    auto* street = new ui::DBEdit(page);
    street->setDataField(QStringLiteral("NUM_ET_RUE_ADR"));
    page->layout()->addWidget(street);
    auto* add = new QPushButton(QStringLiteral("&Ajouter"), page);
    page->layout()->addWidget(add);
    // As the card names the buttons of its company page, disabled until the tools attach.
    auto* locate = new QPushButton(QStringLiteral("Localiser"), other->tsIndiv);
    locate->setObjectName(QStringLiteral("btLocateSoc"));
    locate->setEnabled(false);
    // Disabled beforehand, so that finding it enabled below shows that attaching did it.
    other->findChild<QWidget*>(QStringLiteral("btVerifIBAN"))->setEnabled(false);
    // Opened before the tools exist, so they miss recordLoaded and have to read the record
    // themselves when attached.
    other->open(9001);

    TContactCardTools* attached = attachContactAddressTools(other.get(), *other->trDetail, *other->QDetail);
    // The existing box is connected to the secondary addresses and the existing button receives
    // the menu.
    EXPECT_EQ(street->dataSource(), attached->addresses->DSAdresses);
    EXPECT_EQ(add->menu(), attached->addresses->popAddAdr);
    // No second add button is made beside the existing one, and no btLocate, since btLocateSoc
    // already does that work.
    EXPECT_TRUE(page->findChildren<QToolButton*>(QStringLiteral("btAddAdr")).isEmpty());
    EXPECT_TRUE(other->findChildren<QAbstractButton*>(QStringLiteral("btLocate")).isEmpty());
    EXPECT_TRUE(locate->isEnabled());
    EXPECT_TRUE(other->findChild<QWidget*>(QStringLiteral("btVerifIBAN"))->isEnabled());
    // Attached to an open record: its addresses and commune are read at once.
    EXPECT_EQ(communes(*attached->mainAddress->QCommune), QStringList({"RENNES"}));
    EXPECT_FALSE(attached->addresses->lkAdresses->isEnabled());
}

} // namespace

TEST_F(ContactAddressToolsTest, DuplicatingAMainAddressLongerThanASecondaryOneKeepsWhatItsColumnsHold)
{
    // The street has 46 characters and has to be cut to 38. The place has 37 and must come through
    // whole.
    const QString street = QStringLiteral("12 boulevard du Maréchal de Lattre de Tassigny");
    const QString place = QStringLiteral("Lieu-dit de la Grande Fontaine du Bas");
    run(QStringLiteral("update GEN_INDIV set RUE_INDIV = ?, LIEU_DIT_INDIV = ? where NUM_INDIV = 9001"),
        {street, place});
    card->open(9001);
    addSecondary(108001, true);
    // The duplicate is posted at once, so nothing is left in edit.
    EXPECT_FALSE(tools->addresses->QAdresses->isEditing());
    EXPECT_EQ(address("NUM_ET_RUE_ADR"), street.left(38));
    EXPECT_EQ(address("CPLT_RUE_ADR"), place);
    EXPECT_EQ(address("NUM_INSEE_COMMUNE_ADR"), QStringLiteral("35238"));
    card->ok();
    EXPECT_EQ(
        committed(QStringLiteral("select NUM_ET_RUE_ADR from GEN_INDIV_ADRESSE where NUM_INDIV_ADR = 9001")).toString(),
        street.left(38));
}

TEST_F(ContactAddressToolsTest, AnAddressRefusedByTheDatabaseIsNotLeftHalfAdded)
{
    card->open(9001);
    // The menu is filled while 108002 is still free, and the action is picked from it by hand
    // further down. addSecondary() would fill the menu again and might no longer offer that
    // category.
    tools->addresses->popAddAdrPopup();
    // Another workstation gives the contact that category meanwhile.
    run(QStringLiteral("insert into GEN_INDIV_ADRESSE (NUM_CAT_ADR, NUM_INDIV_ADR, SEQ_INDIV_ADR, NUM_ET_RUE_ADR) "
                       "values (108002, 9001, 0, 'Chez l''autre')"));
    QAction* taken = nullptr;
    for (QAction* item : tools->addresses->mnuAddAdr->actions())
        if (item->data().toInt() == 108002)
            taken = item;
    ASSERT_NE(taken, nullptr);
    // The refusal of the second 108002 row reaches the caller. The row begun for it must be given
    // up, or the query would stay in edit on an address that cannot be posted.
    EXPECT_ANY_THROW(taken->trigger());
    EXPECT_FALSE(tools->addresses->QAdresses->isEditing());

    // The tools go on working after the refusal: another category is added and posted in the same
    // transaction.
    addSecondary(108003);
    EXPECT_FALSE(tools->addresses->QAdresses->isEditing());
    card->ok();
    // The new address has no street. Joining a null to a text gives null in SQL and list() leaves
    // nulls out, so coalesce keeps its entry, 108003 with nothing after the colon. The other
    // workstation's row is there unchanged.
    EXPECT_EQ(committed(QStringLiteral("select list(NUM_CAT_ADR || ':' || coalesce(NUM_ET_RUE_ADR, '')) from "
                                       "(select NUM_CAT_ADR, NUM_ET_RUE_ADR from GEN_INDIV_ADRESSE "
                                       "where NUM_INDIV_ADR = 9001 order by NUM_CAT_ADR)"))
                  .toString(),
              QStringLiteral("108002:Chez l'autre,108003:"));
}

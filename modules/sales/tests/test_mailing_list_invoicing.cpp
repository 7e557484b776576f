// Invoicing a mailing list on the demo database: the manager's entry and
// its conditions, the dialog's lists and checks, and the documents made per
// member (type, number, customer with its address and reminder, the model's
// lines, discount and totals, the latest open dossier), a cancel between two
// members and a member whose document fails.

#include "modules/sales/UAM002A.h"
#include "modules/sales/UAM018B.h"
#include "modules/sales/UAM018E.h"
#include "modules/sales/UMailingListInvoicing.h"
#include "modules/sales/USalesDocument.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UCurrentUser.h"
#include "core/framework/UFormFactory.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/job/progress.h"
#include "platform/ui/data_tree.h"
#include "platform/ui/db_lookup_combo_box.h"

#include <QApplication>
#include <QDate>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace sales::mailing;

namespace {

// Asks the run to stop once it has made `after` documents.
class CancelAfter : public job::Progress {
public:
    // The limit is compared with the last count given to setProgress(). With a limit of 1, the
    // answer turns true as soon as one document is reported; with 0 it would be true from the
    // start, because m_done begins at 0.
    explicit CancelAfter(int after) : m_after(after) {}
    void setProgress(qint64 done, qint64) override { m_done = done; }
    void setText(const QString& text) override { texts << text; }
    bool cancelRequested() const override { return m_done >= m_after; }
    QStringList texts;

private:
    int m_after;
    qint64 m_done = 0;
};

// Gives each test its own copy of the demo database, a signed-in user 1 and a form environment
// that records messages and hands out prepared answers. The helpers insert the model, lists and
// contacts, and expectDocument() checks a finished document against them.
class MailingListInvoicingTest : public ::testing::Test {
protected:
    MailingListInvoicingTest()
    {
        formtest::ensureApplication();
        Session::current().userNumber = 1;
        Session::current().userFullName = QStringLiteral("Tamro SUPERVISEUR");
        CurrentUser::attach(*database, 1);
        // Registered under its name for the first test, which ends by looking for a TFAM002A
        // window in the MDI area.
        TClassRegistry::instance().RegisterWidgetClass<TFAM002A>(QStringLiteral("TFAM002A"));
        // Every right is granted by default; the test of the menu entry turns this off and lists
        // the rights one by one.
        environment.services.allowAll = true;
    }
    ~MailingListInvoicingTest() override
    {
        TFormFactory::instance().CloseAllMDIForm();
        // Widgets released with deleteLater() go away when their deferred delete is handled.
        // Handling it here destroys them while the database and the environment still exist, as
        // members are destroyed after this body.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The session outlives the test, so the user is cleared here; one test also changes the
        // number to 3.
        Session::current().userNumber = 0;
        Session::current().userFullName.clear();
    }

    void run(const QString& sql, const QVariantList& params = {}) { testdb::execute(*database, sql, params); }
    QVariant value(const QString& sql, const QVariantList& params = {})
    {
        return testdb::firstValue(*database, sql, params);
    }
    QList<QVariantList> rows(const QString& sql, const QVariantList& params, int columns)
    {
        // Returns the first `columns` columns of every row found, read in a transaction started
        // for this call, so that it sees what a finished run has committed.
        QList<QVariantList> found;
        db::Transaction transaction(database.get());
        transaction.start();
        {
            // The inner block ends the statement's life before the commit that follows it.
            db::Statement query(database.get(), &transaction);
            query.prepare(sql);
            for (int index = 0; index < params.size(); ++index)
                query.setParam(index, params.at(index));
            query.execute();
            while (query.fetch()) {
                QVariantList row;
                // A NULL becomes an invalid QVariant, which later reads as 0 through toInt() and
                // as an empty string through toString().
                for (int column = 0; column < columns; ++column)
                    row << (query.isNull(column) ? QVariant() : query.value(column));
                found << row;
            }
        }
        transaction.commit();
        return found;
    }

    // A model of two lines and a 10 % discount, billed to the demo's first
    // contact, whose address lines it carries.
    int model()
    {
        // Type 4 marks a model. Customer 1 and his address are filled in on purpose: the tests
        // invoice other contacts, so anything copied from here into the customer fields shows up.
        // No issue date is given, yet the documents must carry one.
        const int number =
            value(QStringLiteral("insert into FAC_COMMANDE (TYPE_COM, LIBELLE_COM, NUM_INDIV_COM, SEQ_INDIV_COM, "
                                 "ADRESSE1_COM, ADRESSE2_COM, ADRESSE3_COM, OBS_COM, DATE_CRE_COM, DATE_MOD_COM) "
                                 "values (4, 'Cotisation annuelle', 1, 0, 'Mme MARTIN Anne', '12 rue de Siam', "
                                 "'29200 BREST', 'Merci de votre fidélité', current_timestamp, "
                                 "current_timestamp) returning NUM_COM"))
                .toInt();
        // The two lines come to 2 x 65 = 130 and 1 x 48.5 = 48.5, both at 20 % VAT.
        // expectDocument() holds the totals that follow from them, so change both together.
        run(QStringLiteral("insert into FAC_COM_DETAIL (NUM_COM_ART, ORDER_ART, NUM_ART, LIBELLE_ART, NB_ART, "
                           "M_UNIT_HT_ART, M_TOTAL_HT_ART, TVA_ART) values (?, 1, 'CONSEIL-H', 'Heure de conseil', 2, "
                           "65, 130, 20)"),
            {number});
        run(QStringLiteral("insert into FAC_COM_DETAIL (NUM_COM_ART, ORDER_ART, NUM_ART, LIBELLE_ART, NB_ART, "
                           "M_UNIT_HT_ART, M_TOTAL_HT_ART, TVA_ART) values (?, 2, 'ANALYSE-SOL', 'Analyse de sol', 1, "
                           "48.5, 48.5, 20)"),
            {number});
        // The discount has a percentage and no amount, so the reduction has to be worked out from
        // the lines.
        run(QStringLiteral("insert into FAC_COM_REMISE (NUM_COM_REM, ORDER_REM, LIB_REM, POURCENT_REM) values (?, 1, "
                           "'Remise adhérent', 10)"),
            {number});
        return number;
    }
    // A static list under the root holding the contacts.
    int staticList(const QList<int>& contacts)
    {
        // With no contacts the list is still created, without members; the test of the menu entry
        // uses such a list.
        const int list = value(QStringLiteral("insert into GEN_PUB_CAT (NUM_PUB, MASTER_PUB, LIBELLE_PUB, ICON_PUB, "
                                              "CAT_ADR_PUB) values (next value for INC_NUM_PUB_CAT, 1, 'À facturer', "
                                              "2, -1) returning NUM_PUB"))
                             .toInt();
        // The member row is selected from GEN_INDIV, which supplies the company flag. A number
        // that is not a contact there inserts no row and raises no error, and the list is then
        // shorter than the argument.
        for (int contact : contacts)
            run(QStringLiteral("insert into GEN_PUB_DETAIL (NUM_PUB_PDET, NUM_ADR_PDET, SEQ_ADR_PDET, "
                               "EST_SOCIETE_PDET) select ?, NUM_INDIV, 0, EST_SOC_INDIV from GEN_INDIV where "
                               "NUM_INDIV = ? and SEQ_INDIV = 0"),
                {list, contact});
        return list;
    }
    // A contact with nothing but a name: no street, no commune.
    int contactWithoutAddress()
    {
        // The number is fixed, so this is meant for one call per database copy.
        run(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, EST_SOC_INDIV, NOM_INDIV, PNOM_INDIV, "
                           "ARCHIVE_INDIV, A_VALID_INDIV) values (9001, 0, 0, 'SANSADRESSE', 'Paul', 0, 0)"));
        return 9001;
    }
    // Models are counted too, as they are rows of the same table. A test that calls model() must
    // therefore take its starting count after it.
    int documentCount() { return value(QStringLiteral("select count(*) from FAC_COMMANDE")).toInt(); }

    std::unique_ptr<TFAM018B> openManager()
    {
        // The caller owns the manager and has to keep it while using its tree, its menu and its
        // actions. Events are processed once so that the form has been shown before a test works
        // on it.
        auto manager = std::make_unique<TFAM018B>();
        manager->SetParam(QStringLiteral("FAM018B"), TFAM018B::CaptionText, 150, false, true);
        manager->show();
        QApplication::processEvents();
        return manager;
    }
    static void choose(ui::DBLookupComboBox* combo, const QString& text)
    {
        // findText() gives -1 for a text that is not offered. The assertion then leaves this
        // helper but not the calling test, which goes on with the combo box unchanged.
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
    }
    static QStringList items(ui::DBLookupComboBox* combo)
    {
        QStringList shown;
        for (int index = 0; index < combo->count(); ++index)
            shown << combo->itemText(index);
        return shown;
    }
    InvoicingChoice choice(int model, int dossierType = -1) const
    {
        // Stands for what the dialog collects, for tests that call the run directly: type 1 is the
        // invoice, and a dossier type of -1 means that none was chosen.
        InvoicingChoice chosen;
        chosen.type = 1;
        chosen.model = model;
        chosen.dossierType = dossierType;
        chosen.consNumber = 1;
        chosen.userName = QStringLiteral("Tamro SUPERVISEUR");
        return chosen;
    }
    // The document's checks against the model and its member.
    void expectDocument(int document, int member)
    {
        // Several documents pass through here in one test, so the trace tells which one failed.
        // The assertions return from this helper alone; the calling test continues.
        SCOPED_TRACE(QStringLiteral("document %1 of member %2").arg(document).arg(member).toStdString());
        const QList<QVariantList> header = rows(
            QStringLiteral("select TYPE_COM, NUM_INDIV_COM, SEQ_INDIV_COM, LIBELLE_COM, OBS_COM, TOTAL_HT_BRUT, "
                           "TOTAL_HT_NET, TOTAL_TTC, DATE_EMI_COM, NUM_ADM_COM from FAC_COMMANDE where NUM_COM = ?"),
            {document}, 10);
        ASSERT_EQ(header.size(), 1);
        EXPECT_EQ(header[0][0].toInt(), 1);
        EXPECT_EQ(header[0][1].toInt(), member);
        EXPECT_EQ(header[0][2].toInt(), 0);
        EXPECT_EQ(header[0][3].toString(), QStringLiteral("Cotisation annuelle"));
        EXPECT_EQ(header[0][4].toString(), QStringLiteral("Merci de votre fidélité"));
        // Worked from the model: 130 + 48.5 = 178.5 before discount, less 10 % (17.85) gives
        // 160.65, plus 20 % VAT (32.13) gives 192.78.
        EXPECT_DOUBLE_EQ(header[0][5].toDouble(), 178.5);
        EXPECT_DOUBLE_EQ(header[0][6].toDouble(), 160.65); // after the 10 % discount
        EXPECT_DOUBLE_EQ(header[0][7].toDouble(), 192.78); // with 20 % VAT
        EXPECT_EQ(header[0][8].toDate(), QDate::currentDate());
        // The whole number must fit the pattern: FA, four digits, a hyphen and three digits, as in
        // FA1234-001. The actual value is printed on a mismatch.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^FA\\d{4}-\\d{3}$")).match(header[0][9].toString()).hasMatch())
            << header[0][9].toString().toStdString();

        // The member's own address, none of the model's customer.
        const QStringList expected = sales::PostalAddressLines(
            value(QStringLiteral("select PADRESSE from P_ADRESSE_POSTAL(?, 0, 108001)"), {member}).toString());
        // The six stored lines are compared with the text of P_ADRESSE_POSTAL for the same member,
        // cut up by the sales code's own function.
        const QList<QVariantList> address =
            rows(QStringLiteral("select ADRESSE1_COM, ADRESSE2_COM, ADRESSE3_COM, ADRESSE4_COM, ADRESSE5_COM, "
                                "ADRESSE6_COM from FAC_COMMANDE where NUM_COM = ?"),
                 {document}, 6);
        // An address line stored as NULL reads as an empty string and so equals an empty expected
        // line. The expected list must have at least six entries, because at() does not accept an
        // index beyond the end.
        for (int line = 0; line < 6; ++line)
            EXPECT_EQ(address[0][line].toString(), expected.at(line)) << line;

        // Sorted by ORDER_ART, so the indexes below also prove that the model's line order was
        // kept.
        const QList<QVariantList> lines =
            rows(QStringLiteral("select NUM_ART, LIBELLE_ART, NB_ART, M_UNIT_HT_ART from "
                                "FAC_COM_DETAIL where NUM_COM_ART = ? order by ORDER_ART"),
                 {document}, 4);
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0][0].toString(), QStringLiteral("CONSEIL-H"));
        EXPECT_DOUBLE_EQ(lines[0][2].toDouble(), 2);
        EXPECT_EQ(lines[1][1].toString(), QStringLiteral("Analyse de sol"));
        EXPECT_DOUBLE_EQ(lines[1][3].toDouble(), 48.5);
        // The percentage itself is copied to the document, not just its effect on the totals.
        EXPECT_DOUBLE_EQ(
            value(QStringLiteral("select POURCENT_REM from FAC_COM_REMISE where NUM_COM_REM = ?"), {document})
                .toDouble(),
            10);
        // The first reminder of an invoice: the issue date + FAC_DELAIS_RELANCE (45 days in the demo).
        const QList<QVariantList> reminders =
            rows(QStringLiteral("select DATE_REL from FAC_COM_RELANC where NUM_COM_REL = ?"), {document}, 1);
        // Exactly one reminder may exist: the model has none to copy, so this row comes from
        // making the document.
        ASSERT_EQ(reminders.size(), 1);
        EXPECT_EQ(reminders[0][0].toDate(), QDate::currentDate().addDays(45));
    }

    // Members are initialised in this order: the connection needs the path, and the environment
    // needs the connection. Destruction runs the other way round, so the environment goes before
    // the database it points to.
    QString path = testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With);
    std::unique_ptr<db::Database> database = testdb::EmbeddedTestDatabase::connect(path);
    formtest::FormEnvironment environment{database.get()};
};

// From the manager, as a user does it: three members loaded, the invoicing
// entry, the type and the model chosen, "&Ok", the question answered, the
// run on its own attachment, and the documents list opened at the end.
TEST_F(MailingListInvoicingTest, ThreeMembersGetTheirOwnDocumentFromTheModel)
{
    const int source = model();
    // None of the three is contact 1, the model's customer, so a customer left over from the model
    // cannot pass for a member.
    const int list = staticList({2, 3, 21});
    auto manager = openManager();
    ASSERT_TRUE(manager->TreePub->locate(list));
    manager->LoadList();
    ASSERT_TRUE(manager->isLoaded());
    // The menu is never opened here, so its signal is sent by hand before the state of the entry
    // is read.
    emit manager->popDiffusion->aboutToShow();
    ASSERT_TRUE(manager->acInvoice->isEnabled());

    const int before = documentCount();
    bool shown = false;
    // Called with the dialog while trigger() below is still running, which is why the captured
    // locals may be used by reference. A failed assertion inside leaves the callback only.
    manager->invoicingShown = [&](TFAM018E& dialog) {
        shown = true;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Facturer la liste de diffusion..."));
        EXPECT_EQ(dialog.members().size(), 3);
        // The supervisor sees every type; the models are the demo's and this one.
        EXPECT_EQ(items(dialog.lkTypFact),
                  (QStringList{QStringLiteral("Modèle"), QStringLiteral("Facture"), QStringLiteral("Devis - Commande"),
                               QStringLiteral("Bon de livraison")}));
        // The demo data has models of its own, so the list is searched for this one and not
        // compared as a whole.
        EXPECT_TRUE(items(dialog.lkModele).contains(QStringLiteral("Cotisation annuelle")));
        EXPECT_TRUE(items(dialog.lkTypSuiv).contains(QStringLiteral("Installation")));
        choose(dialog.lkTypFact, QStringLiteral("Facture"));
        choose(dialog.lkModele, QStringLiteral("Cotisation annuelle"));
        // Both answers are prepared before the click: the first Yes starts the run, the second
        // accepts the offer to open the documents list.
        environment.messages.answers = {ui::MessageAnswer::Yes, ui::MessageAnswer::Yes};
        dialog.btOk->click();
        ASSERT_NE(dialog.invoicingJob(), nullptr);
        // Waiting blocks this thread, so whatever the job has queued for the dialog is delivered
        // by processEvents() afterwards. The result and the final message are checked after that.
        dialog.invoicingJob()->waitForFinished();
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    };
    manager->acInvoice->trigger();
    // Without this check the test could pass with the dialog never shown, since the expectations
    // above sit in the callback.
    ASSERT_TRUE(shown);

    ASSERT_EQ(environment.messages.shown.size(), 2);
    EXPECT_EQ(environment.messages.shown[0].text,
              QStringLiteral("Vous allez générer 3 nouvelles factures !\r\n\r\nEtes vous sûr ?"));
    EXPECT_EQ(environment.messages.shown[1].text,
              QStringLiteral("Operation terminée ! \r\n\r\nSouhaitez vous accéder le module de facturation ?"));
    EXPECT_EQ(documentCount(), before + 3);
    // The new documents are found by their number, which is higher than that of the model inserted
    // just before.
    const QList<QVariantList> made =
        rows(QStringLiteral("select NUM_COM, NUM_INDIV_COM, NUM_ADM_COM from FAC_COMMANDE where NUM_COM > ? "
                            "order by NUM_COM"),
             {source}, 3);
    ASSERT_EQ(made.size(), 3);
    QSet<QString> numbers;
    for (const QVariantList& document : made) {
        expectDocument(document[0].toInt(), document[1].toInt());
        numbers << document[2].toString();
    }
    // A set drops duplicates, so a size of 3 means that no two documents share a number.
    EXPECT_EQ(numbers.size(), 3);
    QList<int> customers;
    for (const QVariantList& document : made)
        customers << document[1].toInt();
    // Sorted first, as the test does not depend on the order in which the list delivers its
    // members.
    std::sort(customers.begin(), customers.end());
    EXPECT_EQ(customers, (QList<int>{2, 3, 21}));
    // The model itself is untouched.
    EXPECT_EQ(value(QStringLiteral("select NUM_INDIV_COM from FAC_COMMANDE where NUM_COM = ?"), {source}).toInt(), 1);

    // "Yes" at the end: the documents list on the destination type and this year.
    TFAM002A* documents = nullptr;
    // The cast gives null for windows of another class, which are passed over.
    for (QMdiSubWindow* sub : environment.main->mdiArea()->subWindowList())
        if (auto* found = qobject_cast<TFAM002A*>(sub->widget()))
            documents = found;
    ASSERT_NE(documents, nullptr);
    EXPECT_EQ(documents->mType, QStringLiteral("TYPE_COM = 1"));
    EXPECT_EQ(documents->mAnnee, QStringLiteral("ExtractYear(DATE_EMI_COM) = %1").arg(QDate::currentDate().year()));
}

// The entry needs the sales right at level 2 and a loaded list with members.
TEST_F(MailingListInvoicingTest, TheEntryNeedsTheRightAndALoadedListWithMembers)
{
    const int full = staticList({2, 3});
    const int empty = staticList({});
    struct Case {
        const char* name;
        bool withRight;
        bool useEmpty;
        bool load;
        bool enabled;
    };
    // The first case meets every condition and each of the others fails exactly one, so a wrong
    // result points to the condition concerned.
    const Case cases[] = {
        {"loaded, with the right", true, false, true, true},
        {"selected but not loaded", true, false, false, false},
        {"loaded, right at level 1 only", false, false, true, false},
        {"loaded but empty", true, true, true, false},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Set before the manager is created, and again for each case, so a right added by one case
        // does not carry over to the next.
        environment.services.allowAll = false;
        environment.services.rights = {QStringLiteral("FIC_FACTURE/1")};
        if (entry.withRight)
            environment.services.rights << QStringLiteral("FIC_FACTURE/2");
        auto manager = openManager();
        ASSERT_TRUE(manager->TreePub->locate(entry.useEmpty ? empty : full));
        if (entry.load)
            manager->LoadList();
        emit manager->popDiffusion->aboutToShow();
        EXPECT_EQ(manager->acInvoice->isEnabled(), entry.enabled);
        bool shown = false;
        manager->invoicingShown = [&](TFAM018E&) { shown = true; };
        // Called directly, past the disabled action: the method has to check the conditions itself
        // and must not open the dialog when one is missing.
        manager->invoiceList();
        EXPECT_EQ(shown, entry.enabled);
    }
}

// The types offered are those the user's groups see through FIC_FAC_<type>.
TEST_F(MailingListInvoicingTest, TheTypesAreThoseTheUserMaySee)
{
    run(QStringLiteral("update GEN_CONS_GRP_DROITS set VOIR_GROUP_DR = 1 where NUM_GROUP_DR = 3 and ID_GROUP_DR = "
                       "'FIC_FAC_1'"));
    // Type 2 may be modified but not seen by the group. Its absence from the list below shows that
    // the right to modify is not enough.
    run(QStringLiteral("update GEN_CONS_GRP_DROITS set VOIR_GROUP_DR = 0, MODIF_GROUP_DR = 1 where NUM_GROUP_DR = 3 "
                       "and ID_GROUP_DR = 'FIC_FAC_2'"));
    Session::current().userNumber = 3; // an adviser of group 3 only
    // The query has no statement and is not open; the dialog must take this as a list without
    // members and still fill its choices.
    db::Query members(database.get());
    TFAM018E dialog;
    dialog.InitialiseSend(members);
    EXPECT_TRUE(dialog.members().isEmpty());
    EXPECT_EQ(items(dialog.lkTypFact), QStringList{QStringLiteral("Facture")});
    // The models stay available although the type Modèle is not among the types offered to this
    // user.
    EXPECT_TRUE(items(dialog.lkModele).contains(QStringLiteral("Suivi annuel"))); // the demo model
}

// A missing type or model is refused before any question; "No" makes nothing.
TEST_F(MailingListInvoicingTest, TheChecksAndTheQuestionComeBeforeAnything)
{
    // Declared before the query so that it is destroyed after it.
    db::Transaction transaction(database.get());
    db::Query members(database.get());
    members.setTransaction(&transaction);
    // Plays the part of the loaded list: the aliases supply a member's number and name under the
    // column names of the address list.
    members.setSql(QStringList{QStringLiteral("select NUM_INDIV as NUM_ADR, NOM_INDIV as ADRESSE1_ADR from GEN_INDIV "
                                              "where SEQ_INDIV = 0 and NUM_INDIV in (2, 3) order by NUM_INDIV")});
    transaction.start();
    members.open();
    struct Case {
        const char* name;
        const char* type;
        const char* model;
        QString message;
    };
    // A null pointer leaves that combo box untouched. The first three cases must end in the same
    // refusal; the last gets as far as the question, with a count of 2 for the two contacts
    // selected.
    const Case cases[] = {
        {"nothing chosen", nullptr, nullptr, TFAM018E::MissingChoiceText},
        {"a type without model", "Facture", nullptr, TFAM018E::MissingChoiceText},
        {"a model without type", nullptr, "Suivi annuel", TFAM018E::MissingChoiceText},
        {"both, answered No", "Facture", "Suivi annuel",
         QStringLiteral("Vous allez générer 2 nouvelles factures !\r\n\r\nEtes vous sûr ?")},
    };
    const int before = documentCount();
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Each case builds a new dialog on the same open query, so reading the members must not
        // depend on where the previous dialog left it. The size and first number below check this.
        TFAM018E dialog;
        dialog.InitialiseSend(members);
        ASSERT_EQ(dialog.members().size(), 2);
        EXPECT_EQ(dialog.members()[0].number, 2);
        if (entry.type)
            choose(dialog.lkTypFact, QString::fromUtf8(entry.type));
        if (entry.model)
            choose(dialog.lkModele, QString::fromUtf8(entry.model));
        environment.messages.shown.clear();
        // The No is there for the last case; the refusals must stop before asking anything.
        environment.messages.answers = {ui::MessageAnswer::No};
        dialog.btOk->click();
        EXPECT_EQ(dialog.invoicingJob(), nullptr);
        // One message per case: a refusal is not followed by the question, and after No nothing
        // more is said.
        ASSERT_EQ(environment.messages.shown.size(), 1);
        EXPECT_EQ(environment.messages.shown[0].text, entry.message);
    }
    EXPECT_EQ(documentCount(), before);
}

// With a dossier type, each member's latest open dossier of that type; a
// member without one keeps what the model gives (none here); a contact
// without address gets its document with its own (empty) address lines.
TEST_F(MailingListInvoicingTest, TheLatestOpenDossierOfTheTypeAndAMemberWithoutAddress)
{
    const int source = model();
    const int bare = contactWithoutAddress();
    // Inserts a dossier for a contact and returns its number; the end date decides whether it is
    // open or closed.
    auto dossier = [this](int contact, int type, const QString& start, const QVariant& end) {
        return value(QStringLiteral("insert into GEN_SUIVI_INDIV (DATE_DEB_SUIV, DATE_FIN_SUIV, NUM_CONS_SUIV, "
                                    "NUM_ACT_SUIV, NUM_INDIV_SUIV, SEQ_INDIV_SUIV) values (?, ?, 1, ?, ?, 0) "
                                    "returning NUM_SUIV"),
                     {QDate::fromString(start, Qt::ISODate), end, type, contact})
            .toInt();
    };
    // A null date that still has its type, bound as the NULL end date of an open dossier.
    const QVariant open(QMetaType::fromType<QDate>());
    // The demo's member 2 already has an open dossier of the type, started in 2024.
    const QDate today = QDate::currentDate();
    // By start date alone, the one of 5 days ago would win, but it has another type; the one of 10
    // days ago is closed. That leaves the starts of 20 days and one year ago, and the later of
    // them is expected.
    const int older = dossier(2, 900001, today.addYears(-1).toString(Qt::ISODate), open);
    const int latest = dossier(2, 900001, today.addDays(-20).toString(Qt::ISODate), open); // started last
    dossier(2, 900001, today.addDays(-10).toString(Qt::ISODate), today.addDays(-2)); // later, but closed
    dossier(2, 900002, today.addDays(-5).toString(Qt::ISODate), open); // later, of another type

    const QList<InvoicedMember> members{{2, QStringLiteral("LE GALL Pierre")}, {bare, QStringLiteral("SANSADRESSE")}};
    const InvoicingOutcome outcome = TListInvoicing::run(*database, choice(source, 900001), members);
    ASSERT_FALSE(outcome.failed()) << outcome.failure.toStdString();
    ASSERT_EQ(outcome.documents.size(), 2);
    // The first document belongs to member 2, since documents come in the order of the members.
    EXPECT_EQ(value(QStringLiteral("select NUM_SUIVI_COM from FAC_COMMANDE where NUM_COM = ?"), {outcome.documents[0]})
                  .toInt(),
              latest);
    EXPECT_TRUE(
        value(QStringLiteral("select NUM_SUIVI_COM from FAC_COMMANDE where NUM_COM = ?"), {outcome.documents[1]})
            .isNull());
    expectDocument(outcome.documents[0], 2);
    expectDocument(outcome.documents[1], bare);
    // Looks for the model's street and town directly, so it does not rely on the address procedure
    // used by expectDocument(). A count of 0 converts to false.
    EXPECT_FALSE(value(QStringLiteral("select count(*) from FAC_COMMANDE where NUM_COM = ? and (ADRESSE2_COM = '12 "
                                      "rue de Siam' or ADRESSE3_COM = '29200 BREST')"),
                       {outcome.documents[1]})
                     .toBool());

    // Without a dossier type the query is not run: the model's dossier stays.
    run(QStringLiteral("update FAC_COMMANDE set NUM_SUIVI_COM = ? where NUM_COM = ?"), {older, source});
    // Member 2 still has the newer dossier, so getting the older one back shows that the model's
    // value was kept and no search took place.
    const InvoicingOutcome without = TListInvoicing::run(*database, choice(source), {{2, QString()}});
    ASSERT_EQ(without.documents.size(), 1);
    EXPECT_EQ(value(QStringLiteral("select NUM_SUIVI_COM from FAC_COMMANDE where NUM_COM = ?"), {without.documents[0]})
                  .toInt(),
              older);
}

// A cancel is seen between two members: the documents made stay, each whole.
TEST_F(MailingListInvoicingTest, ACancelAfterOneMemberKeepsThatDocumentOnly)
{
    const int source = model();
    const int before = documentCount();
    // After the first document the run reports 1, the request to stop becomes true, and members 3
    // and 21 are not started.
    CancelAfter progress(1);
    const QList<InvoicedMember> members{{2, QStringLiteral("LE GALL Pierre")}, {3, QString()}, {21, QString()}};
    const InvoicingOutcome outcome = TListInvoicing::run(*database, choice(source), members, &progress);
    // A cancel is an outcome of its own and does not count as a failure.
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.failed());
    ASSERT_EQ(outcome.documents.size(), 1);
    EXPECT_EQ(documentCount(), before + 1);
    expectDocument(outcome.documents[0], 2);
    // A single text proves that the second member was not even announced. It gives position,
    // total, name and number.
    EXPECT_EQ(progress.texts, QStringList{QStringLiteral("Facture 1 sur 3 : LE GALL Pierre (n° RUO 2)")});
    EXPECT_EQ(TListInvoicing::cancelledText(1, 3),
              QStringLiteral("Opération interrompue : 1 factures générées sur 3 !"));
}

// A member whose document cannot be made (a group is never a customer): the
// run stops there, names it, leaves nothing of its document and keeps the
// one made before; the dialog then closes, so the first is not made twice.
TEST_F(MailingListInvoicingTest, AFailingMemberIsNamedAndLeavesNoHalfMadeDocument)
{
    const int source = model();
    const int group = 28;
    db::Transaction transaction(database.get());
    db::Query members(database.get());
    members.setTransaction(&transaction);
    // The sort keys are 0 for contact 2, 1 for the group and 2 for contact 3. The group thus
    // stands in the middle, with one member to succeed before it and one that must not be reached
    // after it.
    members.setSql(QStringList{
        QStringLiteral("select NUM_INDIV as NUM_ADR, coalesce(RAISON_INDIV, NOM_INDIV) as ADRESSE1_ADR from GEN_INDIV "
                       "where SEQ_INDIV = 0 and NUM_INDIV in (2, :PGROUP, 3) order by iif(NUM_INDIV = 2, 0, "
                       "iif(NUM_INDIV = 3, 2, 1))")});
    members.setParam(QStringLiteral("PGROUP"), group);
    transaction.start();
    members.open();
    const int before = documentCount();
    // Counted for the whole table, because a reminder left by the failed document could not be
    // looked up by a document number.
    const int reminders = value(QStringLiteral("select count(*) from FAC_COM_RELANC")).toInt();

    TFAM018E dialog;
    dialog.InitialiseSend(members);
    ASSERT_EQ(dialog.members().size(), 3);
    // The expectations below depend on the group being at index 1, so the test stops here if the
    // order differs.
    ASSERT_EQ(dialog.members()[1].number, group);
    choose(dialog.lkTypFact, QStringLiteral("Facture"));
    choose(dialog.lkModele, QStringLiteral("Cotisation annuelle"));
    // One answer is enough: the run ends with an error message and not with the offer to open the
    // documents list.
    environment.messages.answers = {ui::MessageAnswer::Yes};
    dialog.btOk->click();
    ASSERT_NE(dialog.invoicingJob(), nullptr);
    dialog.invoicingJob()->waitForFinished();
    QCoreApplication::processEvents();

    // The index counts from 0 within members(), so 1 is the group. The documents hold just what
    // was made before it.
    EXPECT_EQ(dialog.outcome().failedIndex, 1);
    ASSERT_EQ(dialog.outcome().documents.size(), 1);
    // One more document in all: nothing for the group, and nothing for contact 3 behind it.
    EXPECT_EQ(documentCount(), before + 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from FAC_COMMANDE where NUM_INDIV_COM = ?"), {group}).toInt(), 0);
    // The single new reminder belongs to the invoice of contact 2.
    EXPECT_EQ(value(QStringLiteral("select count(*) from FAC_COM_RELANC")).toInt(), reminders + 1);
    expectDocument(dialog.outcome().documents[0], 2);
    // The first message is the question answered with Yes, the second the error.
    ASSERT_EQ(environment.messages.shown.size(), 2);
    EXPECT_EQ(environment.messages.shown[1].kind, ui::MessageKind::Error);
    // The text names the member as the query gave it, passes on the reason from the sales document
    // and says that the earlier invoice stays.
    EXPECT_EQ(environment.messages.shown[1].text,
              QStringLiteral("La facture de Groupe lait bio (n° RUO 28) n'a pas pu être générée :\r\n%1\r\n\r\n"
                             "La facture générée avant elle reste enregistrée.")
                  .arg(sales::TSalesDocument::GroupCustomerText));
    // The dialog ends as rejected although one invoice was saved; its outcome() is what tells the
    // two apart.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace

/*
 * Follows a record's key, made of one field or of a field and a sequence, from a list's row into
 * the window that shows the record. The first two tests use the key alone, for window names and
 * for the choice of statement parameters. The others open windows through the form factory, by
 * registered class name, over a database filled once for the suite. The test record windows log
 * the mode, key and parent that reach SetData, so a test can compare them with what it sent.
 */
#include "FormTestSupport.h"
#include "TestForms.h"

#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UGlobalData.h"
#include "core/framework/URecordKey.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A record window that keeps what each SetData received.
class TFTestKeyedRecord : public TFMainDetData {
    Q_OBJECT
public:
    // The cast returns the bound sequence as a column, so a test can read back what reached
    // :pSEQ_CT. Bound by position, the key would land there instead.
    explicit TFTestKeyedRecord(QWidget* parent = nullptr) : TFMainDetData(parent)
    {
        // The key's parameter is not the first one: only its name tells it.
        QDetail->setSql(QStringLiteral("select NUM_CT, NOM_CT, cast(:pSEQ_CT as integer) as SEQ_CT "
                                       "from TEST_CONTACT where NUM_CT = :pNUM_CT"));
    }
    using TFMainDetData::SetData;
    // Overrides the overload that takes a key. Declaring it hides the base's other SetData
    // overloads, and the using line above keeps them callable.
    void SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm) override
    {
        // The base does its work first; the call is logged once it has returned.
        TFMainDetData::SetData(mMode, mKey, mParentForm);
        modes << mMode;
        keys << mKey;
        parents << mParentForm;
    }
    // The three lists grow together: the same index in each belongs to the same SetData call.
    QList<TRUODataMode> modes;
    QList<TRecordKey> keys;
    QList<TFMainLstData*> parents;
};

// An article-like record: a text key bound by its field's name.
class TFTestArticle : public TFTestKeyedRecord {
    Q_OBJECT
public:
    // The base constructor has already set its own statement, which setSql replaces here. The
    // parameter is the key field NOM_CT with a p in front.
    explicit TFTestArticle(QWidget* parent = nullptr) : TFTestKeyedRecord(parent)
    {
        QDetail->setSql(QStringLiteral("select NUM_CT, NOM_CT from TEST_CONTACT where NOM_CT = :pNOM_CT"));
    }
};

// A list whose rows carry both keys of a record.
class TFTestKeyedList : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFTestKeyedList(QWidget* parent = nullptr) : TFMainLstData(parent)
    {
        // NUM_ACT_CT is renamed so that the row has the SEQ_CT field named by the key fields
        // below.
        QData->setSql(QStringList{QStringLiteral("select NUM_CT, NOM_CT, NUM_ACT_CT as SEQ_CT"),
                                  QStringLiteral("from TEST_CONTACT"), QStringLiteral("order by NUM_CT")});
        // The first field gives the key and the second the sequence: on contact 2 CurrentRecordKey
        // is expected to give NUM_CT 2 with SEQ_CT 3.
        QData->setKeyFields(QStringLiteral("NUM_CT;SEQ_CT"));
        // A module's own handler, added as the kit adds it.
        TFormKit::addHandler(QData->events.afterOpen, [this](db::DataSet& data) {
            // The label is a trace a test can read afterwards to see that this handler reached the
            // open data set.
            data.fieldByName(QStringLiteral("NOM_CT"))->setDisplayLabel(QStringLiteral("Nom"));
            ++moduleOpenings;
        });
    }
    // Goes up by one each time the data set opens; opening the list is expected to leave it at 1.
    int moduleOpenings = 0;
};

// Shares one database among the tests of the suite and gives each test a new form environment on
// its connection.
class RecordKeyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The application comes first, as widgets cannot be made without one.
        formtest::ensureApplication();
        database = new formtest::FormTestDatabase;
        database->insertContact(1, QStringLiteral("Martin"), QStringLiteral("Lyon"), 1, 0);
        // The final 3 is what the list shows as SEQ_CT, and it ends up in the window name
        // AM009C2S3.
        database->insertContact(2, QStringLiteral("Durand"), QStringLiteral("Paris"), 1, 3);
        // This name serves as a text key in the article tests. Its dashes are dropped in window
        // names, so A-12-B gives A12B.
        database->insertContact(7, QStringLiteral("A-12-B"), QStringLiteral("Nancy"), 1, 0);
        TClassRegistry& registry = TClassRegistry::instance();
        // The factory receives class names as text, so the names registered here must match those
        // the tests pass to it.
        registry.RegisterWidgetClass<TFTestKeyedRecord>(QStringLiteral("TFTestKeyedRecord"));
        registry.RegisterWidgetClass<TFTestArticle>(QStringLiteral("TFTestArticle"));
        registry.RegisterWidgetClass<TFTestKeyedList>(QStringLiteral("TFTestKeyedList"));
        registry.RegisterWidgetClass<TFTestHistory>(QStringLiteral("TFTestHistory"));
    }
    static void TearDownTestSuite()
    {
        delete database;
        database = nullptr;
    }
    void SetUp() override { environment = std::make_unique<formtest::FormEnvironment>(database->connection.get()); }
    // Releases the environment after each test, hence before the suite's teardown deletes the
    // database whose connection it was given.
    void TearDown() override { environment.reset(); }

    // Gives null when the factory returns no window or one of another class.
    TFTestKeyedList* openList()
    {
        return qobject_cast<TFTestKeyedList*>(
            TFormFactory::instance().CreateLstData(QStringLiteral("TFTestKeyedList"), QStringLiteral("FTESTKEY"),
                                                   QStringLiteral("AM009-A:Individus"), 5, true, true, true));
    }

    static formtest::FormTestDatabase* database;
    std::unique_ptr<formtest::FormEnvironment> environment;
};

formtest::FormTestDatabase* RecordKeyTest::database = nullptr;

} // namespace

// Works on keys alone, without the database or the fixture.
TEST(RecordKey, NamesWindowsByKeyAsTheOpenersAlwaysHave)
{
    // The expected name is the prefix, the key's value, then S and the second value if there is
    // one: 12 and 3 give AM009C12S3.
    struct Case {
        TRecordKey key;
        QString name;
        bool isNew;
    };
    // The number -1 keeps its sign and gives AM009C-1, while newRecord gives AM009C1 because its
    // key is the text "-1". Both count as new. The last case is above the range of a signed 32-bit
    // integer and must come out whole.
    const Case cases[] = {
        {TRecordKey(QStringLiteral("NUM_CT"), 12), QStringLiteral("AM009C12"), false},
        {TRecordKey(QStringLiteral("NUM_CT"), 12, QStringLiteral("SEQ_INDIV"), 3), QStringLiteral("AM009C12S3"), false},
        {TRecordKey(QStringLiteral("NUM_CT"), -1), QStringLiteral("AM009C-1"), true},
        {TRecordKey(QStringLiteral("NUM_ART"), QStringLiteral("A-12-B")), QStringLiteral("AM009CA12B"), false},
        // A text "-1" loses its dash like any other text key.
        {TRecordKey(QStringLiteral("NUM_ART"), QStringLiteral("-1")), QStringLiteral("AM009C1"), true},
        {TRecordKey::newRecord(QStringLiteral("NUM_CT")), QStringLiteral("AM009C1"), true},
        {TRecordKey(QStringLiteral("NUM_CT"), qlonglong(4000000000)), QStringLiteral("AM009C4000000000"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.key.windowName(QStringLiteral("AM009C")), c.name) << c.name.toStdString();
        EXPECT_EQ(c.key.isNew(), c.isNew) << c.name.toStdString();
    }
    // An empty key and a new record's key are different things: OpenRecord opens nothing for the
    // first and an inserting window for the second.
    EXPECT_TRUE(TRecordKey().isEmpty());
    EXPECT_FALSE(TRecordKey::newRecord(QStringLiteral("NUM_CT")).isEmpty());
}

// Tries the choice of parameters on lists of names only, with no statement to run.
TEST(RecordKey, PicksTheParametersByName)
{
    // Parameter names are in upper case, and a field matches its own name with P in front: NUM_CT
    // finds PNUM_CT.
    struct Case {
        QStringList parameters;
        QString field2;
        QString key;
        QString second;
    };
    const QString none;
    // With PSEQ and PKEYVALUE, the key takes PKEYVALUE although it stands second, which leaves
    // PSEQ for SEQ_INDIV. In the fourth case the key has no second field, yet the parameter left
    // over is still returned as the second.
    const Case cases[] = {
        {{}, none, none, none},
        {{QStringLiteral("PKEYVALUE")}, none, QStringLiteral("PKEYVALUE"), none},
        {{QStringLiteral("NUM")}, none, QStringLiteral("NUM"), none},
        // The field's own name comes before pKeyValue, wherever it stands.
        {{QStringLiteral("PKEYVALUE"), QStringLiteral("PNUM_CT")},
         none,
         QStringLiteral("PNUM_CT"),
         QStringLiteral("PKEYVALUE")},
        {{QStringLiteral("PSEQ"), QStringLiteral("PKEYVALUE")},
         QStringLiteral("SEQ_INDIV"),
         QStringLiteral("PKEYVALUE"),
         QStringLiteral("PSEQ")},
        {{QStringLiteral("PSEQ_INDIV"), QStringLiteral("PNUM_CT")},
         QStringLiteral("SEQ_INDIV"),
         QStringLiteral("PNUM_CT"),
         QStringLiteral("PSEQ_INDIV")},
        {{QStringLiteral("A"), QStringLiteral("PKEYVALUE2"), QStringLiteral("PKEYVALUE")},
         QStringLiteral("SEQ_EXP"),
         QStringLiteral("PKEYVALUE"),
         QStringLiteral("PKEYVALUE2")},
        // Names that say nothing: first and second, as by position.
        {{QStringLiteral("A"), QStringLiteral("B")},
         QStringLiteral("SEQ_EXP"),
         QStringLiteral("A"),
         QStringLiteral("B")},
    };
    for (const Case& c : cases) {
        // Only the field names matter here; the values 1 and 2 are not looked at by the checks.
        const TRecordKey key(QStringLiteral("NUM_CT"), 1, c.field2, 2);
        EXPECT_EQ(key.keyParameter(c.parameters), c.key) << c.parameters.join(u',').toStdString();
        EXPECT_EQ(key.secondParameter(c.parameters), c.second) << c.parameters.join(u',').toStdString();
    }
}

TEST_F(RecordKeyTest, TheListsRowTravelsWholeIntoTheRecordWindow)
{
    TFTestKeyedList* list = openList();
    ASSERT_NE(list, nullptr);
    // The list's own after-open handler still runs beside the module's.
    EXPECT_EQ(list->moduleOpenings, 1);
    EXPECT_TRUE(list->btDetail->isEnabled());
    EXPECT_EQ(list->QData->fieldByName(QStringLiteral("NOM_CT"))->displayLabel(), QStringLiteral("Nom"));

    // CurrentRecordKey reads the row the data set stands on, so the row must be found first.
    ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_CT"), 2));
    const TRecordKey key = list->CurrentRecordKey();
    EXPECT_EQ(key, TRecordKey(QStringLiteral("NUM_CT"), 2, QStringLiteral("SEQ_CT"), 3));

    auto* record = qobject_cast<TFTestKeyedRecord*>(list->OpenRecord(
        QStringLiteral("TFTestKeyedRecord"), key, QStringLiteral("AM009C"), QStringLiteral("AM009-C:Contact"), 3));
    ASSERT_NE(record, nullptr);
    // The prefix AM009C, then key 2, then S with sequence 3.
    EXPECT_EQ(record->objectName(), QStringLiteral("AM009C2S3"));
    ASSERT_EQ(record->keys.size(), 1);
    EXPECT_EQ(record->keys.first(), key);
    EXPECT_EQ(record->modes.first(), ruEdit);
    EXPECT_EQ(record->parents.first(), list);
    // Bound by name, the key and the sequence reach their own parameters.
    EXPECT_EQ(record->QDetail->fieldByName(QStringLiteral("NOM_CT"))->asString(), QStringLiteral("Durand"));
    EXPECT_EQ(record->QDetail->fieldByName(QStringLiteral("SEQ_CT"))->asInteger(), 3);
    EXPECT_EQ(record->recordKey(), key);

    // The same row again brings the same window forward.
    EXPECT_EQ(list->OpenRecord(QStringLiteral("TFTestKeyedRecord"), list->CurrentRecordKey(), QStringLiteral("AM009C"),
                               QStringLiteral("AM009-C:Contact"), 3),
              record);
    EXPECT_TRUE(record->AlreadyOpen);
    // Still one entry: bringing the window forward does not call SetData again.
    EXPECT_EQ(record->keys.size(), 1);

    // "Enregistrer" reloads the record with the whole key.
    record->btEnregDet->click();
    // The count goes from 1 to 2, so the click caused exactly one more SetData call.
    ASSERT_EQ(record->keys.size(), 2);
    EXPECT_EQ(record->keys.last(), key);
}

TEST_F(RecordKeyTest, ANewRecordFromTheListOpensItsOwnWindow)
{
    TFTestKeyedList* list = openList();
    // Read before the opening, because the window's name ends with the counter's next value: from
    // 7 the name would end in N8.
    const int counter = TFormFactory::instance().mNewFen;
    auto* record = qobject_cast<TFTestKeyedRecord*>(
        list->OpenRecord(QStringLiteral("TFTestKeyedRecord"), TRecordKey::newRecord(QStringLiteral("NUM_CT")),
                         QStringLiteral("AM009C"), QStringLiteral("AM009-C:Nouveau"), 3));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->objectName(), QStringLiteral("AM009CN4512N%1").arg(counter + 1));
    ASSERT_EQ(record->keys.size(), 1);
    EXPECT_EQ(record->modes.first(), ruAppend);
    // The key arrives as the text "-1", not as the number.
    EXPECT_EQ(record->keys.first(), TRecordKey(QStringLiteral("NUM_CT"), QStringLiteral("-1")));
    // The data set is already inserting, so the window starts on a new row and not on an existing
    // one.
    EXPECT_EQ(record->QDetail->state(), db::DataSetState::Insert);
}

TEST_F(RecordKeyTest, AListWithoutRowsOpensNothing)
{
    TFTestKeyedList* list = openList();
    // Closed before its statement is replaced, then opened again. No contact inserted by the
    // fixture has a negative number, so the list has no row.
    list->QData->close();
    list->QData->setSql(QStringList{QStringLiteral("select NUM_CT, NOM_CT, NUM_ACT_CT as SEQ_CT"),
                                    QStringLiteral("from TEST_CONTACT"), QStringLiteral("where NUM_CT < 0")});
    list->QData->open();
    EXPECT_TRUE(list->CurrentRecordKey().isEmpty());
    // Counted before the call, to show that no window is left behind as well as that none is
    // returned.
    const qsizetype windows = TFormFactory::instance().MDIChildren().size();
    EXPECT_EQ(list->OpenRecord(QStringLiteral("TFTestKeyedRecord"), list->CurrentRecordKey(), QStringLiteral("AM009C"),
                               QStringLiteral("AM009-C:Contact"), 3),
              nullptr);
    EXPECT_EQ(TFormFactory::instance().MDIChildren().size(), windows);
}

// The key is 2 and the sequence 5. Bound by position they would change places and the statement
// would look for contact 5, which the fixture does not insert.
TEST_F(RecordKeyTest, TheKeyParameterIsFoundByNameWhereverItStands)
{
    // TFTestHistory's statement names the sequence first and pKeyValue second.
    auto* history = qobject_cast<TFMainDetData*>(TFormFactory::instance().CreateDetData(
        QStringLiteral("TFTestHistory"), 2, QStringLiteral("NUM_CT"), nullptr, QStringLiteral("AM009C"),
        QStringLiteral("AM009-C:Contact"), 3, true, true, 5, QStringLiteral("SEQ_INDIV")));
    ASSERT_NE(history, nullptr);
    ASSERT_FALSE(history->QDetail->isEmpty());
    EXPECT_EQ(history->QDetail->fieldByName(QStringLiteral("NUM_CT"))->asInteger(), 2);
    EXPECT_EQ(history->QDetail->fieldByName(QStringLiteral("NOM_CT"))->asString(), QStringLiteral("Durand"));
    EXPECT_EQ(history->QDetail->fieldByName(QStringLiteral("SEQ_INDIV"))->asInteger(), 5);
    // The history copy's line carries the date of the row it read.
    EXPECT_TRUE(history->lbInfoPanBot->text().contains(QStringLiteral("2010")))
        << history->lbInfoPanBot->text().toStdString();
}

TEST_F(RecordKeyTest, ATextKeyOpensTheSameWayAsANumber)
{
    // Goes through TGlobalData, where the next test calls the factory. The last argument, false
    // here and true there, makes the difference between a plain and a modal window.
    TGlobalData data;
    auto* article = qobject_cast<TFTestArticle*>(
        data.CreateUAM002G(QStringLiteral("TFTestArticle"), QStringLiteral("A-12-B"), QStringLiteral("NOM_CT"), nullptr,
                           QStringLiteral("AM002G"), QStringLiteral("AM002-G:Article"), 4, false));
    ASSERT_NE(article, nullptr);
    EXPECT_EQ(article->objectName(), QStringLiteral("AM002GA12B"));
    EXPECT_TRUE(article->isVisible());
    ASSERT_EQ(article->keys.size(), 1);
    EXPECT_EQ(article->modes.first(), ruEdit);
    EXPECT_EQ(article->keys.first(), TRecordKey(QStringLiteral("NOM_CT"), QStringLiteral("A-12-B")));
    // Contact 7 is the row named A-12-B, so the text key reached the statement unchanged, dashes
    // included.
    EXPECT_EQ(article->QDetail->fieldByName(QStringLiteral("NUM_CT"))->asInteger(), 7);
}

TEST_F(RecordKeyTest, AModalTextKeyedRecordIsLoadedAndFreed)
{
    // A QPointer becomes null when its object is deleted, which lets the last check see that the
    // window was freed.
    QPointer<TFTestArticle> shown;
    bool seen = false;
    // Must be set before the modal call, which returns only once the dialog is closed. The timer
    // fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&shown, &seen] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        shown = qobject_cast<TFTestArticle*>(dialog);
        if (shown) {
            seen = true;
            EXPECT_EQ(shown->keys, QList<TRecordKey>{TRecordKey(QStringLiteral("NOM_CT"), QStringLiteral("A-12-B"))});
            EXPECT_EQ(shown->modes, QList<TRUODataMode>{ruEdit});
            EXPECT_EQ(shown->size(), QSize(700, 380));
            EXPECT_EQ(shown->QDetail->fieldByName(QStringLiteral("NUM_CT"))->asInteger(), 7);
        }
        // Closes whatever dialog is up, even one of another class, as the call below would
        // otherwise never return.
        if (dialog)
            dialog->reject();
    });
    EXPECT_EQ(TFormFactory::instance().CreateUAM002G(QStringLiteral("TFTestArticle"), QStringLiteral("A-12-B"),
                                                     QStringLiteral("NOM_CT"), nullptr, QStringLiteral("AM002G"),
                                                     QStringLiteral("AM002-G:Article"), 4, true),
              nullptr);
    // Without this flag the test could pass with the checks in the timer never having run.
    EXPECT_TRUE(seen);
    EXPECT_TRUE(shown.isNull());
}

#include "test_record_key.moc"

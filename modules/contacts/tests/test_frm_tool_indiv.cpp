// The side panel's person search on a real database: what a typed text
// finds, when the search runs, its loading and refresh, the card it opens
// and the persons a drag from its grid carries.

#include "modules/contacts/UFrmToolIndiv.h"

#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UStandInMainWindow.h"
#include "shell/UMainServices.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "grid/BMDBGrid.h"
#include "grid/RecordmarkList.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/text/text_error.h"
#include "platform/ui/component_list.h"

#include <QDrag>
#include <QDropEvent>
#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Services backed by a map, so a test can change a setting between two loads. Access and modules
// are granted without condition, and the database is borrowed, not owned.
class ParamServices : public TFormServices {
public:
    explicit ParamServices(db::Database* database) : m_database(database) {}
    db::Database* database() override { return m_database; }
    // An unknown name gives an empty text, which is what the panel sees when the delay was never
    // stored.
    QString GetParam(const QString& name) override { return params.value(name); }
    void SetParam(const QString& name, const QString& value) override { params[name] = value; }
    bool AllowAccess(const QString&, int) override { return true; }
    bool ModuleActive(const QString&) override { return true; }
    qint64 sessionNumber() override { return 1; }
    bool GetOption(const QString&) override { return false; }
    void SetOption(const QString&, bool) override {}

    QHash<QString, QString> params;

private:
    db::Database* m_database;
};

// One recorded request for a contact card, with its arguments in the order in which the window
// received them.
struct OpenedCard {
    int number;
    int kind;
    TFMainLstData* parent;
    QString caption;
    int sequence;
};

// Keeps the requests for cards in a list and opens none, so the panel gets null back.
class CardRecordingWindow : public TStandInMainWindow {
public:
    TFMainMDI* CreateUAM009C(int mNumIndiv, int mTypIndiv, TFMainLstData* mParentForm, const QString& mCaption,
                             int mSEQ_INDIV) override
    {
        cards.append({mNumIndiv, mTypIndiv, mParentForm, mCaption, mSEQ_INDIV});
        return nullptr;
    }
    QList<OpenedCard> cards;
};

// Five contacts on a fresh database, with the panel wired to recording services and a recording
// window.
class FrmToolIndivTest : public ::testing::Test {
protected:
    // The members are initialised in their declared order: the file's path, the connection on it,
    // then the services using that connection. The path is kept so that a second connection can
    // open the same file.
    FrmToolIndivTest()
        : path(testdb::EmbeddedTestDatabase::freshCopy()),
          database(testdb::EmbeddedTestDatabase::connect(path)),
          services(database.get())
    {
        exec(QStringLiteral("insert into REF_COMMUNE (NUM_INSEE_COM, LIBELLE_COM) values ('29019', 'BREST')"));
        exec(QStringLiteral("insert into REF_COMMUNE (NUM_INSEE_COM, LIBELLE_COM) values ('99912', 'VILLE12')"));
        // The contacts hold "12" in different places: 12 and 112 in their numbers, 5 in its
        // company name and 7 in its commune, while 3 has it nowhere.
        addContact(12, 0, QStringLiteral("MARTIN"), {}, QStringLiteral("29019"));
        addContact(5, 1, {}, QStringLiteral("Garage 12"), QStringLiteral("29019"));
        addContact(7, 0, QStringLiteral("LE GALL"), {}, QStringLiteral("99912"));
        addContact(3, 0, QStringLiteral("O'NEIL"), {}, QStringLiteral("29019"));
        addContact(112, 2, QStringLiteral("Zone"), {}, {});
        services.params[QStringLiteral("OPT_TIME_FRAPPE")] = QStringLiteral("250");
        services.params[QStringLiteral("OPT_RECH_FRAPPE")] = QStringLiteral("OUI");
        // Both pointers are set before the panel is built, since it takes its window and services
        // from the environment.
        TFormEnvironment::current().mainWindow = &main;
        TFormEnvironment::current().services = &services;
        frame = std::make_unique<TFrmToolIndiv>();
        frame->resize(360, 400);
    }
    ~FrmToolIndivTest() override
    {
        // Destroyed before the environment is cleared and before the services and connection it
        // works with disappear.
        frame.reset();
        TFormEnvironment::current().mainWindow = nullptr;
        TFormEnvironment::current().services = nullptr;
    }

    void exec(const QString& sql, const QVariantList& params = {}) { testdb::execute(*database, sql, params); }

    // Empty texts are stored as null, so a person has no company name and a company no personal
    // one. The sequence is 0 throughout.
    void addContact(int number, int kind, const QString& name, const QString& company, const QString& commune)
    {
        exec(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV, "
                            "RAISON_INDIV, NUM_INSEE_COMMUNE_INDIV) values (?, 0, 'A029', ?, ?, ?, ?)"),
             {number, kind, name.isEmpty() ? QVariant() : name, company.isEmpty() ? QVariant() : company,
              commune.isEmpty() ? QVariant() : commune});
    }

    // Walks the panel's own query and leaves it at its end, so a test that relies on the current
    // row must not call this in between. The set drops the order, which is tested elsewhere.
    QSet<int> numbersShown()
    {
        QSet<int> numbers;
        db::Query* result = frame->QSIndiv;
        for (result->first(); !result->eof(); result->next())
            numbers.insert(result->fieldByName(QStringLiteral("NUM_ADR"))->asInteger());
        return numbers;
    }

    // Calls the timer's handler directly, so the result is there at once without waiting for the
    // delay.
    void search(const QString& text)
    {
        frame->edRecherche->setText(text);
        frame->tmSearchTimer();
    }

    // Moves to the row, marks it, then sends the key release that ends a Ctrl+Space selection. The
    // event is handled before this returns, so successive calls keep their order.
    void selectRow(int number)
    {
        frame->QSIndiv->locate(QStringLiteral("NUM_ADR"), number);
        frame->dbgSearch->SelectedRows().SetCurrentRowSelected(true);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::ControlModifier);
        QCoreApplication::sendEvent(frame->dbgSearch, &release);
    }

    QString path;
    std::unique_ptr<db::Database> database;
    ParamServices services;
    CardRecordingWindow main;
    std::unique_ptr<TFrmToolIndiv> frame;
};

TEST_F(FrmToolIndivTest, TypedTextsFindContactsByNameCommuneOrNumber)
{
    // The text is matched anywhere in the name, commune or number, without regard to case. An
    // underscore stands for one arbitrary character, as in SQL's LIKE: "ga_age" finds Garage and
    // "_" alone finds the five contacts.
    const struct {
        const char* typed;
        QSet<int> expected;
    } cases[] = {
        {"12", {12, 5, 7, 112}}, {"O'Neil", {3}},       {"", {12, 5, 7, 3, 112}}, {"_", {12, 5, 7, 3, 112}},
        {"ga_age", {5}},         {"brest", {12, 5, 3}}, {"nobody", {}},
    };
    for (const auto& one : cases) {
        search(QString::fromUtf8(one.typed));
        EXPECT_EQ(numbersShown(), one.expected) << one.typed;
    }
}

TEST_F(FrmToolIndivTest, TheViewNameIsQuotedAsAnIdentifier)
{
    // Pasted as it is, this text would close the name and give a valid query with no rows. Quoted
    // as one identifier it names a view that does not exist, so the search must fail instead.
    frame->setCurrentView(QStringLiteral("V_GEN_ADRESSE\" where 1=0 --"));
    EXPECT_THROW(search(QString()), db::DatabaseError);
}

TEST_F(FrmToolIndivTest, WithSearchAsYouTypeOffOnlyEnterStartsTheSearch)
{
    services.params[QStringLiteral("OPT_RECH_FRAPPE")] = QStringLiteral("NON");
    // The setting was changed after the panel was built, so it takes effect through this load.
    frame->Load();
    EXPECT_EQ(frame->tmSearch->interval(), 250);
    EXPECT_EQ(ui::ComponentList::tagOf(frame.get()), 1);
    QTest::keyClicks(frame->edRecherche, QStringLiteral("gall"));
    EXPECT_FALSE(frame->tmSearch->isActive());
    // The five contacts come from the load, as typing has started nothing.
    EXPECT_EQ(numbersShown().size(), 5);
    QTest::keyClick(frame->edRecherche, Qt::Key_Return);
    // Enter does not search on the spot: it starts the same timer, whose handler is then called by
    // hand.
    ASSERT_TRUE(frame->tmSearch->isActive());
    frame->tmSearchTimer();
    EXPECT_EQ(numbersShown(), QSet<int>{7});
}

TEST_F(FrmToolIndivTest, WithSearchAsYouTypeOnEveryKeyRestartsTheDelay)
{
    frame->Load();
    QTest::keyClicks(frame->edRecherche, QStringLiteral("mar"));
    // With the setting on, typing alone is enough to start the timer, and no Enter is sent.
    EXPECT_TRUE(frame->tmSearch->isActive());
}

// The delay is no reason to stop the panel: an absent, empty or malformed
// one is the frame's own 600 ms, and the list loads all the same.
TEST_F(FrmToolIndivTest, AnAbsentEmptyOrMalformedDelayTakesTheFramesOwnAndTheListLoads)
{
    struct Case {
        const char* stored; // null: no such parameter
        int interval;
    };
    // Spaces around a number are ignored, so " 400 " gives 400, while "12.5" is not a whole number
    // and falls back to 600.
    const Case cases[] = {{nullptr, 600}, {"", 600}, {"  ", 600}, {"abc", 600}, {"12.5", 600}, {" 400 ", 400}};
    for (const Case& c : cases) {
        // An absent parameter and one stored empty are different cases, so null removes the entry.
        if (c.stored)
            services.params[QStringLiteral("OPT_TIME_FRAPPE")] = QLatin1String(c.stored);
        else
            services.params.remove(QStringLiteral("OPT_TIME_FRAPPE"));
        // Cleared for each round, so the tag of 1 checked below was set by this load and not by an
        // earlier one.
        ui::ComponentList::setTag(frame.get(), 0);
        EXPECT_NO_THROW(frame->Load()) << (c.stored ? c.stored : "<absent>");
        EXPECT_EQ(frame->tmSearch->interval(), c.interval) << (c.stored ? c.stored : "<absent>");
        EXPECT_EQ(numbersShown().size(), 5);
        EXPECT_TRUE(frame->optRechFrappe);
        EXPECT_EQ(ui::ComponentList::tagOf(frame.get()), 1);
    }
}

TEST_F(FrmToolIndivTest, ARowCommittedByAnotherAttachmentAppearsAfterTheRefresh)
{
    for (const QString& typeAhead : {QStringLiteral("OUI"), QStringLiteral("NON")}) {
        services.params[QStringLiteral("OPT_RECH_FRAPPE")] = typeAhead;
        frame->Load();
        search(QStringLiteral("ker"));
        // The search has already run once without a match, so the contact found later can come
        // only from a new reading.
        EXPECT_TRUE(numbersShown().isEmpty());
        // A second connection on the same file plays another user, whose change the panel's
        // connection has not made itself.
        auto other = testdb::EmbeddedTestDatabase::connect(path);
        testdb::execute(*other,
                        QStringLiteral("update GEN_INDIV set NOM_INDIV = NOM_INDIV || ' KERBRAT' "
                                       "where NUM_INDIV = 12"));
        // Must run the search again with the text still in the box, whether or not typing starts
        // searches.
        frame->RefreshSearch();
        EXPECT_EQ(frame->edRecherche->text(), QStringLiteral("ker"));
        EXPECT_EQ(numbersShown(), QSet<int>{12}) << typeAhead.toStdString();
        // Puts the old name back, so the second round again begins without a match for "ker".
        testdb::execute(*other, QStringLiteral("update GEN_INDIV set NOM_INDIV = 'MARTIN' where NUM_INDIV = 12"));
    }
}

TEST_F(FrmToolIndivTest, ADoubleClickOpensTheCardOfTheRowWithoutParentList)
{
    // One contact matches, so it is the current row that the double click acts on.
    search(QStringLiteral("garage"));
    frame->dbgSearchDblClick();
    ASSERT_EQ(main.cards.size(), 1);
    EXPECT_EQ(main.cards[0].number, 5);
    EXPECT_EQ(main.cards[0].kind, 1);
    EXPECT_EQ(main.cards[0].parent, nullptr);
    // Contact 5 has no personal name, so the caption falls back on the company name.
    EXPECT_EQ(main.cards[0].caption, QStringLiteral("Garage 12"));
    EXPECT_EQ(main.cards[0].sequence, 0);
}

TEST_F(FrmToolIndivTest, OneRowDragsWithTheSingleCursorAndOnePerson)
{
    search(QStringLiteral("gall"));
    // The drag is built but not started, so no mouse is needed and the test owns the object.
    std::unique_ptr<QDrag> drag(frame->createDrag());
    EXPECT_EQ(drag->property("dragCursor").toString(), QStringLiteral("single"));
    EXPECT_EQ(drag->source(), frame->dbgSearch);
    const TPersonDrag persons = TPersonDrag::fromMimeData(drag->mimeData());
    EXPECT_EQ(persons.current, (TDraggedPerson{7, 0, 0, QStringLiteral("LE GALL")}));
    // Without marked rows the selected list stays empty and the person travels as the current one,
    // so a receiver has to read both.
    EXPECT_TRUE(persons.selected.isEmpty());
}

TEST_F(FrmToolIndivTest, ThreeRowsDragWithTheMultipleCursorInSelectionOrder)
{
    search(QString());
    // Listed by name, these three would come as 5, 3, 112. Choosing them the other way round shows
    // that the drag keeps the order of selection.
    selectRow(112);
    selectRow(3);
    selectRow(5);
    std::unique_ptr<QDrag> drag(frame->createDrag());
    EXPECT_EQ(drag->property("dragCursor").toString(), QStringLiteral("multiple"));
    const TPersonDrag persons = TPersonDrag::fromMimeData(drag->mimeData());
    ASSERT_EQ(persons.selected.size(), 3);
    EXPECT_EQ(persons.selected[0].NUM_ADR, 112);
    EXPECT_EQ(persons.selected[0].SOCIETE_ADR, 2);
    EXPECT_EQ(persons.selected[1].NOM_ADR, QStringLiteral("O'NEIL"));
    EXPECT_EQ(persons.selected[2].NUM_ADR, 5);
    // The current person is the row reached last, and it is also among the selected ones.
    EXPECT_EQ(persons.current.NUM_ADR, 5);
}

TEST_F(FrmToolIndivTest, ADropFromOutsideTheProcessWithTheSameTypeIsRefused)
{
    // The panel and the main services each hold their own copy of these names, and drops are
    // recognised only while the copies agree.
    EXPECT_EQ(TPersonDrag::MimeType, TMainServices::PersonMimeType);
    EXPECT_EQ(TPersonDrag::SourceName, TMainServices::SearchGridName);
    search(QStringLiteral("gall"));
    std::unique_ptr<QMimeData> data(frame->draggedPersons().toMimeData());
    // A drop event made by hand has no source widget, like one coming from another program. The
    // matching data type alone must not be enough.
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(TMainServices::DragAcceptIndiv(&drop));
}

TEST_F(FrmToolIndivTest, KindImagesFollowTheContactKind)
{
    // The image follows the stored kind, the same 0, 1 and 2 that the fixture gives its contacts.
    EXPECT_EQ(TFrmToolIndiv::kindImage(0), 3);
    EXPECT_EQ(TFrmToolIndiv::kindImage(1), 7);
    EXPECT_EQ(TFrmToolIndiv::kindImage(2), 145);
}

} // namespace

namespace {

TEST_F(FrmToolIndivTest, EveryOtherRowIsShadedAndTheFirstCellKeepsTheContactsColour)
{
    exec(
        QStringLiteral("update GEN_INDIV set COD_COLOR_INDIV = 255 where NUM_INDIV = 7")); // red, stored blue-green-red
    // Runs after the colour is stored, so the rows shown already carry it.
    search(QString());
    frame->show();
    // The grid has to be laid out and painted before its picture is taken.
    QCoreApplication::processEvents();
    const QImage picture = frame->dbgSearch->viewport()->grab().toImage();
    // Grid row 0 is the title, with its own height, and the contacts start at grid row 1.
    EXPECT_EQ(frame->dbgSearch->rowHeight(0), 18);
    EXPECT_EQ(frame->dbgSearch->rowHeight(1), 16);
    const int title = frame->dbgSearch->rowHeight(0);
    // Takes the pixel at half the height of a contact's row, counted from 0 below the title: row 1
    // is read at 18 + 16 + 8 = 42.
    const auto colourAt = [&](int x, int dataRow) {
        const int rowHeight = frame->dbgSearch->rowHeight(1);
        return QColor(picture.pixel(x, title + dataRow * rowHeight + rowHeight / 2));
    };
    // Order by name: Garage 12, LE GALL, MARTIN, O'NEIL, Zone.
    const int nameX = 19 + 28 + 100;
    // Row 1 is shaded, while rows 2 and 4 share the plain background, so the shading falls on the
    // odd rows counted from 0.
    EXPECT_EQ(colourAt(nameX, 1), frame->palette().color(QPalette::Button));
    EXPECT_EQ(colourAt(nameX, 2), colourAt(nameX, 4));
    EXPECT_NE(colourAt(nameX, 1), colourAt(nameX, 2));
    // LE GALL is in row 1, so its own red must win over the shading in the first cell.
    EXPECT_EQ(colourAt(0, 1), QColor(Qt::red)) << "a shaded row";
}

} // namespace

// The deadline list and the documents index on the demonstration database:
// the tabs keep the search text and the type filter, a row opens its
// follow-up or its contact card, and the store's size is shown in rounded
// megabytes.

#include "modules/dossiers/UAM024B.h"
#include "modules/dossiers/UAM024I.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UStandInMainWindow.h"
#include "db/testing/embedded_test_database.h"
#include "grid/BMDBGrid.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;

// Opens the deadline list and the documents index through the form factory on the demonstration
// database, and notes which record windows they ask for instead of creating them. SetUp registers
// the list classes and puts the recording main window into the shared form environment; TearDown
// restores the shared state in a fixed order. A test obtains its list from open(), works its tabs,
// filter or buttons, then compares the rows read by column() or the entries in main.opened.
struct Opened {
    QString window;
    int number;
    // Holds the activity for a follow-up window and the kind of contact for a contact card, so its
    // meaning depends on the window field.
    int kind;
    QString caption;
};

// Both overrides return null after noting the request, so the calling lists must cope with getting
// no window back.
class RecordingMainWindow : public TStandInMainWindow {
public:
    TFMainMDI* CreateUAM024F(int mNumSuivi, TFMainLstData*, const QString& mCaption, int mActivite) override
    {
        opened.append({QStringLiteral("TFAM024F"), mNumSuivi, mActivite, mCaption});
        return nullptr;
    }
    TFMainMDI* CreateUAM009C(int mNumIndiv, int mTypIndiv, TFMainLstData*, const QString& mCaption, int) override
    {
        opened.append({QStringLiteral("TFAM009C"), mNumIndiv, mTypIndiv, mCaption});
        return nullptr;
    }
    // Entries stay in the order of the requests and are never cleared; each test starts with an
    // empty list because the fixture is built anew.
    QList<Opened> opened;
};

class DeadlineDocumentListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before a widget is created, so this comes first.
        formtest::ensureApplication();
        // The factory finds a list by its class name, so open() would get nothing for a name that
        // isn't registered.
        TClassRegistry::instance().RegisterWidgetClass<TFAM024B>(QStringLiteral("TFAM024B"));
        TClassRegistry::instance().RegisterWidgetClass<TFAM024I>(QStringLiteral("TFAM024I"));
        database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::freshCopy(DemoData::With));
        environment = std::make_unique<formtest::FormEnvironment>(database.get());
        environment->services.allowAll = true;
        previousResources = Session::current().resourcesFolder;
        // The separator at the end matters: the document store is looked up as the folder 'Files'
        // directly under this path, which is where the size test writes its files.
        Session::current().resourcesFolder = resources.path() + u'/';
        // Set once the form environment exists, so that the lists talk to the recorder and not to
        // the environment's own main window.
        TFormEnvironment::current().mainWindow = &main;
    }
    void TearDown() override
    {
        // The forms are closed while the database and the environment they use are still there.
        TFormFactory::instance().CloseAllMDIForm();
        // Forms released with deleteLater are destroyed only when this event is delivered, and no
        // event loop runs here to do it. Without it they could outlive the database connection.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The shared pointer must leave the recorder before the fixture destroys it.
        TFormEnvironment::current().mainWindow = environment->main.get();
        Session::current().resourcesFolder = previousResources;
        environment.reset();
    }
    // Creates a list by class name and returns null when the factory gives none or one of another
    // class, so callers assert on the result. The second argument is the name without its leading
    // T: 'TFAM024B' gives 'FAM024B'. If opening has not run the query yet, an empty search does
    // it, so the rows can be read at once.
    template <typename T>
    T* open(const QString& className, const QString& caption)
    {
        auto* list = qobject_cast<T*>(
            TFormFactory::instance().CreateLstData(className, className.mid(1), caption, 15, true, false, false));
        QCoreApplication::processEvents();
        if (list && !list->QData->active())
            list->Search(QString(), true);
        return list;
    }
    // Walks the dataset from the first row to the end, so the list's current row moves as a side
    // effect.
    static QStringList column(TFMainLstData* list, const QString& field)
    {
        QStringList values;
        for (list->QData->first(); !list->QData->eof(); list->QData->next())
            values << list->QData->fieldByName(field)->asString();
        return values;
    }

    // A temporary folder of its own for each test, removed with the fixture; it starts without a
    // document store.
    QTemporaryDir resources;
    QString previousResources;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<formtest::FormEnvironment> environment;
    RecordingMainWindow main;
};

// The demonstration data has deadline 1 reached, 2 done, 3 and 4 coming. Tabs 0 to 3 show reached,
// coming, done and all, and the expected numbers follow from crossing a tab with the type filter
// or the search text.
TEST_F(DeadlineDocumentListsTest, TheDeadlineListOpensOnTheReachedOnesAndTabsKeepTheSearchAndTheType)
{
    auto* list = open<TFAM024B>(QStringLiteral("TFAM024B"), QStringLiteral("AM024-B:Echéances"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->TabEch->currentIndex(), 0);
    EXPECT_EQ(list->TabEch->tabText(0), QStringLiteral("Echéances à terme"));
    EXPECT_EQ(list->mCurrentView, QStringLiteral("V_GEN_SUIV_ECH_TERME"));
    EXPECT_EQ(column(list, QStringLiteral("NUM_ECH")), QStringList{QStringLiteral("1")});

    // Changing the tab must reload the rows by itself; no Search call follows here or at the later
    // tab changes.
    list->TabEch->setCurrentIndex(3);
    EXPECT_EQ(column(list, QStringLiteral("NUM_ECH")).size(), 4);
    // The type filter, then the search text, stay across tabs.
    list->cbActivite->setCurrentIndex(list->cbActivite->findText(QStringLiteral("Conseil en élevage")));
    EXPECT_EQ(column(list, QStringLiteral("NUM_ECH")), QStringList{QStringLiteral("4")});
    // Deadline 2 is done but of another type, so an empty tab proves that the filter was kept.
    list->TabEch->setCurrentIndex(2);
    EXPECT_TRUE(column(list, QStringLiteral("NUM_ECH")).isEmpty());
    list->TabEch->setCurrentIndex(1);
    EXPECT_EQ(column(list, QStringLiteral("NUM_ECH")), QStringList{QStringLiteral("4")});
    // Entry 0 lifts the type filter, so what remains afterwards is due to the search text alone.
    list->cbActivite->setCurrentIndex(0);
    list->edSearch->setText(QStringLiteral("engagement"));
    list->Search(QString(), true);
    EXPECT_EQ(column(list, QStringLiteral("NUM_ECH")), QStringList{QStringLiteral("3")});
    list->TabEch->setCurrentIndex(3);
    EXPECT_EQ(list->edSearch->text(), QStringLiteral("engagement"));
    EXPECT_EQ(column(list, QStringLiteral("NUM_ECH")), QStringList{QStringLiteral("3")});

    // The row left is deadline 3, which belongs to follow-up 1. The window must be asked for 1,
    // the follow-up's number, and not for the deadline's.
    list->btDetailClick();
    ASSERT_EQ(main.opened.size(), 1);
    EXPECT_EQ(main.opened[0].window, QStringLiteral("TFAM024F"));
    EXPECT_EQ(main.opened[0].number, 1);
    EXPECT_EQ(main.opened[0].kind, -1);
    EXPECT_EQ(main.opened[0].caption, QStringLiteral("1"));
}

// Document 102 belongs to follow-up 4 and document 103 to contact 22, a company, so the same
// button has to ask for two different windows.
TEST_F(DeadlineDocumentListsTest, TheDocumentsIndexOpensTheFollowUpOrTheContactCardOfTheRow)
{
    auto* list = open<TFAM024I>(QStringLiteral("TFAM024I"), QStringLiteral("AM024-I:Documents"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ToolBarForm->windowTitle(), QStringLiteral(" Index des documents"));
    EXPECT_FALSE(list->cbActiviteAction->isVisible());
    EXPECT_FALSE(list->isToolVisible(list->btClose));
    // The temporary folder has no 'Files' folder yet, and a missing store is shown as zero.
    EXPECT_EQ(list->lbSize->text(), QStringLiteral(" 0 Mo"));
    // The date and its time are shown whole.
    for (int index = 0; index < list->gridData->Columns().Count(); ++index) {
        TDBGColumn* column = list->gridData->Columns()[index];
        if (column->FieldName() == QLatin1String("DATE_DOC"))
            EXPECT_GT(column->Width(),
                      list->gridData->fontMetrics().horizontalAdvance(
                          list->QData->fieldByName(QStringLiteral("DATE_DOC"))->displayText()));
    }
    // The detail button acts on the current row, so the row must be found before each click.
    ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_DOC"), 102));
    list->btDetailClick();
    ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_DOC"), 103));
    list->btDetailClick();
    ASSERT_EQ(main.opened.size(), 2);
    EXPECT_EQ(main.opened[0].window, QStringLiteral("TFAM024F"));
    EXPECT_EQ(main.opened[0].number, 4);
    EXPECT_EQ(main.opened[0].kind, -1);
    EXPECT_TRUE(main.opened[0].caption.isEmpty());
    EXPECT_EQ(main.opened[1].window, QStringLiteral("TFAM009C"));
    EXPECT_EQ(main.opened[1].number, 22);
    EXPECT_EQ(main.opened[1].kind, 1);
    EXPECT_EQ(main.opened[1].caption, QStringLiteral("GAEC de Kerlan"));
    // The argument is the link code of a document's row: 2 for a follow-up, 1 for a contact, and 0
    // opens nothing.
    EXPECT_EQ(TFAM024I::opensFor(2), TFAM024I::Opens::FollowUp);
    EXPECT_EQ(TFAM024I::opensFor(1), TFAM024I::Opens::ContactCard);
    EXPECT_EQ(TFAM024I::opensFor(0), TFAM024I::Opens::Nothing);
    // The grid draws its rows (the type column as an icon) without a fault.
    list->resize(900, 500);
    list->show();
    // Grabbing the widget runs its painting code without needing a visible screen.
    EXPECT_FALSE(list->grab().isNull());
}

// Halves go to the even neighbour: 2.5 gives 2 while 3.5 gives 4. The value -1, which folderSize
// returns for a missing folder, is shown as 0.
TEST_F(DeadlineDocumentListsTest, TheStoresSizeIsEveryFileOfTheTreeInRoundedMegabytes)
{
    const qint64 mebibyte = 1048576;
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {{mebibyte * 34 / 10, " 3 Mo"},
                 {mebibyte * 36 / 10, " 4 Mo"},
                 {mebibyte * 5 / 2, " 2 Mo"},
                 {mebibyte * 7 / 2, " 4 Mo"},
                 {0, " 0 Mo"},
                 {-1, " 0 Mo"}};
    for (const auto& c : cases)
        EXPECT_EQ(TFAM024I::sizeText(c.bytes), QString::fromLatin1(c.text)) << c.bytes;

    const QString files = resources.path() + QStringLiteral("/Files");
    EXPECT_EQ(TFAM024I::folderSize(files), -1);
    ASSERT_TRUE(QDir().mkpath(files + QStringLiteral("/900001/12")));
    // The file is closed, and its bytes written out, when the lambda ends, so the size read
    // afterwards is complete.
    auto write = [](const QString& path, qint64 size) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(int(size), 'x'));
    };
    write(files + QStringLiteral("/a.bin"), mebibyte * 2);
    write(files + QStringLiteral("/900001/12/b.bin"), mebibyte * 14 / 10);
    // 2097152 and 1468006 bytes make 3565158, about 3.4 megabytes. Counting the top folder alone
    // would give 2, so the ' 3 Mo' shown below depends on the nested file.
    EXPECT_EQ(TFAM024I::folderSize(files), mebibyte * 2 + mebibyte * 14 / 10);
    // Opened after the files are written, so that the size it shows on opening takes them in.
    auto* list = open<TFAM024I>(QStringLiteral("TFAM024I"), QStringLiteral("AM024-I:Documents"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->lbSize->text(), QStringLiteral(" 3 Mo"));
}

} // namespace

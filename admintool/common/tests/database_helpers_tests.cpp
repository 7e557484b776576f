/*
 * Checks database name parsing, the record and pivot helpers for datasets, and the system facts,
 * with no database server. Datasets are in-memory tables built inside each test, and files live in
 * temporary folders that vanish with it. Results that depend on the machine are avoided where
 * possible by passing in a local server name or a substitute for /sys. The order of steps within a
 * test matters, since later checks often rely on the cursor, edit state or record left by earlier
 * ones.
 */
#include "admintool/common/database_names.h"
#include "admintool/common/dataset_helpers.h"
#include "admintool/common/system_info.h"

#include "platform/db/memtable.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace wyn;

namespace {

// Passed as the local server's name, so expectations don't depend on the real host name.
const QString kLocal = QStringLiteral("HERE");

QString q(const char* text)
{
    // Decodes UTF-8 because some expected texts hold accented letters.
    return QString::fromUtf8(text);
}

// A small table of sales: customer, month, amount.
void fillSales(db::MemTable& table, const QList<std::tuple<QString, QString, double>>& rows)
{
    table.addField(QStringLiteral("CUSTOMER"), db::FieldType::String, 20);
    table.addField(QStringLiteral("MONTH"), db::FieldType::String, 10);
    table.addField(QStringLiteral("AMOUNT"), db::FieldType::Float);
    // Fields are defined before the table is opened, and each row is then appended and posted on
    // its own. The table is left open for the caller.
    table.open();
    for (const auto& [customer, month, amount] : rows) {
        table.append();
        table.fieldByName(QStringLiteral("CUSTOMER"))->setValue(customer);
        table.fieldByName(QStringLiteral("MONTH"))->setValue(month);
        table.fieldByName(QStringLiteral("AMOUNT"))->setValue(amount);
        table.post();
    }
}

} // namespace

TEST(DatabaseNames, SplitsServerAndPath)
{
    struct Case {
        const char* name;
        const char* server;
        const char* path;
    };
    const Case cases[] = {
        {"srv:C:\\data\\x.fdb", "srv", "C:\\data\\x.fdb"},     {"srv:/opt/x.fdb", "srv", "/opt/x.fdb"},
        {"srv/3051:/opt/x.fdb", "srv", "/opt/x.fdb"},          {"inet://srv:3051//opt/x.fdb", "srv", "/opt/x.fdb"},
        {"C:\\data\\x.fdb", "HERE", "C:\\data\\x.fdb"},        {"/var/db/x.fdb", "HERE", "/var/db/x.fdb"},
        {"\\\\srv\\C\\data\\x.fdb", "srv", "C:\\data\\x.fdb"}, {"\\\\srv\\share\\x.fdb", "srv", "share"},
    };
    for (const Case& c : cases) {
        QString server, path;
        DatabaseNames::SplitDBName(q(c.name), server, path, kLocal);
        EXPECT_EQ(server, q(c.server)) << c.name;
        EXPECT_EQ(path, q(c.path)) << c.name;
    }
    QString server, path;
    // A bare file name belongs to the local server and is made absolute against the current
    // folder.
    DatabaseNames::SplitDBName(QStringLiteral("x.fdb"), server, path, kLocal);
    EXPECT_EQ(server, kLocal);
    EXPECT_EQ(path, QDir::current().absoluteFilePath(QStringLiteral("x.fdb")));
}

TEST(DatabaseNames, GivesAFilePathOrNothing)
{
    QTemporaryDir folder;
    const QString existing = folder.filePath(QStringLiteral("a.fdb"));
    // Opening for writing creates an empty file. It has to exist, since a local path without a
    // file is expected to give an empty result.
    QFile(existing).open(QIODevice::WriteOnly);
    struct Case {
        QString name;
        QString expected;
    };
    // "localhost" and the local name count as this machine in any letter case, so only the plain
    // path is left. For another server a drive path becomes a network path with the drive letter
    // as share, and a path already starting with the server isn't given it twice. A Unix path on
    // another server has no such form and gives an empty text.
    const Case cases[] = {
        {QStringLiteral("localhost:") + existing, existing},
        {QStringLiteral("LOCALHOST:") + existing, existing},
        {QStringLiteral("here:") + existing, existing},
        {QStringLiteral("srv:C:\\data\\x.fdb"), QStringLiteral("\\\\srv\\C\\data\\x.fdb")},
        {QStringLiteral("srv:srv\\share\\x.fdb"), QStringLiteral("\\\\srv\\share\\x.fdb")},
        {QStringLiteral("srv:/opt/x.fdb"), QString()},
        {QStringLiteral("here:/no/such/file.fdb"), QString()},
        {QStringLiteral("relative.fdb"), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DatabaseNames::DBNameToUNC(c.name, kLocal), c.expected) << c.name.toStdString();
}

TEST(DataSetHelpers, NamesFieldTypes)
{
    db::MemTable table;
    // With sizes asked for, String shows its length, but FixedChar doesn't, although it is given a
    // size of 5.
    const std::tuple<db::FieldType, int, const char*> cases[] = {
        {db::FieldType::String, 30, "String(30)"},
        {db::FieldType::SmallInt, 0, "16-bit integer"},
        {db::FieldType::Integer, 0, "32-bit integer"},
        {db::FieldType::BigInt, 0, "Large integer"},
        {db::FieldType::Float, 0, "Floating-point numeric"},
        {db::FieldType::Decimal, 0, "Binary-Coded Decimal"},
        {db::FieldType::Date, 0, "Date"},
        {db::FieldType::DateTime, 0, "Date and time"},
        {db::FieldType::Memo, 0, "Text memo"},
        {db::FieldType::Blob, 0, "Binary Large OBject"},
        {db::FieldType::FixedChar, 5, "Fixed character"},
        {db::FieldType::Unknown, 0, "Neznámý"},
    };
    // The counter gives each added field a name of its own: F0, F1 and so on.
    int number = 0;
    for (const auto& [type, size, text] : cases) {
        db::Field* field = table.addField(QStringLiteral("F%1").arg(number++), type, size);
        EXPECT_EQ(DataSetHelpers::GetFieldTypeText(*field, true), q(text));
    }
    // The same texts can be had from a numeric type code without a field. The false flag leaves
    // out the size of 30.
    EXPECT_EQ(DataSetHelpers::fieldTypeTextForCode(1, 30, false), QStringLiteral("String"));
    EXPECT_EQ(DataSetHelpers::fieldTypeTextForCode(24, 8, true), QStringLiteral("Wide string(8)"));
    EXPECT_EQ(DataSetHelpers::fieldTypeTextForCode(35, 0, true),
              QStringLiteral("Globally unique identifier (GUID) values"));
    // A code without a text gives an empty string rather than the text expected for the Unknown
    // type.
    EXPECT_EQ(DataSetHelpers::fieldTypeTextForCode(36, 0, true), QString());
}

TEST(DataSetHelpers, CopiesARecordAndPastesItBack)
{
    db::MemTable table;
    table.addField(QStringLiteral("ID"), db::FieldType::Integer);
    table.addField(QStringLiteral("NAME"), db::FieldType::String, 20);
    table.addField(QStringLiteral("NOTE"), db::FieldType::Memo);
    table.addField(QStringLiteral("EMPTY"), db::FieldType::String, 5);
    table.open();
    // An open table without a record gives an empty copy.
    EXPECT_TRUE(DataSetHelpers::RecordToVariant(table, {}, {}).isEmpty());
    table.append();
    table.fieldByName(QStringLiteral("ID"))->setValue(1);
    table.fieldByName(QStringLiteral("NAME"))->setValue(QStringLiteral("first"));
    table.fieldByName(QStringLiteral("NOTE"))->setValue(QStringLiteral("memo"));
    table.post();

    // The excluded name matches in any letter case, so "id" leaves out ID. The memo NOTE and the
    // unset EMPTY are missing as well, which leaves only NAME.
    RecordValue record = DataSetHelpers::RecordToVariant(table, {}, QStringLiteral("id"));
    EXPECT_EQ(record.names, QStringList{QStringLiteral("NAME")});
    record = DataSetHelpers::RecordToVariant(table, {}, {});
    EXPECT_EQ(record.names, (QStringList{QStringLiteral("ID"), QStringLiteral("NAME")}));
    EXPECT_EQ(record.values, (QVariantList{1, QStringLiteral("first")}));

    // Pastes into a new record with ID excluded: NAME is filled, ID stays null, and the table is
    // still being edited, so posting or cancelling is up to the caller.
    table.append();
    EXPECT_TRUE(DataSetHelpers::VariantToRecord(record, table, QStringLiteral("ID")));
    EXPECT_TRUE(table.isEditing());
    EXPECT_EQ(table.fieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("first"));
    EXPECT_TRUE(table.fieldByName(QStringLiteral("ID"))->isNull());
    table.cancel();

    RecordValue wrong = record;
    // Names and values are parallel lists, so both grow together. One name that the table lacks is
    // enough for a false result.
    wrong.names.append(QStringLiteral("MISSING"));
    wrong.values.append(3);
    EXPECT_FALSE(DataSetHelpers::VariantToRecord(wrong, table, {}));
    EXPECT_EQ(table.fieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("first"));
    table.cancel();

    DataSetHelpers::ClearRecordVariant(record);
    EXPECT_TRUE(record.isEmpty());
    // Nothing can be pasted from an emptied record, yet the table ends up in edit mode. The cancel
    // above ended the earlier edit, so it is this call that started a new one.
    EXPECT_FALSE(DataSetHelpers::VariantToRecord(record, table, {}));
    EXPECT_TRUE(table.isEditing());
}

TEST(DataSetHelpers, BuildsAPivotTableInOrderOfFirstAppearance)
{
    db::MemTable source;
    fillSales(source,
              {{QStringLiteral("Durand"), QStringLiteral("A"), 10.5},
               {QStringLiteral("Martin"), QStringLiteral("B"), 20},
               {QStringLiteral("durand"), QStringLiteral("B"), 30},
               {QStringLiteral("Martin"), QStringLiteral("A"), 40},
               {QStringLiteral("Martin"), QStringLiteral("A"), 41.25}});
    // Moves the cursor off the first row. The later check that the source stands on record 1 thus
    // shows that the pivot moved it.
    source.last();
    db::MemTable target;
    // A leftover field, to show that the target's old structure is replaced: just three fields are
    // expected afterwards.
    target.addField(QStringLiteral("OLD"), db::FieldType::Integer);
    DataSetHelpers::CreatePivotTable(QStringLiteral("CUSTOMER"), QStringLiteral("MONTH"), QStringLiteral("AMOUNT"),
                                     target, source);
    ASSERT_EQ(target.fieldCount(), 3);
    // The first column is headed by both field names; the others take the month values in the
    // order they first occur, A in row one and B in row two.
    EXPECT_EQ(target.field(0)->fieldName(), QStringLiteral("CUSTOMER/MONTH"));
    EXPECT_EQ(target.field(1)->fieldName(), QStringLiteral("A"));
    EXPECT_EQ(target.field(2)->fieldName(), QStringLiteral("B"));
    EXPECT_EQ(target.field(1)->dataType(), db::FieldType::Float);
    // Five source rows give two records, because "durand" joins "Durand" in spite of its case and
    // the first spelling is kept.
    ASSERT_EQ(target.recordCount(), 2);
    EXPECT_EQ(target.recNo(), 1);
    EXPECT_EQ(source.recNo(), 1);
    EXPECT_FALSE(source.controlsDisabled());
    EXPECT_EQ(target.field(0)->asString(), QStringLiteral("Durand"));
    EXPECT_DOUBLE_EQ(target.field(1)->asDouble(), 10.5);
    EXPECT_DOUBLE_EQ(target.field(2)->asDouble(), 30);
    target.next();
    EXPECT_EQ(target.field(0)->asString(), QStringLiteral("Martin"));
    // Martin has two amounts for A, 40 and then 41.25. The later one replaces the earlier; they
    // aren't added up.
    EXPECT_DOUBLE_EQ(target.field(1)->asDouble(), 41.25);
    EXPECT_DOUBLE_EQ(target.field(2)->asDouble(), 20);
}

TEST(DataSetHelpers, PivotErrorsLeaveTheDisplayUpdatesOn)
{
    db::MemTable source;
    fillSales(source, {{QStringLiteral("Durand"), QStringLiteral("A"), 1}});
    db::MemTable target;
    // The source has no field NONE, so the call throws. Both tables must still have their display
    // updates on afterwards, or attached controls would stay frozen.
    EXPECT_ANY_THROW(DataSetHelpers::CreatePivotTable(QStringLiteral("CUSTOMER"), QStringLiteral("NONE"),
                                                      QStringLiteral("AMOUNT"), target, source));
    EXPECT_FALSE(source.controlsDisabled());
    EXPECT_FALSE(target.controlsDisabled());
}

TEST(SystemInfo, VersionsFoldersAndSafeConversions)
{
    // In a pre-release text the build number appears twice, as the fourth number and after BETA. A
    // build of 0 is left out after BETA.
    EXPECT_EQ(TVersionInfo::versionText(4, 2, 0, 7, true), QStringLiteral("4.2.0.7 BETA 7"));
    EXPECT_EQ(TVersionInfo::versionText(4, 2, 0, 0, true), QStringLiteral("4.2.0.0 BETA"));
    TVersionInfo info;
    // A stale value, to prove that a failed call empties the record and keeps only the file name.
    info.Major = 9;
    EXPECT_FALSE(SystemInfo::GetFileVerInfo(QStringLiteral("/no/such/file"), info));
    EXPECT_EQ(info.Major, 0);
    EXPECT_EQ(info.FileName, QStringLiteral("/no/such/file"));
    QTemporaryDir folder;
    const QString library = folder.filePath(QStringLiteral("libfbclient.so.3.0.11"));
    QFile(library).open(QIODevice::WriteOnly);
    // The link has no numbers in its name, so the version can only come from the file it points
    // to.
    QFile::link(library, folder.filePath(QStringLiteral("libfbclient.so")));
    // Asserted rather than expected, because the checks below read the record it fills.
    ASSERT_TRUE(SystemInfo::GetFileVerInfo(folder.filePath(QStringLiteral("libfbclient.so")), info));
    EXPECT_EQ(info.Version, QStringLiteral("3.0.11.0"));
    EXPECT_EQ(info.FileVersion, QStringLiteral("3.0.11"));
    EXPECT_EQ(info.Description, QStringLiteral("libfbclient"));

    EXPECT_TRUE(SystemInfo::GetTempDir().endsWith(u'/'));
    EXPECT_FALSE(SystemInfo::IsKnownToShell({}));
    EXPECT_TRUE(SystemInfo::IsKnownToShell(folder.path()));
    EXPECT_EQ(SystemInfo::localComputerName(), SystemInfo::localComputerName().toUpper());
    // An invalid value and text that isn't a number both give 0, so callers can't tell these from
    // a real zero.
    EXPECT_EQ(SystemInfo::VarToIntSafe(QVariant()), 0);
    EXPECT_EQ(SystemInfo::VarToIntSafe(QStringLiteral("abc")), 0);
    EXPECT_EQ(SystemInfo::VarToIntSafe(QStringLiteral("42")), 42);
    EXPECT_DOUBLE_EQ(SystemInfo::VarToFloatSafe(QStringLiteral("2.5")), 2.5);
    EXPECT_DOUBLE_EQ(SystemInfo::VarToFloatSafe(QStringLiteral("x")), 0);
    EXPECT_EQ(SystemInfo::ShortenOSName(QStringLiteral("Microsoft Windows 7 Professional Edition Service Pack 1")),
              QStringLiteral("Windows 7 Pro SP1"));
}

TEST(SystemInfo, TellsRemovableBlockDevicesFromSys)
{
    // Stands in for /sys, with a flag file for each device, so the result doesn't depend on the
    // disks of the machine.
    QTemporaryDir sys;
    for (const auto& [device, flag] : {std::pair{"sdb", "1"}, std::pair{"sda", "0"}}) {
        QDir(sys.path()).mkpath(QStringLiteral("block/%1").arg(QString::fromLatin1(device)));
        QFile file(sys.filePath(QStringLiteral("block/%1/removable").arg(QString::fromLatin1(device))));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(flag);
        // The kernel ends the flag with a newline too, so this also covers the trimming. The file
        // is flushed and closed when the loop's body ends, before the checks read it.
        file.write("\n");
    }
    EXPECT_TRUE(SystemInfo::isBlockDeviceRemovable(QStringLiteral("sdb"), sys.path()));
    EXPECT_FALSE(SystemInfo::isBlockDeviceRemovable(QStringLiteral("sda"), sys.path()));
    // No folder exists for this device; a flag that can't be read counts as not removable.
    EXPECT_FALSE(SystemInfo::isBlockDeviceRemovable(QStringLiteral("none"), sys.path()));
    TDiskInfo info;
    // This call reads the real /sys, so the check on the media type needs a temporary folder that
    // isn't on a removable disk.
    EXPECT_TRUE(SystemInfo::GetDiskInfo(sys.path(), info));
    EXPECT_NE(info.MediaType, TMediaType::dtRemovable);
    // The record is reused: the failed call must overwrite the earlier media type with
    // dtNotExists.
    EXPECT_FALSE(SystemInfo::GetDiskInfo(QStringLiteral("/no/such/path"), info));
    EXPECT_EQ(info.MediaType, TMediaType::dtNotExists);
}

/*
 * Round-trips blob data through a temporary database in two ways and checks that wrong use raises.
 * The first test lets Statement convert QByteArray and QString parameters to blobs and back. The
 * second drives Blob by hand: create, write and close yield an id, the id is bound as a parameter,
 * and the stored id opens a reader. The last test calls Blob methods in states that forbid them.
 */
#include "platform/db/tests/test_support.h"

#include "platform/db/blob.h"
#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace db;
using db::test::TempDatabase;

namespace {

// The fixed seed makes each call yield the same sequence, so a failure repeats with identical
// data. bounded(256) excludes 256, giving 0 to 255.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(1234);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(generator.bounded(256));
    return bytes;
}

} // namespace

TEST(Blob, BinaryAndTextBlobsRoundTripThroughParameters)
{
    TempDatabase temp;
    temp.execute({"create table DOCS (ID integer, DATA blob sub_type binary, MEMO blob sub_type text)"});
    Database& database = temp.database();
    Transaction transaction(&database);
    struct Case {
        QByteArray data;
        QString memo;
    };
    // The cases run from empty, through one zero byte and one non-ASCII letter, to values beyond a
    // 16-bit length: 70000 bytes, and text that takes 80003 bytes in UTF-8.
    const std::vector<Case> cases{
        {QByteArray(""), QStringLiteral("")},
        {QByteArray(1, '\0'), QStringLiteral("é")},
        {randomBytes(70000), QString(40000, QChar(u'ç')) + QStringLiteral("fin")},
    };
    Statement insert(&database, &transaction);
    insert.prepare("insert into DOCS values (:ID, :DATA, :MEMO)");
    for (size_t i = 0; i < cases.size(); ++i) {
        insert.setParam("ID", int(i));
        insert.setParam("DATA", cases[i].data);
        insert.setParam("MEMO", cases[i].memo);
        insert.execute();
    }
    // An invalid QVariant binds NULL. ID 99 sorts this row after IDs 0 to 2, so the fetch after
    // the loop reaches it.
    insert.setParam("ID", 99);
    insert.setParam("DATA", QVariant());
    insert.setParam("MEMO", QVariant());
    insert.execute();

    Statement select(&database, &transaction);
    select.prepare("select DATA, MEMO from DOCS order by ID");
    select.execute();
    for (const Case& item : cases) {
        ASSERT_TRUE(select.fetch());
        const QVariant data = select.value(0);
        const QVariant memo = select.value(1);
        ASSERT_EQ(data.typeId(), QMetaType::QByteArray);
        ASSERT_EQ(memo.typeId(), QMetaType::QString);
        // For the first case this separates an empty blob from NULL, which the byte comparison
        // alone would miss.
        EXPECT_FALSE(data.isNull());
        EXPECT_EQ(data.toByteArray(), item.data);
        EXPECT_EQ(memo.toString(), item.memo);
    }
    ASSERT_TRUE(select.fetch());
    EXPECT_TRUE(select.value(0).isNull());
    EXPECT_TRUE(select.value(1).isNull());
}

TEST(Blob, OneMegabyteStreamsInSegments)
{
    TempDatabase temp;
    temp.execute({"create table BIG (DATA blob sub_type binary)"});
    Database& database = temp.database();
    Transaction transaction(&database);
    transaction.start();
    const QByteArray content = randomBytes(1024 * 1024);

    Blob writer(&database, &transaction);
    writer.create();
    // 1048576 bytes take eleven writes; mid() shortens the last one to 48576.
    for (int offset = 0; offset < content.size(); offset += 100000)
        writer.write(content.mid(offset, 100000));
    const BlobId id = writer.close();
    ASSERT_FALSE(id.isNull());

    Statement insert(&database, &transaction);
    insert.prepare("insert into BIG values (?)");
    insert.setParam(0, QVariant::fromValue(id));
    insert.execute();
    transaction.commit();

    transaction.start();
    Statement select(&database, &transaction);
    select.prepare("select DATA from BIG");
    select.execute();
    ASSERT_TRUE(select.fetch());
    // Takes the blob's id straight from the row buffer, since value() would return the whole
    // content.
    const BlobId stored = select.rowLayout().blobId(select.rowBuffer(), 0);
    Blob reader(&database, &transaction);
    reader.open(stored);
    EXPECT_EQ(reader.size(), content.size());
    QByteArray read;
    int parts = 0;
    for (QByteArray part = reader.read(30000); !part.isEmpty(); part = reader.read(30000)) {
        EXPECT_LE(part.size(), 30000);
        read += part;
        ++parts;
    }
    reader.close();
    // At most 30000 bytes per read means at least 35 parts for 1048576 bytes.
    EXPECT_GT(parts, 30);
    EXPECT_EQ(read, content);
    EXPECT_EQ(select.value(0).toByteArray(), content);
}

TEST(Blob, MisuseRaises)
{
    TempDatabase temp;
    Database& database = temp.database();
    Transaction transaction(&database);
    Blob blob(&database, &transaction);
    EXPECT_THROW(blob.create(), DatabaseError); // transaction not started
    transaction.start();
    EXPECT_THROW(blob.read(), DatabaseError);
    EXPECT_THROW(blob.open(BlobId{1, 2}), DatabaseError);
    // Creating still works after the failed open, and a blob open for writing refuses reads.
    blob.create();
    EXPECT_THROW(blob.read(), DatabaseError);
    blob.cancel();
    EXPECT_FALSE(blob.isOpen());
}

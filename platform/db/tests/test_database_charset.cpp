/*
 * Checks that CharsetCodec turns text into bytes and back without loss, and that it raises when a
 * character has no place in the set instead of replacing it. It works from the name of the set
 * alone, without a database.
 */
#include "platform/db/charset_codec.h"
#include "platform/db/database_error.h"

#include <gtest/gtest.h>

using db::CharsetCodec;
using db::DatabaseError;

TEST(CharsetCodec, RoundTripsWhatEachSetHoldsAndRefusesTheRest)
{
    struct Case {
        QString charset;
        QString held;
        QString refused;
    };
    // Only a lone surrogate can be refused by UTF8, since it encodes every real character.
    // ISO8859_15 refuses ¤ because it gave that position to €.
    const std::vector<Case> cases{
        {"ISO8859_1", QStringLiteral("é à ç ÿ"), QStringLiteral("œ")},
        {"NONE", QStringLiteral("é à ç"), QStringLiteral("€")},
        {"ASCII", QStringLiteral("plain"), QStringLiteral("é")},
        {"WIN1252", QStringLiteral("cœur € „ é"), QStringLiteral("ā")},
        {"ISO8859_15", QStringLiteral("cœur € é"), QStringLiteral("¤")},
        {"UTF8", QStringLiteral("cœur € 日本 😀"), QString(QChar(0xD800))},
        {"WIN1251", QStringLiteral("Привет"), QStringLiteral("é")},
        {"ISO8859_2", QStringLiteral("Łódź"), QStringLiteral("œ")},
        {"DOS850", QStringLiteral("é à ç"), QStringLiteral("€")},
    };
    for (const Case& item : cases) {
        const CharsetCodec codec(item.charset);
        const QByteArray bytes = codec.encode(item.held);
        EXPECT_EQ(codec.decode(bytes), item.held) << item.charset.toStdString();
        try {
            // The leading letter can be encoded in every set, so the refusal must also work in the
            // middle of a text.
            codec.encode(QStringLiteral("a") + item.refused);
            ADD_FAILURE() << item.charset.toStdString() << " accepted " << item.refused.toStdString();
        } catch (const DatabaseError& error) {
            EXPECT_TRUE(error.message().contains(item.charset)) << error.message().toStdString();
        }
    }
    // The set's name is accepted in lower case.
    EXPECT_EQ(CharsetCodec("iso8859_1").encode(QStringLiteral("é")), QByteArray("\xE9"));
    EXPECT_FALSE(CharsetCodec::supported("NO_SUCH_SET"));
    EXPECT_TRUE(CharsetCodec::supported("KOI8R"));
}

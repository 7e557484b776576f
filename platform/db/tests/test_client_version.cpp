/*
 * Checks how a client library's build text is split into platform, version and product, and how
 * these form the text shown to users. Fixed texts cover the parsing and the replacement of the
 * leading version numbers. The last test asks the library actually loaded, so it checks only what
 * holds for different builds.
 */
#include "platform/db/client_version.h"

#include <gtest/gtest.h>

using db::ClientVersion;

TEST(ClientVersion, BuildTextsAreSplitIntoPlatformVersionAndProduct)
{
    struct Case {
        QString text;
        QString platform;
        QString version;
        QString product;
        QString display;
    };
    // The display text takes the first word of the product, then "Client", then the version, and
    // leaves out what is empty: "LI-V3.0" has no product and gives "Client 3.0". A text without
    // the build prefix becomes the product as a whole.
    const Case cases[] = {
        {"LI-V3.0.11.33703 Firebird 3.0", "LI", "3.0.11.33703", "Firebird 3.0", "Firebird Client 3.0.11.33703"},
        {"WI-T4.0.0.1 Firebird 4.0 Beta", "WI", "4.0.0.1", "Firebird 4.0 Beta", "Firebird Client 4.0.0.1"},
        {"  LI-V2.5.9.27139 Firebird 2.5  ", "LI", "2.5.9.27139", "Firebird 2.5", "Firebird Client 2.5.9.27139"},
        {"LI-V3.0", "LI", "3.0", "", "Client 3.0"},
        {"something else", "", "", "something else", "something Client"},
        {"", "", "", "", "Client"},
    };
    for (const Case& c : cases) {
        const ClientVersion version = ClientVersion::parse(c.text);
        EXPECT_EQ(version.platform, c.platform) << c.text.toStdString();
        EXPECT_EQ(version.version, c.version) << c.text.toStdString();
        EXPECT_EQ(version.product, c.product) << c.text.toStdString();
        EXPECT_EQ(version.displayText(), c.display) << c.text.toStdString();
    }
}

TEST(ClientVersion, TheLibrarysOwnMajorAndMinorReplaceTheCompatibleOnes)
{
    // The given 3 and 0 replace the leading 6.3, while the build part 11.33637 stays. Without
    // them, the text's own 6.3 is kept.
    const ClientVersion version = ClientVersion::parse("LI-V6.3.11.33637 Firebird 3.0", 3, 0);
    EXPECT_EQ(version.version, "3.0.11.33637");
    EXPECT_EQ(version.displayText(), "Firebird Client 3.0.11.33637");
    EXPECT_EQ(ClientVersion::parse("LI-V6.3.11.33637 Firebird 3.0").version, "6.3.11.33637");
}

TEST(ClientVersion, TheLoadedLibraryReportsAFirebirdVersionOfItsOwnMajorNumber)
{
    const ClientVersion version = ClientVersion::current();
    EXPECT_GE(version.major, 3);
    EXPECT_EQ(version.description(), "Firebird Client");
    EXPECT_TRUE(version.version.startsWith(QString::number(version.major) + u'.' + QString::number(version.minor)))
        << version.version.toStdString();
}

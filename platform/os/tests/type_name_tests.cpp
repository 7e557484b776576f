/*
 * Checks that type names come out as the source spells them, namespace included, for exception
 * classes and a built-in type.
 */
#include "platform/os/type_name.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace text {
struct TextError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
} // namespace text

struct EClassNotFound : std::runtime_error {
    using std::runtime_error::runtime_error;
};

namespace {

TEST(ReadableTypeName, AnExceptionsClassIsNamedAsTheSourceSpellsIt)
{
    const text::TextError inNamespace("x");
    const EClassNotFound global("x");
    // typeid on a reference to a polymorphic class gives the object's own type, so the derived
    // class must be named.
    const std::exception& first = inNamespace;
    const std::exception& second = global;
    EXPECT_EQ(os::readableTypeName(typeid(first)), QStringLiteral("text::TextError"));
    EXPECT_EQ(os::readableTypeName(typeid(second)), QStringLiteral("EClassNotFound"));
    EXPECT_EQ(os::readableTypeName(typeid(int)), QStringLiteral("int"));
}

} // namespace

/*
 * Checks that installing the French translations makes the toolkit's own texts come out in French.
 * An application object must exist first, so the test creates one when the process has none.
 */
#include "platform/os/french_translations.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(FrenchTranslations, TheToolkitsOwnDialogsAndButtonsSpeakFrench)
{
    // QCoreApplication keeps referring to argc and argv, so they are declared before it and
    // outlive it.
    int argc = 1;
    char name[] = "french_translations_tests";
    char* argv[] = {name};
    std::unique_ptr<QCoreApplication> application;
    if (!QCoreApplication::instance())
        application = std::make_unique<QCoreApplication>(argc, argv);

    ASSERT_TRUE(os::installFrenchTranslations(*QCoreApplication::instance()))
        << "qtbase_fr.qm not found: scripts/install-deps.sh installs qt6-translations-l10n";
    struct Case {
        const char* context;
        const char* english;
    };
    // A standard button, and the file dialog's labels that showed in English.
    for (const Case& text :
         {Case{"QPlatformTheme", "Cancel"}, Case{"QFileDialog", "Look in:"}, Case{"QFileDialog", "File &name:"}}) {
        // translate returns the source text when it finds no translation, so a text equal to its
        // English form means a missing entry.
        EXPECT_NE(QCoreApplication::translate(text.context, text.english), QString::fromLatin1(text.english))
            << text.context << " " << text.english;
    }
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuler"));
}

} // namespace

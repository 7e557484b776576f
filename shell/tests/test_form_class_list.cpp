/*
 * Checks how window and toolbar classes are created from their names, and how the New Year splash
 * types its text. TFormClassList decides which names may enter a TClassRegistry, and the registry
 * then creates objects by name without regard to case. The tests use a registry of their own and a
 * fake window, so no real module window is needed. The splash is driven by direct calls, without
 * waiting for its timer.
 */
#include "core/framework/UClassNotFound.h"
#include "core/framework/UClassRegistry.h"
#include "shell/UFormClassList.h"
#include "shell/USplashNewYear.h"

#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A stand-in for a module window whose unit is not part of this build.
class TFakeList : public QWidget {
public:
    explicit TFakeList(QWidget* parent) : QWidget(parent) {}
};

} // namespace

TEST(FormClassList, NamesAreDistinctWithoutRegardToCase)
{
    QSet<QString> seen;
    for (const QString& name : TFormClassList::FicheNames()) {
        EXPECT_FALSE(seen.contains(name.toUpper())) << name.toStdString();
        seen.insert(name.toUpper());
    }
    EXPECT_TRUE(seen.contains(QStringLiteral("TFAM009A")));
    EXPECT_TRUE(seen.contains(QStringLiteral("TRUO")));
    EXPECT_FALSE(seen.contains(QStringLiteral("TFAM010A")));
}

TEST(FormClassList, ListedClassesWithAConstructorAreFoundInAnyCase)
{
    TClassRegistry registry;
    // One name is on the list, in another case, and one is not, so exactly one of the two may be
    // registered.
    const QHash<QString, TClassRegistry::Constructor> constructors{
        {QStringLiteral("tfam009a"),
         [](QObject* owner) -> QObject* { return new TFakeList(qobject_cast<QWidget*>(owner)); }},
        {QStringLiteral("TFAM010A"),
         [](QObject* owner) -> QObject* { return new TFakeList(qobject_cast<QWidget*>(owner)); }},
    };
    EXPECT_EQ(TFormClassList::RegisterFiches(registry, constructors), 1);
    EXPECT_EQ(TFormClassList::RegisterFiches(registry, constructors), 0); // idempotent
    EXPECT_TRUE(registry.IsRegistered(QStringLiteral("tfam009a")));
    // Created without an owner, so the test has to delete the object itself.
    std::unique_ptr<QObject> made(registry.Create(QStringLiteral("TFAM009A"), nullptr));
    EXPECT_NE(dynamic_cast<TFakeList*>(made.get()), nullptr);
    // A class outside the list cannot be opened, whoever provides it.
    EXPECT_FALSE(registry.IsRegistered(QStringLiteral("TFAM010A")));
    EXPECT_THROW(registry.Create(QStringLiteral("TFAM010A"), nullptr), EClassNotFound);
}

TEST(FormClassList, ToolbarPartsAreMadeFromTheirClassName)
{
    TClassRegistry registry;
    TFormClassList::RegisterComponents(registry);
    TFormClassList::RegisterComponents(registry);
    // Registering twice must leave each name once.
    EXPECT_EQ(registry.RegisteredNames(), TFormClassList::ComponentNames());
    std::unique_ptr<QObject> menuButton(registry.Create(QStringLiteral("TAdvGlowMenuButton"), nullptr));
    auto* button = qobject_cast<QToolButton*>(menuButton.get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
}

TEST(SplashNewYear, TypesTheWishesForTheCurrentYear)
{
    TFSplashNewYear splash;
    const QString year = QString::number(QDate::currentDate().year());
    EXPECT_EQ(TFSplashNewYear::greeting(),
              QStringLiteral("Le Brelac vous présente\r\nses meilleurs voeux pour l'année ") + year);
    EXPECT_EQ(splash.tmTyping->interval(), 60);
    splash.typeNextCharacter();
    splash.typeNextCharacter();
    EXPECT_EQ(splash.lbVoeux->text(), QStringLiteral("Le"));
    // The greeting has 62 characters with a four-digit year, so these calls run well past its end:
    // the extra ones must change nothing, and the timer must have stopped.
    for (int i = 0; i < 200; ++i)
        splash.typeNextCharacter();
    EXPECT_TRUE(splash.lbVoeux->text().endsWith(year));
    EXPECT_FALSE(splash.tmTyping->isActive());
    splash.btOk->click();
    EXPECT_EQ(splash.result(), QDialog::Accepted);
}

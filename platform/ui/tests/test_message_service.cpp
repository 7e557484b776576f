// The title of plain boxes: the caption the application gives, else the
// application's name; the other kinds keep their French titles.
#include "platform/ui/message_service.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

TEST(MessageService, PlainBoxesTakeTheCaptionTheyAreGiven)
{
    ui::setPlainCaption(QStringLiteral("Gestion des dossiers"));
    ui::MessageRecorder recorder;
    recorder.plain(QStringLiteral("Traitement terminé"));
    recorder.warning(QStringLiteral("Attention"));
    ui::setPlainCaption({});
    ASSERT_EQ(recorder.shown.size(), 2);
    EXPECT_EQ(recorder.shown.at(0).title, QStringLiteral("Gestion des dossiers"));
    EXPECT_EQ(recorder.shown.at(1).title, QStringLiteral("Avertissement"));
    EXPECT_EQ(ui::defaultTitle(ui::MessageKind::Plain), QCoreApplication::applicationName());
}

} // namespace

// The title of plain boxes: the caption the application gives, else the
// application's name; the other kinds keep their French titles.
#include "platform/ui/message_service.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// The recorder lists boxes in the order they were raised, so index 0 is the plain one and index 1
// the warning. The warning is raised under the same caption to prove that the caption does not
// leak into the other kinds.
TEST(MessageService, PlainBoxesTakeTheCaptionTheyAreGiven)
{
    ui::setPlainCaption(QStringLiteral("Gestion des dossiers"));
    ui::MessageRecorder recorder;
    recorder.plain(QStringLiteral("Traitement terminé"));
    recorder.warning(QStringLiteral("Attention"));
    // The caption lives outside the recorder, so it is emptied before the ASSERT, which could
    // leave early and hand it on to later tests. The recorded titles must therefore be fixed when
    // a box is shown, and the last check needs the emptied caption to fall back to the
    // application's name.
    ui::setPlainCaption({});
    ASSERT_EQ(recorder.shown.size(), 2);
    EXPECT_EQ(recorder.shown.at(0).title, QStringLiteral("Gestion des dossiers"));
    EXPECT_EQ(recorder.shown.at(1).title, QStringLiteral("Avertissement"));
    EXPECT_EQ(ui::defaultTitle(ui::MessageKind::Plain), QCoreApplication::applicationName());
}

} // namespace

#include "platform/ui/qt_message_service.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

TEST(MessageService, TheFourAnswerSetOffersItsFrenchButtonsAndClosesAsNo)
{
    // QApplication keeps a reference to argc and uses argv for its whole life, hence the statics.
    if (!QApplication::instance()) {
        static int argc = 1;
        static char name[] = "platform_ui_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    EXPECT_EQ(ui::closedAnswer(ui::MessageButtons::YesNoNoToAllYesToAll), ui::MessageAnswer::No);
    struct Case {
        const char* click; // nullptr: the box closed
        ui::MessageAnswer answer;
    };
    const Case cases[] = {{"Oui", ui::MessageAnswer::Yes},
                          {"Non", ui::MessageAnswer::No},
                          {"Non à tout", ui::MessageAnswer::NoToAll},
                          {"Oui à tout", ui::MessageAnswer::YesToAll},
                          {nullptr, ui::MessageAnswer::No}};
    for (const Case& c : cases) {
        QStringList texts;
        // Queued before show(), which blocks until the box is answered: the timer fires inside
        // that wait and does the answering. The captured references stay valid because show()
        // returns within the same turn of the loop.
        QTimer::singleShot(0, [&texts, &c] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* button : box->buttons())
                texts << button->text();
            if (!c.click) {
                box->reject();
                return;
            }
            for (QAbstractButton* button : box->buttons())
                if (button->text() == QString::fromUtf8(c.click))
                    button->click();
        });
        ui::QtMessageService service;
        EXPECT_EQ(service.show(ui::MessageKind::Confirmation, QStringLiteral("Question"),
                               ui::MessageButtons::YesNoNoToAllYesToAll),
                  c.answer)
            << (c.click ? c.click : "closed");
        // Sorted so that the comparison does not depend on the order in which the box lists its
        // buttons.
        texts.sort();
        EXPECT_EQ(texts,
                  (QStringList{QStringLiteral("Non"), QStringLiteral("Non à tout"), QStringLiteral("Oui"),
                               QStringLiteral("Oui à tout")}));
    }
}

} // namespace

/*
 * Shows a two-page wizard that builds the client installation medium. The second page holds the
 * controls; its button leads through btCreateClick to ChooseMediumPath for the target folder and
 * then to the builder, which reports its progress back to the bar. The copy runs inside the click
 * handler, so the window is disabled meanwhile and events are processed from the progress
 * callback. The position in the support list decides both the autorun default and how the folder
 * is found.
 */
#include "tools/dornel/UMain.h"

#include "platform/ui/message_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("Création de l'installeur client Tamro");
}

TMain::TMain(TMediumBuilder builder, QString desktopFolder, QWidget* parent)
    : QWizard(parent),
      mBuilder(std::move(builder)),
      mDesktopFolder(std::move(desktopFolder))
{
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Création de l'installateur pour client"));
    setFixedSize(554, 388);
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::NoBackButtonOnStartPage);
    setButtonText(QWizard::NextButton, QStringLiteral("&Suivant >"));
    setButtonText(QWizard::BackButton, QStringLiteral("< &Précédant"));
    setButtonText(QWizard::FinishButton, QStringLiteral("&Terminer"));
    setButtonText(QWizard::CancelButton, QStringLiteral("Annuler"));
    addPage(buildWelcomePage());
    addPage(buildMediumPage());
    // Kept as a callable member, so ChooseMediumPath relies only on getting a path, or an empty
    // string when the dialog is cancelled.
    mChooseFolder = [this] { return QFileDialog::getExistingDirectory(this, QStringLiteral("Choisir l'emplacement")); };
    // There may be no screen. On one of 1920x1080 at the origin, the centres (959, 539) and (276,
    // 193) put the window at (683, 346).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

QWizardPage* TMain::buildWelcomePage()
{
    auto* page = new QWizardPage(this);
    page->setObjectName(QStringLiteral("WelcomePage"));
    page->setTitle(kTitle);
    auto* text =
        new QLabel(QStringLiteral("Cet assistant va vous aider à créer l'installateur qui servira pour les postes "
                                  "clients.\n\nPour commencer, cliquez sur suivant."),
                   page);
    text->setWordWrap(true);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(text);
    return page;
}

QWizardPage* TMain::buildMediumPage()
{
    auto* page = new QWizardPage(this);
    page->setObjectName(QStringLiteral("MediumPage"));
    page->setTitle(kTitle);
    // Finishing is not tied to a build: the user may leave from this page without having made a
    // medium.
    page->setFinalPage(true);
    auto* text =
        new QLabel(QStringLiteral("Choississez dans la liste déroulante ci-dessous le type de support sur lequel "
                                  "vous désirez créer l'installateur pour clients. Ensuite cliquez sur le bouton "
                                  "\"Créer le support\" afin de terminer l'opération."),
                   page);
    text->setWordWrap(true);

    cbSupport = new QComboBox(page);
    cbSupport->setObjectName(QStringLiteral("cbSupport"));
    // The order matters: cbSupportChange and ChooseMediumPath compare the index with Cd,
    // NetworkDrive and HardDisk, so a moved or inserted entry has to be matched there.
    cbSupport->addItems({QStringLiteral("Clé USB"), QStringLiteral("CD "), QStringLiteral("Lecteur réseau"),
                         QStringLiteral("Disque dur")});
    cbSupport->setPlaceholderText(QStringLiteral("Support..."));
    // No entry is chosen at first, which shows the placeholder and makes ChooseMediumPath refuse
    // until the user picks one.
    cbSupport->setCurrentIndex(-1);
    // Connected only after the list is filled and reset, since those steps can change the index
    // and the slot uses cbAutoRun, which is created further down.
    connect(cbSupport, &QComboBox::currentIndexChanged, this, &TMain::cbSupportChange);

    cbAutoRun = new QCheckBox(QStringLiteral("Créer un fichier autorun"), page);
    cbAutoRun->setObjectName(QStringLiteral("cbAutoRun"));
    cbAutoRun->setToolTip(QStringLiteral("Permet de créer un fichier d'éxécution automatique."));
    cbAutoRun->setChecked(true);

    btCreate = new QPushButton(QStringLiteral("Créer le support"), page);
    btCreate->setObjectName(QStringLiteral("btCreate"));
    connect(btCreate, &QPushButton::clicked, this, &TMain::btCreateClick);

    pbCopy = new QProgressBar(page);
    pbCopy->setObjectName(QStringLiteral("pbCopy"));
    pbCopy->setVisible(false);

    lbTerminer = new QLabel(QStringLiteral("Cliquez sur terminer pour quitter l'assistant"), page);
    lbTerminer->setObjectName(QStringLiteral("lbTerminer"));
    lbTerminer->setVisible(false);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(text);
    layout->addWidget(cbSupport);
    layout->addWidget(cbAutoRun);
    layout->addWidget(btCreate);
    layout->addWidget(pbCopy);
    layout->addWidget(lbTerminer);
    return page;
}

void TMain::cbSupportChange(int index)
{
    // Each new choice sets the box again, also over a tick the user changed by hand: off for a
    // network drive or hard disk, on otherwise.
    cbAutoRun->setChecked(index != NetworkDrive && index != HardDisk);
}

QString TMain::ChooseMediumPath()
{
    const int kind = cbSupport->currentIndex();
    if (kind < 0) {
        ui::messages().warning(QStringLiteral("Veuillez choisir un support dans la liste"));
        return {};
    }
    // For a CD no folder is asked for; the content is collected on the desktop and burnt by the
    // user. An existing "Client Setup" folder is used again, and nothing in it is cleared here.
    if (kind == Cd) {
        ui::messages().information(QStringLiteral("Un repertoire appelé \"Client Setup\" va être créé\n"
                                                  "sur votre bureau. Gravez ensuite le CONTENU de\n"
                                                  "ce repertoire sur un CD enregistrable."));
        const QString folder = QDir(mDesktopFolder).filePath(QStringLiteral("Client Setup"));
        QDir().mkpath(folder);
        return folder;
    }
    const QString folder = mChooseFolder();
    if (folder.isEmpty())
        ui::messages().warning(QStringLiteral("Veuillez choisir un emplacement !"));
    // Empty tells the caller to stop; the user has already seen the reason.
    return folder;
}

void TMain::btCreateClick()
{
    // Asked before the page is changed, so a refusal leaves the bar hidden and the window enabled.
    const QString folder = ChooseMediumPath();
    if (folder.isEmpty())
        return;
    // After an earlier build the bar would still show its last value.
    pbCopy->setValue(0);
    pbCopy->setVisible(true);
    // The copy keeps the window painted; no click may start a second build
    // into this medium or leave the wizard meanwhile.
    setEnabled(false);
    // Shared by success and TMediumError. It runs before the message in both cases, so the wizard
    // is enabled again by the time the message appears.
    const auto endCopy = [this] {
        pbCopy->setVisible(false);
        setEnabled(true);
    };
    try {
        mBuilder.CreateMedium(folder, cbAutoRun->isChecked(), [this](qint64 done, qint64 total) {
            // The product is formed in qint64 and only the percentage becomes an int, so sizes of
            // several gigabytes do not overflow: 150 of 600 gives 15000 / 600 = 25. A total of
            // zero shows 100 instead of dividing by it.
            pbCopy->setValue(total > 0 ? int(done * 100 / total) : 100);
            // Control returns to the event loop only after the whole copy, so the bar is repainted
            // from here.
            QCoreApplication::processEvents();
        });
    } catch (const TMediumError& error) {
        endCopy();
        ui::messages().error(error.message());
        return;
    }
    endCopy();
    ui::messages().information(QStringLiteral("Le support a été créer avec succès"));
    // The catch block returns earlier, so a build that failed with TMediumError does not bring up
    // this hint.
    lbTerminer->setVisible(true);
}

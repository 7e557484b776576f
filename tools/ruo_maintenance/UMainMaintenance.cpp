/*
 * Shows one database's maintenance flag as a toggle button and writes it back on a click. Start
 * must succeed before the button is of use: it finds the database name, opens the flag and shows
 * its value. After a write the flag is read again, so the button follows what was read back and
 * not merely the click.
 */
#include "tools/ruo_maintenance/UMainMaintenance.h"

#include "platform/db/database_error.h"
#include "platform/ui/message_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The texts name what the next click does, not the present state: the button offers to deactivate
// while the flag is 1.
const QString kActivate = QStringLiteral("Activer le mode maintenance");
const QString kDeactivate = QStringLiteral("Désactiver le mode maintenance");

const char* const kExplanation[] = {
    "Cet utilitaire permet de mettre la base de donnée de RUO en mode maintenance.",
    "Lorsque le bouton ci-dessous est enfoncé, la base est en mode maintenance.",
    "",
    "Si vous modifier le mode de la base sur \"maintenance\", les utilisateurs connectés",
    "à RUO recevront un message leur indiquant que RUO va changer de mode.",
    "Passer un delai d'une minute, tous les RUO ouverts seront alors fermés",
    "automatiquement.",
};

} // namespace

TFMainMaintenance::TFMainMaintenance(QString programFolder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      mSettings(std::move(programFolder))
{
    setObjectName(QStringLiteral("FMainMaintenance"));
    buildWindow();
}

void TFMainMaintenance::buildWindow()
{
    setWindowTitle(QStringLiteral("RUO Maintenance"));

    QStringList lines;
    for (const char* line : kExplanation)
        lines << QString::fromUtf8(line);
    auto* explanation = new QLabel(lines.join(QLatin1Char('\n')), this);
    explanation->setObjectName(QStringLiteral("lbExplication"));

    btActive = new QPushButton(kActivate, this);
    btActive->setObjectName(QStringLiteral("btActive"));
    // A checkable button flips before clicked is sent, so btActiveClick finds the wanted state in
    // isChecked().
    btActive->setCheckable(true);
    connect(btActive, &QPushButton::clicked, this, &TFMainMaintenance::btActiveClick);

    lbInfo = new QLabel(this);
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    // A long database path is shortened in the middle rather than widening the window.
    lbInfo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* quit = new QPushButton(QStringLiteral("Quitter"), this);
    quit->setObjectName(QStringLiteral("btQuitter"));
    connect(quit, &QPushButton::clicked, this, &QDialog::accept);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lbInfo, 1);
    bottom->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addWidget(btActive);
    layout->addLayout(bottom);
    // Never smaller than its usual size, and wide enough for the explanation
    // in the fonts of this machine.
    setFixedSize(layout->sizeHint().expandedTo(QSize(410, 201)));
}

void TFMainMaintenance::ShowConnection(const QString& databaseName)
{
    const QString text = QStringLiteral("Connecté à ") + databaseName;
    lbInfo->setToolTip(text);
    // Start may run before the window has been laid out. Activating the layout gives the label its
    // real width, which the shortening below depends on.
    layout()->activate();
    lbInfo->setText(lbInfo->fontMetrics().elidedText(text, Qt::ElideMiddle, lbInfo->contentsRect().width()));
}

void TFMainMaintenance::ShowFlag(int value)
{
    // Only 1 counts as active; any other value shows the button released. setChecked does not send
    // clicked, so showing a value never writes it back.
    btActive->setChecked(value == 1);
    btActive->setText(value == 1 ? kDeactivate : kActivate);
}

bool TFMainMaintenance::Start()
{
    const QString databaseName = mSettings.DatabaseName();
    if (databaseName.isEmpty()) {
        ui::messages().error(TMaintenanceCommand::NoDatabase);
        return false;
    }
    // Done before the attempt, so that the window already names the database if the connection
    // fails.
    ShowConnection(databaseName);
    try {
        mFlag.Open(databaseName, mSettings.ConnectionParams());
    } catch (const db::DatabaseError&) {
        ui::messages().error(TMaintenanceCommand::ConnectionFailed);
        return false;
    }
    ShowFlag(mFlag.Read());
    return true;
}

void TFMainMaintenance::btActiveClick()
{
    try {
        mFlag.Write(btActive->isChecked() ? 1 : 0);
        ShowFlag(mFlag.Read());
    } catch (const db::DatabaseError& error) {
        ui::messages().error(error.message());
        // The button flipped before the write failed, so it is set back to the last value read.
        // With 0 read last, a click presses the button, the write of 1 fails, and ShowFlag(0)
        // releases it.
        ShowFlag(mFlag.LastRead());
    }
}

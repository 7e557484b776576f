/*
 * Arranges the grid and buttons inherited from TWebFavoritesDialog, bound to the session user's
 * number, and opens the list during construction.
 */
#include "modules/web/UAM015C.h"

#include "core/framework/Session.h"
#include "core/framework/UFormKit.h"
#include "grid/BMDBGrid.h"

#include <QPushButton>
#include <QVBoxLayout>

TFAM015C::TFAM015C(QWidget* parent)
    : TWebFavoritesDialog(parent, Session::current().userNumber, QStringLiteral("Favoris"), QStringLiteral("Adresse"))
{
    setObjectName(QStringLiteral("FAM015C"));
    setWindowTitle(QStringLiteral("Organiser les favoris"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dbgFavoris, 1);
    layout->addLayout(TFormKit::buttonRow({btAnnuler, btOk}));
    resize(600, 380);
    // Without a runtime database the dialog is still laid out, but no query is opened.
    if (TFormKit::runDatabase())
        openFavorites();
}

TFAM015C::~TFAM015C() = default;

/*
 * Fills the about box with one wrapped rich-text label above an OK button; the label, buttons and
 * layout are all children of the dialog, so they are deleted with it.
 */
#include "platform/report/designer/designer_about_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace report {

DesignerAboutDialog::DesignerAboutDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DesignerAbout"));
    setWindowTitle(title());
    auto* text = new QLabel(tr("<b>Concepteur d'états</b><br><br>"
                               "Edite les modèles d'états (.fr3) : pages, bandes, textes, images, "
                               "tableaux croisés, graphiques et codes-barres, avec leur script.<br>"
                               "L'aperçu prépare l'état avec le moteur d'états de l'application."),
                            this);
    text->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // The OK button has the accept role, so pressing it emits accepted, which closes the box with
    // the Accepted result.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
    resize(380, 160);
}

} // namespace report

#pragma once
// A message that rolls in at the screen's corner and goes away by itself: the
// maintenance announcements. Orange vertical gradient, dark border, rounded.

#include <QLabel>

class TSmartMessage : public QLabel {
    Q_OBJECT
public:
    static inline const QString MaintenanceSoon = QStringLiteral(
        "<FONT color=\"#FF0000\">La base de données de RUO va entrer en maintenance <B>dans une minute.</B></FONT>"
        "<br><br>Merci de bien vouloir terminer vos travaux en cours et de vous déconnecter.");
    static inline const QString MaintenanceNow =
        QStringLiteral("<B>La base de données de RUO est en maintenance.</B><br><br>RUO va maintenant se déconnecter");
    // The same text in a message box, for an application that ends before a corner notice could show.
    static inline const QString MaintenanceNowPlain =
        QStringLiteral("La base de données de RUO est en maintenance.\n\nRUO va maintenant se déconnecter");

    // Shows the HTML text for at most maximumMilliseconds.
    static TSmartMessage* showMessage(const QString& html, int maximumMilliseconds);

private:
    explicit TSmartMessage(const QString& html);
};

#pragma once
// "Gérer les favoris": the shared web favourites (those of user 1), the
// groups that receive the selected one, and the placeholders an address may
// hold.

#include "modules/web/UWebFavoritesDialog.h"

class QLabel;
class QListWidget;

class TFAM015D : public TWebFavoritesDialog {
    Q_OBJECT
public:
    explicit TFAM015D(QWidget* parent = nullptr);
    ~TFAM015D() override;

    static inline const QString HeaderText =
        QStringLiteral("  Cette fiche vous permet de définir les URL favorites que vous pourrez \r\n"
                       "  ensuite attribuer aux différents groupes d'utilisateurs.\r\n"
                       "  Utilisez les variables systèmes proposées pour accéder à un extranet particulier.");
    // As the list shows them, the plain extranet password before its digest.
    static const QStringList& Variables();

    QLabel* lbEntete;
    QLabel* lbGroupes;
    db::Query* QGroupes;
    db::DataSource* DSGroupes;
    TBMDBGrid* dbgGroupes;
    QLabel* lbVariables;
    QListWidget* lstVariables;

private:
    void buildGroups();
};

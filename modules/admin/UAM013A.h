#pragma once
// The record locks list: every lock of APP_VERROU with its holder, so that an
// administrator can remove by hand a lock left behind by a workstation that
// stopped abnormally. Deletions are cached and only written by "&Ok"; any
// other way out rolls them back.

#include "core/framework/URuoForm.h"

class QKeyEvent;
class QLabel;
class QPushButton;
class TBMDBGrid;

namespace db {
class DataSource;
class Query;
class Transaction;
class UpdateSQL;
} // namespace db

namespace ui {
class DBNavigator;
}

class TFAM013A : public TRUOForm {
    Q_OBJECT
public:
    explicit TFAM013A(QWidget* parent = nullptr);
    ~TFAM013A() override;

    void btSupprimerToutClick();
    // Ctrl+Delete in the list removes the current lock once confirmed; the grid
    // itself, read-only, deletes nothing.
    void dbgVerrouKeyDown(QKeyEvent* event);
    void btOkClick();
    void btAnnulerClick();

    static inline const QString ExplanationText = QStringLiteral(
        "Les verrous permettent de positionner une fiche en lecture seule lorsque celle ci est en cours "
        "d'utilisation par un agent.\r\nIl est possible qu'un verrou reste en place suite à un problème sur le "
        "poste utilisateur.\r\n\r\nUtilisez cette interface pour dévérouiller volontairement une fiche.");
    static inline const QString DeleteOneQuestion = QStringLiteral("Supprimer l'enregistrement ?");
    static inline const QString DeleteAllQuestion =
        QStringLiteral("Souhaitez vous réellement supprimer tous les verrous existants ?");

    db::Transaction* trVerrou;
    db::Query* QVerrou;
    db::UpdateSQL* UpdVerrou;
    db::DataSource* DSVerrou;
    QLabel* lbExplication;
    QLabel* lbListe;
    TBMDBGrid* dbgVerrou;
    ui::DBNavigator* DBNavigator1;
    QPushButton* btSupprimerTout;
    QPushButton* btAnnuler;
    QPushButton* btOk;

public slots:
    void done(int result) override;

protected:
    void FormShow() override;

private:
    void buildData();
    void buildGrid();
    void discardPending();
};

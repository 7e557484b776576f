#pragma once
// "FAM030G : Edition d'élément de ressources": the modal editor of one
// reservation of a resource. The caller opens a reservation (or an empty
// query and appends one), may lock it, and shows it. Everything it writes
// stays in trRES until "&OK" commits it; "&Annuler" and closing roll it back,
// so a reservation appended by the caller and not confirmed leaves nothing.
// The state of the request is the resource managers' choice: only the right
// "FIC_RESSOURCE" at level 2 may change it.

#include "core/framework/URuoForm.h"

#include <QDateTime>

class QLabel;
class QPushButton;
class QGroupBox;

namespace db {
class DataSource;
class Query;
class Transaction;
class UpdateSQL;
} // namespace db

namespace ui {
class DBEdit;
class DBLookupComboBox;
class DBMemo;
} // namespace ui

class TFAM030G : public TRUOForm {
    Q_OBJECT
public:
    explicit TFAM030G(QWidget* parent = nullptr);
    ~TFAM030G() override;

    // Opens the lists and QRES with pNUM_PLAN_RES; -1 or 0 opens it empty,
    // ready for appendReservation.
    void openReservation(int numPlanRes);
    // Appends a reservation of numRes over start to end for the adviser, the
    // contact and the planning element given (each only when not 0), of the
    // use 928001, posts it (its number drawn, the before-post rules run) and
    // puts it back in edit mode.
    void appendReservation(const QDateTime& start, const QDateTime& end, int numRes, int numCons, int numIndiv,
                           int seqIndiv, int numPlan);
    // Read-only: every query of the window loses its update object; the lock
    // image is shown.
    void LockData();
    bool locked() const { return m_locked; }
    // The reservation shown, 0 when none.
    int currentReservationNumber() const;
    // Whether the state of the request may be changed here.
    bool stateEditable() const { return m_stateEditable; }

    // "&OK": posts, commits trRES and closes. A reservation that another user
    // made over the same period of the same resource since this one was
    // written is refused in French and nothing is written.
    void btOKClick();
    void btAnnulerClick();

    db::Transaction* trRES;
    db::Query* QRES;
    db::UpdateSQL* UpdRES;
    db::DataSource* DSRES;
    db::Query* QRefCons;
    db::DataSource* DSRefCons;
    db::Query* QRefIndiv;
    db::DataSource* DSRefIndiv;
    db::Query* QRefRes;
    db::DataSource* DSRefRes;
    db::Query* QRefType;
    db::DataSource* DSRefType;
    db::Query* QRefStatut;
    db::DataSource* DSRefStatut;

    ui::DBEdit* edNumRes;
    ui::DBLookupComboBox* cbRes;
    ui::DBEdit* edDebut;
    ui::DBEdit* edFin;
    ui::DBLookupComboBox* cbType;
    ui::DBLookupComboBox* cbStatut;
    QLabel* imgLock;
    ui::DBLookupComboBox* cbCons;
    ui::DBLookupComboBox* cbIndiv;
    ui::DBEdit* edPlanIndiv;
    QGroupBox* gbObs;
    ui::DBMemo* edObs;
    ui::DBEdit* edDateCre;
    ui::DBEdit* edDateMod;
    ui::DBEdit* edModifPar;
    QPushButton* btAnnuler;
    QPushButton* btOK;

    static constexpr int kElementUse = 928001;
    // The locked record picture of the menu images.
    static constexpr int kLockImage = 122;

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildData();
    void buildWindow();
    void beforePost();
    void openLists();
    void reopenContact();
    void guardAgainstDoubleBooking();
    int otherOverlaps();
    void rollBack();

    bool m_locked = false;
    bool m_stateEditable = false;
    // Set once this window wrote a reservation's resource or period: OK
    // then checks, holding the resource's row, that no other reservation
    // came over that period since (m_knownOverlaps is what existed then).
    bool m_guard = false;
    int m_knownOverlaps = 0;
};

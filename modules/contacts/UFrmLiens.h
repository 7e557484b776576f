#pragma once
// The "Liens" page of a contact card: the members of a company (GridSoc,
// beside the link tree, each with a role) or of a group (GridGrp, each with
// a function and an observation). Members come from the side panel's search
// grid by drag and drop, or by a number typed in a new row. Every post and
// delete is applied at once in the card's transaction, so that the links
// stay or go with the card's save. A member of a frozen copy is itself the
// member's copy under the same sequence.

#include "modules/contacts/UAM009CFrames.h"

#include <QFrame>

class QPushButton;
class QVBoxLayout;
class TBMDBGrid;
class TFAM009C;
class TFrmLiaIndiv;
class TPersonDrag;
struct TDraggedPerson;

namespace db {
class DataSet;
class DataSource;
class Query;
class UpdateSQL;
} // namespace db

class TFrmLiens : public QFrame, public TContactLinksFrame {
    Q_OBJECT
public:
    explicit TFrmLiens(TFAM009C& card);
    ~TFrmLiens() override;

    void applyKind(int mKind) override;
    void GetTreeIndiv(int mNumIndiv, int mSeqIndiv) override;
    void openMembers(int mKind) override;
    void postAndApply() override;
    void lockLinks() override;

    // The drops of the side panel's selection, in selection order.
    void GridSocDragDrop(const TPersonDrag& drag);
    void GridGrpDragDrop(const TPersonDrag& drag);
    void btDetIndivClick();
    void btDetGrpClick();
    void btAddClick();
    void btDelClick();

    db::Query* QLsttypLiaSoc;
    db::Query* QIndivSoc;
    db::Query* QIndivGrp;
    db::Query* QRefFonction;
    db::UpdateSQL* upIndivSoc;
    db::UpdateSQL* upIndivGrp;
    db::DataSource* DSIndivSoc;
    db::DataSource* DSIndivGrp;
    QWidget* panLien;
    // The link tree beside the company grid (individuals and companies).
    TFrmLiaIndiv* FrmLiaIndiv;
    TBMDBGrid* GridSoc;
    TBMDBGrid* GridGrp;
    QPushButton* btDetIndiv;
    QPushButton* btAddIndiv;
    QPushButton* btDelIndiv;
    QPushButton* btDetGrp;
    QPushButton* btAddGrp;
    QPushButton* btDelGrp;

    static inline const QString AddHint =
        QStringLiteral("Faites glisser l'individu/la société/le groupe depuis la palette d'outil 'Interlocuteurs' à "
                       "\r\ngauche de l'écran vers la liste\r\nOu saisissez le numéro d'individu");
    static inline const QString SelfCompanyWarning = QStringLiteral("Ne peut lier une société à elle même!");
    static inline const QString GroupInCompanyWarning = QStringLiteral("Ne peut lier un groupe à une société !");
    static inline const QString SelfGroupWarning = QStringLiteral("Ne peut lier un élément à lui même!");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildData();
    void buildGrids();
    TBMDBGrid* makeGrid(const char* name, bool group);
    void linkMember(db::Query& links, const TDraggedPerson& person);
    void freezeMember(db::DataSet& links);
    void completeCompanyLink(db::DataSet& links);
    void completeGroupLink(db::DataSet& links);
    void openMember(db::Query& links);
    db::Query& kindLinks() const;

    TFAM009C& m_card;
    int m_kind = 0;
    bool m_locked = false;
};

#pragma once
// What the contact card asks of the frames that later fill some of its pages
// (follow-ups and desk, documents, links, change log). A frame put on a page
// with TFAM009C::addPageFrame implements the interface of its page; the card
// finds it there when the page is reached. A page without its frame stays
// empty and the card asks nothing.

namespace db {
class Transaction;
}

class QString;

// "Suivis": the contact's dossiers and desk.
class TContactFollowUpsFrame {
public:
    virtual ~TContactFollowUpsFrame() = default;
    virtual void SetSuivi(int mNumIndiv) = 0;
    // True when at least one of the frame's pages is shown to this user.
    virtual bool HideMenus() = 0;
};

// "Documents": the files attached to the contact, kept in the card's transaction.
class TContactDocumentsFrame {
public:
    virtual ~TContactDocumentsFrame() = default;
    virtual void InitDocPanel(const QString& mFolder, const QString& mOwnerField, int mNumber,
                              db::Transaction& mTransaction) = 0;
};

// "Liens": the link tree and the member grids of a company or a group.
class TContactLinksFrame {
public:
    virtual ~TContactLinksFrame() = default;
    // Shows the grids and buttons of the kind (0 individual, 1 company, 2 group).
    virtual void applyKind(int mKind) = 0;
    virtual void GetTreeIndiv(int mNumIndiv, int mSeqIndiv) = 0;
    // The member grid of a company (with its link types) or of a group.
    virtual void openMembers(int mKind) = 0;
    // Posts the member grids being edited and applies their pending changes.
    virtual void postAndApply() = 0;
    // The card turned read-only: the links are shown, never changed.
    virtual void lockLinks() {}
};

// The change log of "Maintenance".
class TContactChangeLogFrame {
public:
    virtual ~TContactChangeLogFrame() = default;
    virtual void SetLog(int mNumIndiv, int mSeqIndiv) = 0;
};

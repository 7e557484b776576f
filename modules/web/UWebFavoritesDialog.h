#pragma once
// What the two favourites dialogs share: the favourites of one owner (the
// current user, or user 1 for the shared ones) in an editable grid, every
// post and delete written at once in the dialog's transaction, "&OK"
// committing it and any other way out rolling it back.

#include "core/framework/URuoForm.h"

class QPushButton;
class TBMDBGrid;

namespace db {
class DataSource;
class Query;
class Transaction;
class UpdateSQL;
} // namespace db

class TWebFavoritesDialog : public TRUOForm {
    Q_OBJECT
public:
    ~TWebFavoritesDialog() override;

    void btOkClick();
    void btAnnulerClick();

    // The user whose favourites the dialog edits.
    int ownerNumber() const { return m_owner; }

    db::Transaction* trFavoris;
    db::Query* QFavoris;
    db::UpdateSQL* UpdFavoris;
    db::DataSource* DSFavoris;
    TBMDBGrid* dbgFavoris;
    QPushButton* btAnnuler;
    QPushButton* btOk;

public slots:
    void done(int result) override;

protected:
    // The grid's two columns carry the dialog's titles.
    TWebFavoritesDialog(QWidget* parent, int owner, const QString& nameTitle, const QString& addressTitle);
    void openFavorites();

private:
    void buildData();
    void buildGrid(const QString& nameTitle, const QString& addressTitle);
    void rollBack();

    int m_owner;
};

#pragma once
// "AM024G : Lier un dossier": lists the outside dossiers of one kind that no
// follow-up holds yet and links the chosen one to the follow-up of the
// calling detail window, whose saved state is then read again. The dialog
// stays open for further links of the same kind.

#include "core/framework/URuoForm.h"

#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QToolButton;
class QPushButton;
class TBMDBGrid;
class TFMainDetData;

namespace db {
class DataSource;
class Query;
class Transaction;
} // namespace db

class TFAM024G : public TRUOForm {
    Q_OBJECT
public:
    // One kind of dossier: its table and the columns the dialog reads and writes.
    struct DossierKind {
        int number;
        const char* table;
        const char* individualColumn;
        const char* sequenceColumn;
        const char* linkColumn;
        const char* dossierColumn;
        const char* administrativeColumn;
        const char* dossierLabel;
        const char* administrativeLabel;
    };
    static const DossierKind Kinds[7];
    // The kind of that number (1 to 7), nullptr for another.
    static const DossierKind* kind(int number);
    // The list of a kind's dossiers no follow-up holds, as its lines.
    static QStringList listSql(const DossierKind& kind);
    // The link of one dossier to one follow-up, both numbers bound.
    static QString linkSql(const DossierKind& kind);

    // The detail window's "Lier un dossier" drop-down button: one entry per
    // kind in the kinds' order; choosing one calls onKind with its number
    // (the window saves as "Enregistrer" does, then shows this dialog).
    static QToolButton* linkButton(QWidget* parent, std::function<void(int kind)> onKind);
    static const QStringList LinkEntries;

    explicit TFAM024G(QWidget* parent = nullptr);
    ~TFAM024G() override;

    // mParent may be null (nothing to reload); mTypDossier 1 to 7.
    void SetData(TFMainDetData* mParent, int mSuivi, int mTypDossier);
    void btLierClick();

    db::Transaction* trLier;
    db::Transaction* trAdd;
    db::Query* QDossier;
    db::DataSource* DSDossier;
    QLabel* lbChoix;
    TBMDBGrid* dbgDossier;
    QPushButton* btLier;
    QPushButton* btFermer;

    TFMainDetData* FParent = nullptr;
    int FSuivi = 0;
    int FTypDossier = 0;

protected:
    void done(int result) override;

private:
    void showKind();
};

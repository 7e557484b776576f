#pragma once
// The organisation's own record (addresses, legal details, logo) and its
// branch sites, which the reports and the invoices print. The row itself is
// created elsewhere: its key cannot be typed in here. Everything is written in
// trDetail and only committed by "&Enregistrer" or "&Ok".

#include "core/framework/URuoForm.h"

#include <QHash>

class QPushButton;
class QTabWidget;
class TBMDBGrid;
class TFormKit;

namespace db {
class DataSource;
class Query;
class Transaction;
class UpdateSQL;
} // namespace db

namespace ui {
class DBEdit;
class DBImage;
} // namespace ui

class TFAM005A : public TRUOForm {
    Q_OBJECT
public:
    explicit TFAM005A(QWidget* parent = nullptr);
    ~TFAM005A() override;

    void btChargerLogoClick();
    // Puts the picture of path into the logo with the row in edit mode.
    void LoadLogo(const QString& path);
    void btSupprimerLogoClick();
    void btEnregistrerClick();
    void btOkClick();
    void btAnnulerClick();

    // The edit of a company column ("edNOM_ENT" for NOM_ENT).
    ui::DBEdit* edit(const QString& column) const { return mEdits.value(column); }

    static inline const QString HeaderText = QStringLiteral(
        "  Cette fiche vous permet de modifier les informations concernant votre entreprise.\r\n  Celles-ci sont "
        "automatiquement utilisées dans certain états Fast-Report.\r\n  Les informations juridques sont utilisées "
        "pour l'impression de factures.");
    static inline const QString PictureFilter =
        // Only the formats the image control can read: a metafile would be stored and then shown empty.
        QStringLiteral("Tous |*.jpg;*.jpeg;*.bmp;*.ico;*.png|Fichier image JPG|*.jpg|Fichier image JPEG|*.jpeg|"
                       "Bitmaps|*.bmp|Icônes|*.ico|Images PNG|*.png");

    db::Transaction* trDetail;
    db::Query* QEntreprise;
    db::UpdateSQL* UpdEntreprise;
    db::DataSource* DSEntreprise;
    db::Query* QCommunes;
    db::DataSource* DSCommunes;
    db::Query* QAntennes;
    db::UpdateSQL* UpdAntennes;
    db::DataSource* DSAntennes;
    QTabWidget* pcEntreprise;
    ui::DBImage* imgLogo;
    QPushButton* btChargerLogo;
    QPushButton* btSupprimerLogo;
    TBMDBGrid* dbgAntennes;
    QPushButton* btAnnuler;
    QPushButton* btOk;
    QPushButton* btEnregistrer;

public slots:
    void done(int result) override;

protected:
    void FormShow() override;

private:
    void buildData();
    void buildBranchData(const TFormKit& kit);
    QWidget* buildTop();
    QWidget* buildPage(const QString& groupTitle, const QList<QPair<QString, QStringList>>& rows);
    QWidget* buildBranchPage();
    void openAll();
    void postAndCommit();
    void fillBranchCompany();

    QHash<QString, ui::DBEdit*> mEdits;
};

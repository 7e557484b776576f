#pragma once
// The invoicing parameters dialog: the document types with their numbering
// masks and counters, the VAT codes, the payment modes (REF_SP category 231)
// and the four general parameters of invoicing. Every edit goes through one
// transaction, trArticle, each posted row sent at once: "&Annuler" undoes
// everything since the last "&Enregistrer".

#include "core/framework/URuoForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QRect;
class QTabWidget;
class TBMDBGrid;
class TDBGColumn;

namespace db {
class DataSource;
class Query;
class Transaction;
class UpdateSQL;
} // namespace db
namespace ui {
class DBEdit;
}

class TFAM002C : public TRUOForm {
    Q_OBJECT
public:
    explicit TFAM002C(QWidget* parent = nullptr);
    ~TFAM002C() override;

    void btTesterClick();
    void btModifierClick();
    void btAnnulerClick();
    void btOkClick();
    void btEnregistrerClick();
    // Posts what is being edited, stores the four parameters and commits.
    void SaveAll();
    void PageChange();

    void QTypBeforePost();
    void QTypBeforeEdit();
    void QTypBeforeDelete();
    void QModeBeforePost();
    void QModeBeforeEdit();
    void QModeBeforeDelete();

    // The order a new type takes when none is given: after the unlocked types.
    int nextFreeOrder();

    static inline const QString CaptionText = QStringLiteral("Paramètres du module facturation");
    static inline const QString HeaderText =
        QStringLiteral("\r\n  Cette fiche vous permet de gérer les référentiels spécifiques liés a la facturation");
    static inline const QString MaskHelpText = QStringLiteral(
        "Utilisation du masque :\r\n - Pour un résultat calculé, utilisez [ ]\r\n - Liste des calculs possibles :\r\n"
        "    - [AAAA] -> Année sur quatre chiffres\r\n    - [AA] -> Année sur deux chiffres\r\n"
        "    - [MM] -> Mois sur deux chiffres\r\n    - [JJ] -> Jour sur deux chiffres\r\n"
        "    - [#] -> Numéro automatique (le nombre de # donnant la longueur de ce numéro)\r\n - Exemple :\r\n"
        "    - Masque : FACT[AAAA]-[####]\r\n    - Résultat : FACT2008-0001");
    static inline const QString ModifyWarningText =
        QStringLiteral("Attention, ne modifiez cette valeur que\r\nsi vous êtes sûr de ce que vous faites !\r\n"
                       "Voulez-vous continuer ?");
    static inline const QString LockedDeleteText = QStringLiteral("Impossible de supprimer, l'élément est vérouillé !");
    static inline const QString UsedTypeText =
        QStringLiteral("Cet élément ne peut pas être supprimer car il éxiste\r\ndes factures de type ");
    static constexpr int kPaymentCategory = 231;
    static constexpr int kPadlockImage = 122;
    static inline const char* const ParamKeys[4] = {"FAC_DECIM_LIGNE", "FAC_DECIM_TOTAL", "FAC_DELAIS_REGL",
                                                    "FAC_DELAIS_RELANCE"};

    QLabel* lbHeader;
    QTabWidget* pgParam;
    QWidget* tsTypes;
    QWidget* tsTva;
    QWidget* tsModes;
    QWidget* tsGeneral;
    db::Transaction* trArticle;
    db::Query* QTyp;
    db::UpdateSQL* UpdTyp;
    db::DataSource* DSTyp;
    db::Query* QTva;
    db::UpdateSQL* UpdTva;
    db::DataSource* DSTva;
    db::Query* QMode;
    db::UpdateSQL* UpdMode;
    db::DataSource* DSMode;
    TBMDBGrid* DBGridTyp;
    TBMDBGrid* DBGridTva;
    TBMDBGrid* DBGridMode;
    ui::DBEdit* edMask;
    ui::DBEdit* edNumEc;
    QLineEdit* edResult;
    QComboBox* cbNature;
    QPlainTextEdit* mmHelp;
    QPushButton* btModifier;
    QPushButton* btTester;
    QLineEdit* edParams[4];
    QPushButton* btAnnuler;
    QPushButton* btOk;
    QPushButton* btEnregistrer;

    bool CanModify = false;

protected:
    void FormShow() override;

public slots:
    void done(int result) override;

private:
    void buildData();
    void buildTypesPage();
    void buildTvaPage();
    void buildModesPage();
    void buildGeneralPage();
    void openData();
    void postAll();
    void showNature();
    void drawLockCell(QPainter& canvas, const QRect& rect, TDBGColumn* column);
    bool typeLocked() const;

    int mMaxNumRef = 0;
    bool mTvaRead = false;
};

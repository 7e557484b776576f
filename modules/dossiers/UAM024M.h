#pragma once
// "Modification de données par lot": one field of every follow-up the list
// by type shows (its view and advanced-search condition) set to one value in
// one statement: a header field of the follow-up record or an attribute item
// whose value lives in the type's attribute table. The value is bound; the
// rows in scope are counted first and the user confirms.

#include "core/framework/UBatchEditRole.h"
#include "core/framework/URuoForm.h"

#include <QList>
#include <QStringList>
#include <QVariant>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class Transaction;
}

class TFAM024M : public TRUOForm, public TBatchEditRole {
    Q_OBJECT
public:
    explicit TFAM024M(QWidget* parent = nullptr);
    ~TFAM024M() override;

    // TBatchEditRole
    void SetParam(int mActivite, const QStringList& liste, const QString& view, const QString& mWhere) override;

    // What a choice of the data combo sets.
    struct Choice {
        QString label;
        QString table;
        QString column;
        QString from; // "date", "motif", "cons", "liste", "texte", "nombre", "bool", "ref"
        QString kind; // the item's kind, for the number's type
        int refCategory = 0;
        QStringList choices;
    };
    QList<Choice> choices() const { return m_choices; }
    void cbDonneeChange(int index);
    void ckNullClick(bool checked);
    void btAppliquerClick();

    // " WHERE NUM_SUIV in (select num_suiv_et from <vue> <OldWhere>)", then
    // " AND NUM_ACT_SUIV = <type>" for the follow-up records.
    static QString scopeText(const QString& vue, const QString& oldWhere, const QString& table, int type);
    static QString questionText(const QString& label, int count);

    static inline const QString NoFieldNoValueText =
        QStringLiteral("Vous devez choisir un champ et saisir une valeur !");
    static inline const QString NoValueText = QStringLiteral("Vous devez saisir une valeur à appliquer au champ !");
    static inline const QString NoFieldText =
        QStringLiteral("Vous devez choisir un champ auquel appliquer la valeur !");

    int type = -1;
    QString vue;
    QString OldWhere;
    QStringList selected;
    QString table;
    QString champ;
    QString from;
    QString where;
    QString nbRecord;

    QComboBox* cbDonnee;
    QLabel* lbValeur;
    QLineEdit* edTexte;
    QComboBox* cbMotif;
    QLineEdit* edDate;
    QComboBox* cbCons;
    QComboBox* cbChoix;
    QComboBox* cbRef;
    QCheckBox* ckOuiNon;
    QCheckBox* ckNull;
    QPushButton* btAppliquer;
    QPushButton* btAnnuler;
    db::Transaction* trLot;

private:
    void showValueControl();
    void fillLookup(QComboBox* combo, const QString& sql, const QVariant& param = {});
    // The value of the current control; nullopt when none was given.
    std::optional<QVariant> currentValue() const;

    QList<Choice> m_choices;
};

#pragma once
// "Mouvements d'articles": one manual movement of an article's stock, typed
// as a signed number of articles with its type and observation, made
// through P_FAC_ART_MOVE in the dialog's own transaction. The caller sets
// FREF_ART and shows the dialog modally; a refused movement keeps it open.

#include "core/framework/URuoForm.h"

#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QLabel;

namespace db {
class Query;
class Transaction;
} // namespace db

class TFAM002H : public TRUOForm {
    Q_OBJECT
public:
    explicit TFAM002H(QWidget* parent = nullptr);
    ~TFAM002H() override;

    QString FREF_ART;
    // Reads the article and the movement types, presets the first type.
    void load();
    void btOkClick();

    // The number as the application writes numbers (French), or nothing.
    static std::optional<double> readNumber(const QString& text);

    db::Transaction* trMove;
    db::Query* QArticle;
    db::Query* QTypes;
    QLineEdit* edRef;
    QLineEdit* edLibelle;
    QComboBox* cbType;
    QLineEdit* edNombre;
    QLabel* lbHint;
    QPlainTextEdit* edObs;
    QPushButton* btAnnuler;
    QPushButton* btOk;

    static inline const QString CaptionText = QStringLiteral("Mouvements d'articles");
    static inline const QString BadNumberText =
        QStringLiteral("Veuillez saisir une valeur correct pour le nombre d'articles.");

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_loaded = false;
};

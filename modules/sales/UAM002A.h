#pragma once
// "AM002-A : Liste des factures": the sales documents of one of four views
// (in progress, to remind, finished, all), filtered by the year and the
// document type on top of the list form's search, with the sums of the
// listed documents in the grid's footer. After a report printed from the list
// it stamps the printed documents' edition date, which locks them.

#include "core/framework/UMainLstData.h"
#include "core/framework/UReportWindow.h"

#include <QColor>
#include <QRect>

class QComboBox;
class QTabBar;

class TFAM002A : public TFMainLstData, public TReportWindow {
    Q_OBJECT
public:
    explicit TFAM002A(QWidget* parent = nullptr);

    void btAddClick() override;
    void btDetailClick() override;
    void btDelClick() override;
    // "Plus d'états ...": a template of the invoices' folder for the current document.
    void btEtatClick();
    void runChosenReport(const QString& templateFile);

    void tabFactChange(int index);
    void CBAnneeChange();
    void CBTypeChange();
    // Sets both filters, as the invoicing of a mailing list does, and searches.
    void OpenFacture(const QString& typeLabel, const QString& year);

    // TReportWindow: the documents the report tree printed, then the stamping.
    void setNumComPrint(const QString& number) override { mNumComPrint = number; }
    void setNumComPrintList(const QStringList& numbers) override { mNumComPrintList = numbers; }
    void PrintReport(report::Report* Sender) override;

    // The year and type parts and their joining, from what the combos show.
    struct Filter {
        QString year;
        QString type;
        QString joined() const;
    };
    // yearText and typeLabel as the combos show them; typeNumber the chosen type's, ignored for "Tous".
    static Filter filterText(int tab, const QString& yearText, const QString& typeLabel, int typeNumber);
    Filter currentFilter() const;
    // The "Avancement (%)" bar: its colour per progress status and its place in the cell.
    static QColor progressColor(int status);
    static QRect progressRect(const QRect& cell, int percent);

    static inline const QString AllYears = QStringLiteral("Toutes");
    static inline const QString AllTypes = QStringLiteral("Tous");
    static inline const QString ModelType = QStringLiteral("Modèle");
    static inline const QString DeleteQuestion = QStringLiteral("Supprimer l'enregistrement ?");
    static inline const QString StampOneQuestion =
        QStringLiteral("Confirmez vous l'édition de cette piéce ?\r\n\r\nCette action entraînera l'attribution d'une "
                       "date d'édition");
    static inline const QString StampAllQuestion =
        QStringLiteral("Confirmez vous l'édition de ces piéces ?\r\n\r\nCette action entraînera l'attribution de "
                       "dates d'édition");
    static const char* const Views[4];
    static constexpr int kSalesImage = 146;

    QString mCurrentView = QStringLiteral("V_FAC_COMMANDE_EN_COURS");
    QString mAnnee;
    QString mType;
    QString mNumComPrint;
    QStringList mNumComPrintList;

    QTabBar* tabFact;
    QComboBox* CBAnnee;
    QComboBox* CBType;
    db::Query* QAnnee;
    db::Query* QType;
    db::Query* QSum;
    db::Query* QSQL;
    db::Transaction* trSQL;
    // The footers' sums as last computed.
    double sumHt = 0;
    double sumTtc = 0;

protected:
    void FormShow() override;

private:
    void applyFilter();
    void searchNow();
    void QDataAfterOpenEx();
    void stamp(const QStringList& numbers);
    bool m_filling = false;
};

#pragma once
// The accounting export: the entries of one document type's sales, over a
// range of entry dates or of document numbers, written as a CSV file for the
// accounting software. The entries come ready-made from V_EXPORT_COMPTA_FAC;
// the dialog selects them and writes them, nothing goes back to the database.
// The selection and the writing run on an attachment of their own, so that a
// long export neither freezes the window nor holds the main connection, and
// they write a temporary file put in place once complete: a cancelled or
// failed export leaves no file behind.

#include "core/framework/URuoForm.h"
#include "platform/text/csv_writer.h"

#include <QDate>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <functional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace db {
class ConnectionJob;
class Database;
class Query;
class Transaction;
} // namespace db
namespace job {
class Progress;
}

class TFAM002D : public TRUOForm {
    Q_OBJECT
public:
    explicit TFAM002D(QWidget* parent = nullptr);
    ~TFAM002D() override;

    // What one export reads: the type and the one range chosen for it.
    struct Selection {
        int type = 0;
        bool byDate = true;
        QDate dateFrom;
        QDate dateTo;
        int numberFrom = 0;
        int numberTo = 0;
    };

    void cbTypeChange();
    void rbRangeClick();
    void btExporterClick();
    // The selection the controls give; raises in French for a number box
    // that does not hold a whole number.
    Selection chosenSelection() const;

    // The running or last export's job (tests wait for it).
    db::ConnectionJob* exportJob() const;
    // The file the export writes to; the save dialog unless replaced (tests).
    std::function<QString()> chooseFile;

    // The statement and its values for a selection.
    static QString selectionSql(const Selection& selection);
    static QVariantList selectionValues(const Selection& selection);
    // Reads the selection on database and writes it to fileName through a
    // temporary file; raises (text::TextError, db::DatabaseError, job::Cancelled)
    // with no file left. Returns the number of entry lines written.
    static int writeExport(db::Database& database, const Selection& selection, const QString& fileName,
                           job::Progress* progress);
    // The writer's options for the accounting software: ",", quoting when
    // needed, ISO-8859-1, CR LF.
    static text::CsvWriter::Options csvOptions();
    // One entry line's values as written, in the order of Columns; raises
    // text::TextError naming the document and the column for a character
    // that ISO-8859-1 cannot hold.
    static QStringList rowTexts(const QVariantList& values);
    // One value as written: dates dd/mm/yyyy, numbers with a point, no grouping.
    static QString valueText(const QVariant& value);

    static inline const QString CaptionText = QStringLiteral("Export de factures");
    static inline const QString SaveTitle = QStringLiteral("Export pour compta");
    static inline const QString SaveFilter = QStringLiteral("Fichier CSV (*.csv)");
    static inline const QString DoneText = QStringLiteral("Export terminé avec succès.");
    static inline const QStringList Columns = {
        QStringLiteral("JOURNAL"), QStringLiteral("COMPTE"), QStringLiteral("DATECR"),
        QStringLiteral("DATVAL"),  QStringLiteral("DATECH"), QStringLiteral("PIECE"),
        QStringLiteral("LIBELLE"), QStringLiteral("DEBIT"),  QStringLiteral("CREDIT")};

    db::Transaction* trRead;
    db::Query* QType;
    QComboBox* cbType;
    QGroupBox* gbRange;
    QRadioButton* rbDate;
    QRadioButton* rbNum;
    QDateEdit* dtDebut;
    QDateEdit* dtFin;
    QLineEdit* edNumDebut;
    QLineEdit* edNumFin;
    QPushButton* btFermer;
    QPushButton* btExporter;

protected:
    void FormShow() override;

private:
    QString askFile();
    void exportEnded(bool succeeded, bool cancelled, const QString& error);

    QPointer<db::ConnectionJob> m_job;
};

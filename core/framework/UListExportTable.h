#pragma once
// The rows of a list as the export writes them: the visible columns with their
// titles and alignments, and each cell as the grid displays it, with dates,
// times and Booleans in the export's own forms. A number or a date also keeps
// its value, so that a spreadsheet receives a number or a date rather than
// its text. Read once, on the dataset's thread; the writers then work from the
// copy alone.

#include "platform/db/dataset.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace job {
class Progress;
}

struct TListExportColumn {
    QString title;
    Qt::Alignment alignment = Qt::AlignLeft;
    db::FieldType type = db::FieldType::String;
    int scale = 0; // decimal places of a decimal column
};

struct TListExportCell {
    QString text;
    // A number (double) or a QDate / QDateTime for the spreadsheet; null otherwise.
    QVariant value;
};

class TListExportTable {
public:
    static inline const QString TrueText = QStringLiteral("Vrai");
    static inline const QString FalseText = QStringLiteral("Faux");

    QString caption;
    QDateTime exportedAt;
    QVector<TListExportColumn> columns;
    QVector<QVector<TListExportCell>> rows;

    // Fetches every row and copies the visible fields; the dataset's current
    // row is left where it was. progress may be null; a cancel stops between rows.
    static TListExportTable read(db::DataSet& rows, const QString& caption, job::Progress* progress);

    // The step before a row: a cancel stops here; the progress is told every
    // few rows, since each telling lets the windows paint.
    static void beforeRow(job::Progress* progress, int row, int count);

    // The cell of one field of the row being read.
    static TListExportCell cellOf(const db::Field& field);

    // "dd/mm/yyyy" and "hh:mm".
    static QString dateText(const QDate& date);
    static QString timeText(const QTime& time);

    QStringList titles() const;
    QStringList texts(int row) const;
    // "Exporté le dd/mm/yyyy à hh:mm", the footer line of the documents.
    QString footerLine() const;

private:
    static bool showsPlainValue(const db::Field& field);
    static TListExportCell cellOf(const db::Field& field, bool plain);
};

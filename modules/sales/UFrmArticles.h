#pragma once
// The article palette of the sales document window: the catalogue searched
// on reference and designation as the user types, in category order; the
// window puts the reference double-clicked on its current line.

#include "core/framework/URuoFrame.h"

class QLineEdit;
class QTimer;
class TBMDBGrid;

namespace db {
class DataSource;
class Query;
class Transaction;
} // namespace db

class TFrmArticles : public TRUOFrame {
    Q_OBJECT
public:
    explicit TFrmArticles(QWidget* parent = nullptr);

    // How many catalogue rows are read from the server at a time.
    static constexpr int PacketRecords = 100;
    ~TFrmArticles() override;

    // The first search, the application's style and the typing delay.
    void Load();
    // The catalogue rows whose reference or designation hold the text.
    void search();
    bool loaded() const { return m_loaded; }
    QString currentReference() const;

    db::Transaction* trSArt;
    db::Query* QSArt;
    db::DataSource* dsSArt;
    QLineEdit* edRecherche;
    TBMDBGrid* dbgSearch;
    QTimer* tmSearch;

signals:
    void articleChosen(const QString& reference);

private:
    bool m_loaded = false;
};

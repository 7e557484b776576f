#pragma once
// "AM035-C: Recherche dans la base de connaissance": finds the entries whose
// keywords, and apart those whose question, hold one of the words typed (in
// lower case or in capitals), optionally within one theme. Opened from the
// main window and from the contact request record.

#include "core/framework/UMainMDI.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TBMDBGrid;

namespace db {
class DataSource;
class Query;
class Transaction;
} // namespace db

class TFAM035C : public TFMainMDI {
    Q_OBJECT
public:
    explicit TFAM035C(QWidget* parent = nullptr);
    ~TFAM035C() override;

    void SetParam(const QString& mName, const QString& mCaption, int mImgIndex, bool mApplyStyle,
                  bool DoRefreshData) override;

    // "Rechercher".
    void SearchKnowledgeBase();
    void btRechercherClick() { SearchKnowledgeBase(); }

    // The words of a search text, taken between single blanks; the empty
    // words that several blanks in a row leave would match every entry and
    // are dropped.
    static QStringList searchWords(const QString& text);
    // The statement of one grid: every entry ordered by orderColumn without
    // words; otherwise the entries whose column holds a word (parameters
    // W<n>L, W<n>U: the n-th word in lower case and in capitals), of the
    // theme :THEME when withTheme.
    static QString searchSql(const QString& column, const QString& orderColumn, int wordCount, bool withTheme);
    static QString countText(int count, bool keywords);

    db::Transaction* trSearch;
    db::Query* QTheme;
    db::Query* QMotClef;
    db::DataSource* DSMotClef;
    db::Query* QQuestion;
    db::DataSource* DSQuestion;

    QComboBox* cbTheme;
    QLineEdit* edRecherche;
    QPushButton* btRechercher;
    QLabel* lbMotClef;
    QLabel* lbCountMotClef;
    TBMDBGrid* gridMotClef;
    QLabel* lbQuestion;
    QLabel* lbCountQuestion;
    TBMDBGrid* gridQuestion;

    static inline const QString AllThemes = QStringLiteral("Tous...");
    static constexpr int kSearchLength = 255;

protected:
    void FormClose() override;

private:
    void loadThemes();
    void runSearch(db::Query* query, const QString& column, const QString& orderColumn, const QStringList& words,
                   const QVariant& theme);
};

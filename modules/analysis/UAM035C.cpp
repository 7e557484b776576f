/*
 * Runs one typed search twice over the view V_BCN_GEN, once on its keywords column and once on its
 * question column, and shows each result with its count in a grid of its own. The constructor
 * creates the queries on the shared transaction trSearch and wires the widgets; SetParam then
 * fills the theme list. A click or Enter leads to SearchKnowledgeBase, which splits the text into
 * words, has searchSql build a statement with one pair of parameters per word, and lets runSearch
 * bind and open it. An invalid QVariant stands for "no theme" all along that path.
 */
#include "modules/analysis/UAM035C.h"

#include "core/framework/UFormKit.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct ResultColumn {
    const char* field;
    const char* title;
    int width;
};

// Both grids share this layout and differ only in the data source and in the heading of the
// keywords column, which the caller passes in.
TBMDBGrid* resultGrid(QWidget* parent, const QString& name, db::DataSource* source, const char* keywordsTitle)
{
    const ResultColumn columns[] = {
        {"NUM_BCN", "N° Question", 80},  {"QUESTION_BCN", "Question", 260},    {"REPONSE_BCN", "Réponse", 320},
        {"LIB_THEME_BCN", "Thème", 120}, {"MOT_CLEF_BCN", keywordsTitle, 180},
    };
    auto* grid = new TBMDBGrid(parent);
    grid->setObjectName(name);
    // Titles carry accents and are decoded as UTF-8; the field names are plain ASCII, so Latin-1
    // is enough for them.
    for (const ResultColumn& column : columns) {
        TDBGColumn* added = grid->Columns().Add();
        added->setFieldName(QLatin1String(column.field));
        added->Title()->SetCaption(QString::fromUtf8(column.title));
        added->SetWidth(column.width);
    }
    grid->SetReadOnly(true);
    grid->SetDataSource(source);
    return grid;
}

} // namespace

// The two search queries get no SQL here: their statement depends on the number of words and is
// set by runSearch. Only QTheme has a fixed one.
TFAM035C::TFAM035C(QWidget* parent) : TFMainMDI(parent)
{
    const TFormKit kit(this);
    trSearch = kit.transaction(QStringLiteral("trSearch"));
    QTheme = kit.query(QStringLiteral("QTheme"), trSearch);
    QTheme->setSql(QStringList{QStringLiteral("select NUM_REF_SP, LIBELLE_REF_SP"), QStringLiteral("from REF_SP"),
                               QStringLiteral("where NUM_CAT_REF_SP = 930"),
                               QStringLiteral("order by ORDER_REF_SP, LIBELLE_REF_SP")});
    QTheme->setReadOnly(true);
    QMotClef = kit.query(QStringLiteral("QMotClef"), trSearch);
    QMotClef->setReadOnly(true);
    DSMotClef = kit.dataSource(QStringLiteral("DSMotClef"), QMotClef);
    QQuestion = kit.query(QStringLiteral("QQuestion"), trSearch);
    QQuestion->setReadOnly(true);
    DSQuestion = kit.dataSource(QStringLiteral("DSQuestion"), QQuestion);

    cbTheme = own(new QComboBox(panForm));
    cbTheme->setObjectName(QStringLiteral("cbTheme"));
    // Added without user data, so currentData() is an invalid QVariant while this entry is chosen;
    // the search reads that as no theme. It also gives the list an entry until loadThemes first
    // runs.
    cbTheme->addItem(AllThemes);
    cbTheme->setMinimumWidth(220);
    edRecherche = own(new QLineEdit(panForm));
    edRecherche->setObjectName(QStringLiteral("edRecherche"));
    // The same constant sizes the CAST in searchSql, so a word as typed fits the length declared
    // for its parameter.
    edRecherche->setMaxLength(kSearchLength);
    btRechercher = kit.button(panForm, QStringLiteral("btRechercher"), QStringLiteral("Rechercher"), 4);
    connect(btRechercher, &QPushButton::clicked, this, [this] { btRechercherClick(); });
    connect(edRecherche, &QLineEdit::returnPressed, this, [this] { btRechercherClick(); });

    lbMotClef =
        kit.label(panForm, QStringLiteral("lbMotClef"), QStringLiteral(" Résultats de la recherche par mots clefs"));
    lbCountMotClef = kit.label(panForm, QStringLiteral("lbCountMotClef"), QString());
    gridMotClef = own(resultGrid(panForm, QStringLiteral("gridMotClef"), DSMotClef, "Mots Clefs"));
    lbQuestion =
        kit.label(panForm, QStringLiteral("lbQuestion"), QStringLiteral(" Résultats de la recherche par questions"));
    lbCountQuestion = kit.label(panForm, QStringLiteral("lbCountQuestion"), QString());
    gridQuestion = own(resultGrid(panForm, QStringLiteral("gridQuestion"), DSQuestion, "Mots Clef"));
    for (QLabel* title : {lbMotClef, lbQuestion}) {
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
    }

    auto* criteria = new QGridLayout;
    criteria->addWidget(new QLabel(QStringLiteral("Thème de recherche"), panForm), 0, 0);
    criteria->addWidget(cbTheme, 0, 1);
    criteria->addWidget(new QLabel(QStringLiteral("Recherche"), panForm), 1, 0);
    criteria->addWidget(edRecherche, 1, 1);
    criteria->addWidget(btRechercher, 1, 2);
    criteria->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(panForm);
    layout->addLayout(criteria);
    layout->addWidget(lbMotClef);
    layout->addWidget(lbCountMotClef);
    layout->addWidget(gridMotClef, 1);
    layout->addWidget(lbQuestion);
    layout->addWidget(lbCountQuestion);
    layout->addWidget(gridQuestion, 1);
    resize(860, 600);
}

TFAM035C::~TFAM035C() = default;

void TFAM035C::SetParam(const QString& mName, const QString& mCaption, int mImgIndex, bool mApplyStyle,
                        bool DoRefreshData)
{
    TFMainMDI::SetParam(mName, mCaption, mImgIndex, mApplyStyle, DoRefreshData);
    loadThemes();
}

void TFAM035C::FormClose()
{
    if (trSearch->active())
        trSearch->commit();
}

// Rereads the themes while keeping the user's choice, found again by its NUM_REF_SP and not by its
// position or label.
void TFAM035C::loadThemes()
{
    // Read before clear(), which drops the entries together with their data.
    const QVariant chosen = cbTheme->currentData();
    QTheme->close();
    QTheme->open();
    cbTheme->clear();
    cbTheme->addItem(AllThemes);
    for (QTheme->first(); !QTheme->eof(); QTheme->next())
        cbTheme->addItem(QTheme->fieldByName(QStringLiteral("LIBELLE_REF_SP"))->asString(),
                         QTheme->fieldByName(QStringLiteral("NUM_REF_SP"))->value());
    // A theme that has left the list gives -1 and falls back to index 0, "Tous...". When "Tous..."
    // was the choice, the lookup is skipped, as there is no value to look for.
    const int found = chosen.isValid() ? cbTheme->findData(chosen) : -1;
    cbTheme->setCurrentIndex(found < 0 ? 0 : found);
}

// Only the blank separates words, so a tab stays inside its word. A text made of blanks alone
// gives an empty list, which the search treats like an empty field.
QStringList TFAM035C::searchWords(const QString& text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}

// Builds only the text; runSearch must bind the same parameter names. For two words the tests use
// :W0L, :W0U, :W1L and :W1U, joined by "or", so one matching word is enough. Without words
// withTheme is ignored and no parameter exists.
QString TFAM035C::searchSql(const QString& column, const QString& orderColumn, int wordCount, bool withTheme)
{
    if (wordCount == 0)
        return QStringLiteral("select * from V_BCN_GEN order by ") + orderColumn;
    // POSITION is the plain case-sensitive substring test: CONTAINING would
    // ignore the case, and LIKE would read a typed "%" or "_" as a wildcard.
    // The cast gives the parameters a length of their own, so a word longer
    // than the column is simply not found.
    QStringList tests;
    for (int word = 0; word < wordCount; ++word)
        for (const char* variant : {"L", "U"})
            tests << QStringLiteral("POSITION(CAST(:W%1%2 AS VARCHAR(%3)) IN %4) > 0")
                         .arg(word)
                         .arg(QLatin1String(variant))
                         .arg(kSearchLength)
                         .arg(column);
    // The parentheses hold the "or" tests together: "and" binds tighter, so without them the theme
    // would narrow only the last test.
    QString sql = QStringLiteral("select * from V_BCN_GEN where (") + tests.join(QStringLiteral(" or ")) + u')';
    if (withTheme)
        sql += QStringLiteral(" and THEME_BCN = :THEME");
    return sql;
}

// The count is followed by a fixed plural text: 12 with keywords gives " 12 résultats sur la
// recherche par mots clefs".
QString TFAM035C::countText(int count, bool keywords)
{
    return u' ' + QString::number(count)
        + (keywords ? QStringLiteral(" résultats sur la recherche par mots clefs")
                    : QStringLiteral(" résultats sur la recherche par question"));
}

void TFAM035C::runSearch(db::Query* query, const QString& column, const QString& orderColumn, const QStringList& words,
                         const QVariant& theme)
{
    // Closed first, as the statement is replaced and its parameters change with the number of
    // words.
    query->close();
    query->setSql(searchSql(column, orderColumn, int(words.size()), theme.isValid()));
    // For "prix TVA" this binds W0L "prix", W0U "PRIX", W1L "tva" and W1U "TVA".
    for (int word = 0; word < words.size(); ++word) {
        query->setParam(QStringLiteral("W%1L").arg(word), words[word].toLower());
        query->setParam(QStringLiteral("W%1U").arg(word), words[word].toUpper());
    }
    // The same condition under which searchSql writes :THEME; the two must change together, or a
    // parameter would be set that the statement lacks.
    if (!words.isEmpty() && theme.isValid())
        query->setParam(QStringLiteral("THEME"), theme);
    query->open();
    // Fetches the whole result now, as SearchKnowledgeBase shows recordCount right after.
    query->fetchAll();
}

void TFAM035C::SearchKnowledgeBase()
{
    // Ends the transaction of the previous search, so that the themes and both results are not
    // read in the old one.
    if (trSearch->active())
        trSearch->commit();
    // Must come before the theme is read below: a chosen theme that no longer exists has by then
    // fallen back to "Tous...", and the search runs without it.
    loadThemes();
    const QStringList words = searchWords(edRecherche->text());
    // The theme narrows only a search with words.
    const QVariant theme = words.isEmpty() ? QVariant() : cbTheme->currentData();
    runSearch(QMotClef, QStringLiteral("MOT_CLEF_BCN"), QStringLiteral("MOT_CLEF_BCN"), words, theme);
    runSearch(QQuestion, QStringLiteral("QUESTION_BCN"), QStringLiteral("QUESTION_BCN"), words, theme);
    lbCountMotClef->setText(countText(QMotClef->recordCount(), true));
    lbCountQuestion->setText(countText(QQuestion->recordCount(), false));
}

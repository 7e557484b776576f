#pragma once
// "AM039-A: Alertes": every alert of the user grouped by kind, from the main
// window's seven lists, with the detail of the chosen one and the actions on
// it: accept or refuse an invitation, take an alert out (each kind's
// acknowledgement), open the record behind it. One instance.

#include "core/framework/UAlertListRole.h"
#include "core/framework/UMainMDI.h"

#include <QStringList>
#include <QTextBrowser>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;
class TAlertLists;

namespace db {
class Query;
class Transaction;
} // namespace db

namespace ui {
class GroupedList;
}

// The detail text: rich text from the database, shown without loading any
// outside resource. Its only pictures are the window's images named IDX:n;
// every other address (network, file, resource) gives nothing.
class TAlertText : public QTextBrowser {
    Q_OBJECT
public:
    explicit TAlertText(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
    // The addresses asked for that were refused, for those who check it.
    QStringList refused;
};

class TFAM039A : public TFMainMDI, public TAlertListRole {
    Q_OBJECT
public:
    explicit TFAM039A(QWidget* parent = nullptr);
    ~TFAM039A() override;

    void RefreshListAlertes() override;

    // The groups in the order they are shown: list, kind, caption.
    struct Kind {
        const char* code;
        const char* caption;
    };
    static const Kind kKinds[7];

    // The detail of an item (its 13 lines): text and buttons by kind.
    void ShowItem(const QStringList& item);
    // The list's items of a group caption, as shown (tests and the rebuild).
    bool hasSelection() const { return !ItemSelected.isEmpty(); }

    void btAcceptClick();
    void btRejeterClick();
    void btValiderClick();
    void btGererClick();
    void btActualiserClick();

    ui::GroupedList* lstAlertes;
    TAlertText* htmItem;
    QWidget* panDetail;
    QPushButton* btGerer;
    QPushButton* btValider;
    QPushButton* btAccept;
    QPushButton* btRejeter;
    QLabel* lbMSG;
    QPlainTextEdit* memoMsg;
    QToolBar* ToolBarAlertes;
    QToolButton* btActualiser;
    QToolButton* btFermerAlertes;
    QToolButton* btnVueAllAlertes;

    db::Transaction* trMessage;
    db::Query* QMessage;
    db::Transaction* trSQL;
    db::Query* mSQL;
    db::Query* storPasteRdv;

    // The chosen item's lines; empty after each rebuild.
    QStringList ItemSelected;

    static constexpr int kImage = 78;
    // The width of the name columns (origin, addressee, contact).
    static constexpr int kNameWidth = 170;
    // Where an item keeps its 13 lines.
    static constexpr int kLinesRole = Qt::UserRole + 39;

    static const QString WelcomeText;
    static const QString NoAlertText;
    static const QString SomeAlertsText;

protected:
    // Opened by any way, it shows the alerts of the last pass at once.
    void FormShow() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const TAlertLists* lists() const;
    void reload();
    void hideActions();
    // Runs one statement with bound values in a transaction of its own.
    void runStatement(const QString& sql, const QVariantList& values);
    void answerInvitation(int accept, bool copy);
    void applyFullView();
};

#pragma once
// The list of the stored scripts as the application runs them (one level per
// name), from which the administrator opens a script in its editor. The list
// is read afresh whenever the editor closes.

#include "core/framework/URuoForm.h"

class QLabel;
class QPushButton;
class TBMDBGrid;

namespace db {
class DataSource;
class Query;
class Transaction;
} // namespace db

class TFAM007B : public TRUOForm {
    Q_OBJECT
public:
    explicit TFAM007B(QWidget* parent = nullptr);
    ~TFAM007B() override;

    // Opens the editor, modal, on the current row; the list is read again afterwards.
    void btEditerClick();
    // Every row of the table, every level, instead of the applying ones.
    void btVoirToutClick();

    static inline const QString HeaderText =
        QStringLiteral(" L'éditeur de script vous permet de personnaliser à votre département \r\n les calculs "
                       "effectués dans RUO.\r\n Choisissez ci-dessous le script à éditer et cliquez sur \"Editer\"");
    static constexpr int ScriptImage = 104;

    db::Transaction* trScripts;
    db::Query* QScripts;
    db::DataSource* DSScripts;
    QLabel* lbEntete;
    TBMDBGrid* dbgScripts;
    QPushButton* btEditer;
    QPushButton* btVoirTout;
    QPushButton* btFermer;

public slots:
    void done(int result) override;

protected:
    void FormShow() override;

private:
    void buildData();
    void buildGrid();
    void reopen();
    void endReading();
};

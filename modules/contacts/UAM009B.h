#pragma once
// "Mes interlocuteurs": the user's own list of contacts, his marked ones
// first, with a pane showing the selected contact's addresses, links, dossiers and
// desk and his tasks about it. A contact leaves the list with "&Retirer" (nothing asked:
// the contact itself stays); the star marks or unmarks it.

#include "core/framework/UMainLstData.h"

class QLabel;
class QTabWidget;
class QToolButton;
class TFrmAdresse;
class TFrmLiaIndiv;
class TFrmSuivi;
class TfrmTache;

class TFAM009B : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFAM009B(QWidget* parent = nullptr);

    void btDetailClick() override;
    void btRetirerClick();
    void btFavClick();
    // The pane follows the selected row: its button and its active page.
    void refreshDetail();

    QToolButton* btRetirer;
    QWidget* panContactDetail;
    QToolButton* btFav;
    QTabWidget* pgContactDetail;
    QWidget* tsAdresse;
    QWidget* tsLiens;
    QWidget* tsSuivis;
    QWidget* tsTaches;
    TFrmAdresse* frmAdresse;
    TFrmLiaIndiv* frmLiaIndiv;
    TFrmSuivi* frmSuivi;
    TfrmTache* frmTache;

    static constexpr int kRemoveImage = 175;
    static constexpr int kMarkImage = 94;

private:
    int currentContact() const;
    void runOnRow(const QString& sql);
};

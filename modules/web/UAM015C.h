#pragma once
// "Organiser les favoris": the current user's own web favourites.

#include "modules/web/UWebFavoritesDialog.h"

class TFAM015C : public TWebFavoritesDialog {
    Q_OBJECT
public:
    explicit TFAM015C(QWidget* parent = nullptr);
    ~TFAM015C() override;
};

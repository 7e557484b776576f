#pragma once
// "AM040-A:Prévisionnel": the job sheets of the current user, of the advisers
// he is responsible for, or everybody's, each opened in its sheet (TFAM040B).
// The type column shows the sheet's kind as a picture.

#include "core/framework/UMainLstData.h"

class QPainter;
class QRect;
class QTabBar;

class TFAM040A : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFAM040A(QWidget* parent = nullptr);

    void btAddClick() override;
    void btDetailClick() override;
    void btDelClick() override;

    QTabBar* tabPrevi;

    // Reads the list again for the tab shown.
    void refreshSheets();
    // The picture of a sheet type (individual, group), -1 for any other value.
    static int typeImage(const QVariant& type);
    // Fills the cell and puts the type's picture centred at its top.
    static void drawType(QPainter& canvas, const QRect& rect, const QVariant& type, const QColor& background);

    static inline const QString DeleteQuestion = QStringLiteral("Supprimer l'enregistrement ?");
    static constexpr int kImage = 182;
    static constexpr int kGroupImage = 185;
    static constexpr int kIndividualType = 970001;
    static constexpr int kGroupType = 970002;

protected:
    void FormShow() override;
};

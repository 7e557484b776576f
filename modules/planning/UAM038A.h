#pragma once
// "AM038-A: Ressources": the organisation's shared resources (vehicles,
// rooms, equipment) by type and name, each opened in its record (TFAM038B)
// through the main window. The three rule columns show their state as a
// picture.

#include "core/framework/UMainLstData.h"

class QPainter;
class QRect;

class TFAM038A : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFAM038A(QWidget* parent = nullptr);

    void ApplyModules() override;
    void btAddClick() override;
    void btDetailClick() override;
    // Asks first; a deletion the server refuses is rolled back and reported,
    // and the list is read again whatever the outcome.
    void btDelClick() override;
    // "Plus d'états ...": a template of the resources' report folder for the
    // current resource.
    void btEtatClick();
    void runChosenReport(const QString& templateFile);

    // The picture of a rule flag: 110 when set, 109 otherwise.
    static int flagImage(const QVariant& value);
    // Fills the cell and puts the flag's picture centred, one pixel below the top.
    static void drawFlag(QPainter& canvas, const QRect& rect, const QVariant& value, const QColor& background);
    static bool isFlagColumn(const QString& field);
    static QString reportId(const QString& number) { return QStringLiteral("Ressource_") + number; }
    static QString reportCaption(const QString& label) { return QStringLiteral("Ressource  ") + label; }

    static inline const QString DeleteQuestion = QStringLiteral("Supprimer l'enregistrement ?");
    static inline const QString NewCaption = QStringLiteral("Nouvelle ressource");
    static constexpr int kImage = 81;
    static constexpr int kFlagSet = 110;
    static constexpr int kFlagClear = 109;

protected:
    void FormShow() override;
};

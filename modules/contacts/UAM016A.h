#pragma once
// "AM016-A: Contacts": the contact requests, newest first. Four tabs choose
// whose requests are listed: those assigned to the user and still in
// progress, those he recorded for others and still in progress, every one
// whose history names him, and (with the right to) all of them.

#include "core/framework/UMainLstData.h"

class QTabBar;

class TFAM016A : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFAM016A(QWidget* parent = nullptr);

    void btAddClick() override;
    void btDetailClick() override;
    void btDelClick() override;

    enum Tab { TabAffectations = 0, TabEmissions = 1, TabConcernant = 2, TabTous = 3 };
    // The tab's view and fixed condition, for the user's number.
    static QString viewOf(int tab);
    static QString whereOf(int tab, int user);
    // A tab or activity change: the statement is built again from scratch.
    void TabFiltreChange(int index);

    // "Plus d'états ...": after the list form's chooser, a template of the
    // requests' report folder for the selected request.
    void btEtatAppelClick();
    struct AppelReport {
        QString id;
        QString caption;
        QString paramName;
        QString paramValue;
    };
    AppelReport appelReport() const;
    void runAppelReport(const QString& templateFile);

    QTabBar* TabFiltre;

    static inline const QString DeleteQuestion = QStringLiteral("Supprimer l'enregistrement ?");

protected:
    void FormShow() override;

private:
    void rebuild();
    bool m_secondChooserConnected = false;
};

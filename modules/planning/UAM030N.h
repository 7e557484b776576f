#pragma once
// "AM030-N:Tâches": the tasks of which the current user is the recipient, or
// that he delegated, each opened in its record (TFAM030P). Finished tasks are
// hidden unless "Voir les tâches achevées" is down.

#include "core/framework/UMainLstData.h"

class QTabBar;
class QToolButton;

class TFAM030N : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFAM030N(QWidget* parent = nullptr);

    void btAddClick() override;
    void btDetailClick() override;
    void btDelClick() override;

    QTabBar* tabTaches;
    QToolButton* btAchevees;

    // Reads the list again for the tab and the finished-task button.
    void refreshTasks();

    static inline const QString DeleteQuestion = QStringLiteral("Supprimer l'enregistrement ?");
    static constexpr int kTaskImage = 60;

protected:
    void FormShow() override;
};

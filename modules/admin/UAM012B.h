#pragma once
// "AM012-B:Agents": the organisation's users, those shown on the planning
// first, each opened in his record (TFAM012C). Deleting a user needs the
// right "ADMIN" at level 2 and removes his database-server account too; the
// supervisor and the user logged in are never deleted.

#include "core/framework/UMainLstData.h"

#include <functional>

class QLabel;

class TFAM012B : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFAM012B(QWidget* parent = nullptr);

    void btAddClick() override;
    void btDetailClick() override;
    void btDelClick() override;
    // The users have no follow-up type: the activity filter stays hidden.
    void ApplyModules() override;

    // The image of the "Connecté" cell.
    static int stateImage(int online, int shownOnPlanning);

    // Removes a server account; the server-user synchronisation's own by default.
    std::function<void(const QString& account)> deleteServerAccount;

    QLabel* lbNotice;

    static inline const QString NoticeText =
        QStringLiteral("Attention, l'état indiqué est issu du journal des connexions. Cet état ne représente donc pas "
                       "obligatoirement les connexions en cours.");
    static inline const QString NoRightText =
        QStringLiteral("Vous n'avez pas les droits nécessaire pour supprimer cet élément !");
    static inline const QString DeleteQuestion = QStringLiteral("Supprimer l'enregistrement ?");
    static inline const QString SupervisorKeptText =
        QStringLiteral("Le superviseur (agent n°1) ne peut pas être supprimé : il garde l'accès à l'administration.");
    static inline const QString OwnRecordKeptText =
        QStringLiteral("Vous ne pouvez pas supprimer votre propre fiche agent pendant que vous êtes connecté.");
    static constexpr int kRecordImage = 17;

protected:
    void FormShow() override;

private:
    void openUser(const TRecordKey& key, const QString& caption);
};

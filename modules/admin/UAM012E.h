#pragma once
// "AM012-E: Groupes": the user groups, each opened in its record (TFAM012F).
// Groups 1 (the supervisors) and 2 carry a mark; deleting a group leaves its
// members as users, without the group's permissions. The supervisor group,
// whose permissions cannot be changed, cannot be deleted either.

#include "core/framework/UMainLstData.h"

class TFAM012E : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFAM012E(QWidget* parent = nullptr);

    void btAddClick() override;
    void btDetailClick() override;
    void btDelClick() override;
    // The groups have no follow-up type: the activity filter stays hidden.
    void ApplyModules() override;

    // Whether the list marks the group (image 42 in its second column).
    static bool isMarkedGroup(int group) { return group == 1 || group == 2; }

    static inline const QString DeleteQuestion =
        QStringLiteral("Supprimer l'enregistrement ?\r\n\r\nLes agents de ce groupe ne seront pas supprimés mais ils "
                       "ne bénéficieront plus des permissions liées");
    static inline const QString SupervisorGroupKeptText =
        QStringLiteral("Le groupe superviseur (groupe n°1) ne peut pas être supprimé.");
    static constexpr int kMarkImage = 42;
    static constexpr int kRecordImage = 145;
};

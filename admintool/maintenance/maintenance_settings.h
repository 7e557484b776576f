#pragma once
// What the maintenance wizard keeps from one opening to the next while the
// tool runs: the validation boxes and the global transaction action.

namespace wyn {

struct MaintenanceSettings {
    enum GlobalAction { CommitGlobal, RollbackGlobal, RecoverTwoPhaseGlobal, NoGlobalAction };

    bool readOnlyValidation = true;
    bool ignoreChecksum = false;
    bool validateFull = false;
    int globalAction = NoGlobalAction;

    // The one set of the run.
    static MaintenanceSettings& current();
    // Check-only and validate always, so that the wizard never repairs
    // silently; the global action is kept but not sent, as Firebird applies it
    // only to a list of limbo transactions.
    int validationOptions() const;
};

} // namespace wyn

#pragma once
// Start-up step 16: the first launch on a database. The wizard is offered
// only while the database has no user who can log in other than the
// supervisor; on a database already in use this workstation is simply
// marked as launched (AL<N>). After a completed wizard the closing question
// stores whether updates are looked for by themselves (OPT_MAJ_AUTO).

#include <functional>

class QWidget;
class TFFirstLaunch;
class TGlobalFunction;

namespace db {
class Database;
}
namespace os {
class IniFile;
}

class TFirstLaunchStep {
public:
    enum class Outcome { Continue, EndApplication };
    // Shows the wizard and returns its modal result; exec() unless a test says.
    using WizardRunner = std::function<int(TFFirstLaunch& wizard)>;

    static Outcome run(TGlobalFunction& functions, os::IniFile& serverIni, int databaseNumber, QWidget* owner,
                       const WizardRunner& runner = {});

    // Whether the wizard may run on the database (asked on the server).
    static bool wizardOpen(db::Database& database);

    static inline const char* const UpdatesQuestionText =
        "Souhaitez vous que le logiciel recherche automatiquement les mises à jour disponibles ?";
};

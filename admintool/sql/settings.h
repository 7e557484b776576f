#pragma once
// The tool's settings record: the result-buffer options of the SQL editor,
// the explorer and grid options, the interface language and the fast
// connection's defaults. Kept in the "Settings" section of WYN.ini; Booleans
// read TRUE/YES/Y and FALSE/NO/N (and the platform's 1/0), the fast
// connection's password is stored enciphered, keyed with FCC_Username.

#include <QString>

namespace wyn {

class IniFile;

enum class TFormatType { ftLine, ftColumn };

struct TSettings {
    static constexpr const char* kSection = "Settings";

    TFormatType FormatType = TFormatType::ftLine;
    bool ClearBuffer = true;
    bool OnlyErrors = false;
    bool ExtendBLOB = false;
    bool ShowPlan = false;
    bool StopOnError = false;
    bool SilentMode = false;
    bool SmartOutput = false;
    bool AutoDDL = false;
    bool ComplexParser = false;
    bool OpenSQLE = true;
    bool ExpandObjects = false;
    bool ExpandTables = false;
    bool PersistentGridLayout = true;
    bool AutoRecCount = false;
    QString Language = QStringLiteral("en");
    QString FCC_Username = QStringLiteral("SYSDBA");
    QString FCC_Password;
    QString FCC_Charset = QStringLiteral("ASCII");
    int FCC_Dialect = 3;
    // Seconds a call to a server may go unanswered before the tool ends the
    // connection from its side (0: wait for ever).
    int ServerCallTimeLimit = 60;

    // A missing key keeps its default; a stored password that is not
    // hexadecimal text raises StringFormatError.
    void load(const IniFile& ini);
    void save(IniFile& ini) const;
    // A missing file gives the defaults; write failures raise WynError.
    void loadFromFile(const QString& fileName);
    void saveToFile(const QString& fileName) const;

    bool operator==(const TSettings&) const = default;
};

} // namespace wyn

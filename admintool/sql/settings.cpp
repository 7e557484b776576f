/*
 * Moves the TSettings record between memory and one ini section. load fills the fields from their
 * keys, with a default-built record as the source of fallbacks, and save writes the same keys
 * back; a key string has to match in both, or the saved value is not found by the next load.
 * loadFromFile and saveToFile put the disk access around these two. The password depends on the
 * user name in both directions, as that name is its cipher key.
 */
#include "admintool/sql/settings.h"

#include "admintool/common/ini_file.h"
#include "admintool/common/password_cipher.h"

#include <QFileInfo>

#include <algorithm>

namespace wyn {

namespace {

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const QString& section()
{
    static const QString name = QString::fromLatin1(TSettings::kSection);
    return name;
}

// The ini storage of the settings accepts words as well as the 1/0 the
// platform writes, so that a hand-edited file reads as its author meant.
bool readFlag(const IniFile& ini, const char* key, bool fallback)
{
    // Trimming and upper-casing come first, so " yes " in the file compares equal to YES.
    const QString text = ini.readString(section(), QLatin1String(key)).trimmed().toUpper();
    if (text == u"TRUE" || text == u"YES" || text == u"Y")
        return true;
    if (text == u"FALSE" || text == u"NO" || text == u"N")
        return false;
    // Text that is neither a known word nor an integer, such as "maybe", gives the fallback; a
    // number counts as true unless it is zero, so "2" is true and "0" is false.
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    return isNumber ? number != 0 : fallback;
}

void writeFlag(IniFile& ini, const char* key, bool value)
{
    ini.writeString(section(), QLatin1String(key), value ? QStringLiteral("True") : QStringLiteral("False"));
}

} // namespace

void TSettings::load(const IniFile& ini)
{
    // The fallbacks come from a fresh record, not from the values this object held before the
    // call.
    const TSettings defaults;
    // The enum is stored as a flag, true meaning ftColumn. Its fallback is spelled out here, so a
    // changed default in the header needs a change here too.
    FormatType = readFlag(ini, "FormatType", false) ? TFormatType::ftColumn : TFormatType::ftLine;
    ClearBuffer = readFlag(ini, "ClearBuffer", defaults.ClearBuffer);
    OnlyErrors = readFlag(ini, "OnlyErrors", defaults.OnlyErrors);
    ExtendBLOB = readFlag(ini, "ExtendBLOB", defaults.ExtendBLOB);
    ShowPlan = readFlag(ini, "ShowPlan", defaults.ShowPlan);
    StopOnError = readFlag(ini, "StopOnError", defaults.StopOnError);
    SilentMode = readFlag(ini, "SilentMode", defaults.SilentMode);
    SmartOutput = readFlag(ini, "SmartOutput", defaults.SmartOutput);
    AutoDDL = readFlag(ini, "AutoDDL", defaults.AutoDDL);
    ComplexParser = readFlag(ini, "ComplexParser", defaults.ComplexParser);
    OpenSQLE = readFlag(ini, "OpenSQLE", defaults.OpenSQLE);
    ExpandObjects = readFlag(ini, "ExpandObjects", defaults.ExpandObjects);
    ExpandTables = readFlag(ini, "ExpandTables", defaults.ExpandTables);
    PersistentGridLayout = readFlag(ini, "PersistentGridLayout", defaults.PersistentGridLayout);
    AutoRecCount = readFlag(ini, "AutoRecCount", defaults.AutoRecCount);
    Language = ini.readString(section(), QStringLiteral("Language"), defaults.Language);
    FCC_Username = ini.readString(section(), QStringLiteral("FCC_Username"), defaults.FCC_Username);
    // Must follow the reading of FCC_Username, which is the key. If deciphering raises, the fields
    // above already hold the file's values and those below keep their old ones.
    FCC_Password = PasswordCipher::decipher(ini.readString(section(), QStringLiteral("FCC_Password")), FCC_Username);
    FCC_Charset = ini.readString(section(), QStringLiteral("FCC_Charset"), defaults.FCC_Charset);
    FCC_Dialect = ini.readInteger(section(), QStringLiteral("FCC_Dialect"), defaults.FCC_Dialect);
    // A negative limit is raised to 0, so -5 means the same as waiting for ever.
    ServerCallTimeLimit =
        std::max(0, ini.readInteger(section(), QStringLiteral("ServerCallTimeLimit"), defaults.ServerCallTimeLimit));
}

void TSettings::save(IniFile& ini) const
{
    writeFlag(ini, "FormatType", FormatType == TFormatType::ftColumn);
    writeFlag(ini, "ClearBuffer", ClearBuffer);
    writeFlag(ini, "OnlyErrors", OnlyErrors);
    writeFlag(ini, "ExtendBLOB", ExtendBLOB);
    writeFlag(ini, "ShowPlan", ShowPlan);
    writeFlag(ini, "StopOnError", StopOnError);
    writeFlag(ini, "SilentMode", SilentMode);
    writeFlag(ini, "SmartOutput", SmartOutput);
    writeFlag(ini, "AutoDDL", AutoDDL);
    writeFlag(ini, "ComplexParser", ComplexParser);
    writeFlag(ini, "OpenSQLE", OpenSQLE);
    writeFlag(ini, "ExpandObjects", ExpandObjects);
    writeFlag(ini, "ExpandTables", ExpandTables);
    writeFlag(ini, "PersistentGridLayout", PersistentGridLayout);
    writeFlag(ini, "AutoRecCount", AutoRecCount);
    ini.writeString(section(), QStringLiteral("Language"), Language);
    ini.writeString(section(), QStringLiteral("FCC_Username"), FCC_Username);
    ini.writeString(section(), QStringLiteral("FCC_Password"), PasswordCipher::encipher(FCC_Password, FCC_Username));
    ini.writeString(section(), QStringLiteral("FCC_Charset"), FCC_Charset);
    ini.writeInteger(section(), QStringLiteral("FCC_Dialect"), FCC_Dialect);
    ini.writeInteger(section(), QStringLiteral("ServerCallTimeLimit"), ServerCallTimeLimit);
}

void TSettings::loadFromFile(const QString& fileName)
{
    IniFile ini;
    // When loading fails the whole record is replaced, so no value from an earlier load survives.
    if (!ini.load(fileName)) {
        *this = TSettings();
        return;
    }
    load(ini);
}

void TSettings::saveToFile(const QString& fileName) const
{
    // The file also holds the window placements: only this section changes.
    IniFile ini;
    if (QFileInfo::exists(fileName))
        ini.load(fileName);
    save(ini);
    ini.save(fileName);
}

} // namespace wyn

#pragma once
// Text cleaning shared by the windows that build file names and exports from
// data: accents folded for the calendar export, and the characters that a
// Windows file name may not hold replaced so a label can name a folder.

#include <QString>

// The French accented letters folded to their base letter; capitals with a
// grave accent, "Ç" and ligatures are kept as they are.
QString strRemoveAccents(const QString& chaine);

// Each of \ / : * ? " < > | replaced by "-".
QString strRemovePonct(const QString& chaine);

#pragma once

#include <QString>

namespace tolvane {

// The program's name and version as its windows show them.
inline const QString AppTitle = QStringLiteral("Tolvane Corlune Pro");
constexpr int VersionMajor = 1;
constexpr int VersionMinor = 20;

// The one-line maker's notice of the splash and About windows.
inline const QString MakersNotice = QStringLiteral("Made by Tolvane Corlune");

} // namespace tolvane

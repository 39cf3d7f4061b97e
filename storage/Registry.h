#pragma once

#include <QString>

namespace storage {

// Writes one lower-cased string value under the current user's key (created when missing).
// Failures are ignored.
void EcrireChaine(const QString& keyPath, const QString& valueName, const QString& text);

// The fifteen writes of the program's folder and file paths under "Software\Calvora\Software".
// executableName: the program's file name without its extension, written as it is given.
void EnregistrerChemins(const QString& programFolder, const QString& executableName);

} // namespace storage

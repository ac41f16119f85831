#pragma once

#include <string>

#include "foundation/configsnapshot.h"

// The JSON configuration file of the web backup and restore.

// Writes the snapshot to the file (created or truncated). False when the file cannot be
// opened or written.
bool SaveToJsonFile(const std::string& path, const ConfigSnapshot& snapshot);

// Adds what the file carries to an empty snapshot. False when the file cannot be read or is
// no valid configuration; the snapshot may then hold part of it.
bool LoadFromJsonFile(const std::string& path, ConfigSnapshot& snapshot);

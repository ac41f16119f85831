#pragma once

#include <memory>
#include <string>

#include "interfaces/web/configure.h"

// A new command object for the request's type word (compared exactly, letter case included),
// with the word stored in its `type`, reaching the hub through the faces; empty for a word that
// names no command.
std::shared_ptr<Configure> createConfigure(const std::string& type, const HubFaces& faces);

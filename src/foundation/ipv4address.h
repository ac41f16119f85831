#pragma once

#include <string>

// Checks of a static address that a user types, on top of its dotted-quad form
// (Tools::IsValidIp): values that pass the form but would leave the unit unreachable.

// A netmask of leading ones and trailing zeros only ("255.255.0.0", not "255.0.255.0").
bool IsContiguousNetmask(const std::string& text);
// An address a host or a gateway can have: neither 0.0.0.0 nor 255.255.255.255.
bool IsAssignableAddress(const std::string& text);

#pragma once

#include <string>

// Passwords are kept only as SHA-512 crypt texts ("$6$salt$hash"), the form /etc/shadow takes.

// The crypt text of the password with a fresh random salt; empty when no randomness is at hand.
std::string hashPassword(const std::string& password);

// True when the password gives the stored crypt text.
bool verifyPassword(const std::string& password, const std::string& stored);

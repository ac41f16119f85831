#pragma once

#include <string>

// The password file "/etc/shadow": one account per line, fields separated by ':', the user
// name first, the password hash second, the day of the last change third.

// True for a SHA-512 crypt text ("$6$[rounds=N$]salt$hash"), the only form the hub keeps.
bool isPasswordHash(const std::string& text);

// In every line whose first field is the user name, the second field becomes the hash and the
// third the day; other fields and lines stay as they are. Names and hashes are compared and
// written literally. Returns the number of the user's lines.
int setShadowPassword(std::string& shadow, const std::string& userName, const std::string& hash,
                      const std::string& day);

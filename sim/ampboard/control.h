#pragma once

#include <string>

namespace ampboard {

class Board;

// The control socket's protocol: one JSON object a line, {"verb": NAME, ARGUMENTS...}, each
// answered by one line, {"ok": true, RESULTS...} or {"ok": false, "error": TEXT}. The verbs
// are one table (control.cpp); "help" lists them.
std::string runControlRequest(Board& board, const std::string& line);

}  // namespace ampboard

#pragma once

// What a policy change tells the power manager (PowerPolicy::configChanged).
namespace PolicyChange {

// The trigger's settings changed: their effect applies at once.
inline constexpr int kTrigger = 1;
// The auto-standby settings changed: the countdown stops and is armed anew.
inline constexpr int kAutoStandby = 2;

}  // namespace PolicyChange

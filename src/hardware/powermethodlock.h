#pragma once

// The power method's lock file ("/tmp/norvik_power_method_check_lock"): present while the DSP
// program and the codec stay set up from an earlier power-on, so that power-on skips the
// download and power-off keeps the DSP powered. It lives in /tmp: a reboot removes it, and so
// does every cut of the DSP's supply.
namespace PowerMethodLock {

bool present();
void create();
void remove();

}  // namespace PowerMethodLock

#pragma once

#include <string>
#include <vector>

// The commands that act on the board's files or chips, each given its arguments: the status
// the command ends with.
using Arguments = std::vector<std::string>;

// adduser -D -s SHELL NAME: an account without a password.
int addUser(const Arguments& args);
// deluser NAME: the account's lines leave passwd and shadow.
int deleteUser(const Arguments& args);
// mount /dev/sdX DIR [-t TYPE] [-o OPTIONS]: the stick's fixture folder on DIR.
int mountStick(const Arguments& args);
// umount DIR: the stick mounted there taken away.
int unmountStick(const Arguments& args);
// The board power script: the chip simulator switches the supplies of the verb's chips.
int presetGpio(const Arguments& args);
// getgpiovalue.sh PIN: the line's level as the chip simulator holds it, one line.
int printGpioValue(const Arguments& args);
// device_network_config.sh static|dhcp: where the interface's addressing is kept.
int configureNetwork(const Arguments& args);

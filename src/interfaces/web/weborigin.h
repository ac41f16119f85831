#pragma once

#include <string>
#include <vector>

// The Origin check of the websocket handshake. A browser names the site of the page that
// opens a connection; only the device's own pages may drive it, so that a page of another
// site cannot use a person's browser to change the device.

// True when the Origin header ("scheme://host[:port]") names one of the hosts (addresses or
// host names, compared without regard to letter case; a host name also with ".local").
bool isOwnOrigin(const std::string& origin, const std::vector<std::string>& ownHosts);

// The device's own hosts: the addresses of its interfaces, its host name and its device name.
std::vector<std::string> ownHosts(const std::string& deviceName);

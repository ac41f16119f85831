#pragma once

#include <sys/socket.h>

#include <string>

// A peer's address as text, as the servers log and count it: an IPv4 address as such, also
// when it comes over IPv6; empty for any other family.
std::string SocketAddressText(const sockaddr_storage& address);

#include "foundation/tools.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "foundation/constants.h"
#include "foundation/uniquefd.h"

namespace {

constexpr const char* kLinkLocalPrefix = "169.254.";

// The dotted text of the IPv4 address in one of ifreq's socket addresses.
std::string ipv4Text(const sockaddr& address) {
    sockaddr_in ipv4;
    memcpy(&ipv4, &address, sizeof ipv4);
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &ipv4.sin_addr, text, sizeof text))
        return "";
    return text;
}

// Address, netmask and MAC of the interface; a failed request leaves its field empty.
// False when no socket can be had for the requests.
bool readInterface(const std::string& name, NetworkInfo& info) {
    const UniqueFd socketFd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!socketFd.valid())
        return false;
    const int sock = socketFd.get();
    ifreq request{};
    strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
    if (ioctl(sock, SIOCGIFADDR, &request) == 0)
        info.ipAddress = ipv4Text(request.ifr_addr);
    if (ioctl(sock, SIOCGIFNETMASK, &request) == 0)
        info.netmask = ipv4Text(request.ifr_netmask);
    if (ioctl(sock, SIOCGIFHWADDR, &request) == 0) {
        const auto* mac = reinterpret_cast<const unsigned char*>(request.ifr_hwaddr.sa_data);
        char text[18];
        snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3],
                 mac[4], mac[5]);
        info.macAddress = text;
    }
    return true;
}

}  // namespace

NetworkInfo Tools::GetNetworkInfo(const std::string& interfaceName) {
    NetworkInfo info;
    if (!readInterface(interfaceName, info))
        return info;

    // The static-address marker is eth0's, whichever interface was asked for.
    std::vector<std::string> lines;
    info.dhcp = myexec(kStaticAddressCommand, lines) > 0 ? "off" : "on";

    GetGateway(info.gateway);
    // A link-local address has no router: the device answers as its own gateway.
    if (info.ipAddress.rfind(kLinkLocalPrefix, 0) == 0 &&
        (info.gateway.empty() || info.gateway == "0.0.0.0"))
        info.gateway = info.ipAddress;

    GetDnsServers(lines);
    info.dns = lines.empty() ? info.gateway : lines.front();
    return info;
}

int Tools::GetGateway(std::string& gateway) {
    gateway.clear();
    std::vector<std::string> lines;
    if (runCommand(kGatewayCommand, lines) < 0)
        return -1;
    if (!lines.empty())
        gateway = lines.back();
    return 0;
}

int Tools::GetDnsServers(std::vector<std::string>& servers) {
    return myexec(kDnsCommand, servers);
}

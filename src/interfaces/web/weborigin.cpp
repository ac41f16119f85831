/*
 * Decides whether an Origin header names this device, by reducing it to a bare lower-case host and
 * comparing that with a list of names. ownHosts gathers the list from the system at each call, so
 * a changed address is seen only in a newly made list. An origin without a readable host, such as
 * "null", matches nothing.
 */
#include "interfaces/web/weborigin.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <memory>

namespace {

constexpr const char* kLocalDomain = ".local";

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(tolower(c)); });
    return text;
}

// The host of "scheme://host[:port]" in lower case; empty when the text has no such form.
std::string originHost(const std::string& origin) {
    const size_t schemeEnd = origin.find("://");
    if (schemeEnd == std::string::npos)
        return "";
    const std::string rest = origin.substr(schemeEnd + 3);
    if (!rest.empty() && rest[0] == '[') {
        const size_t close = rest.find(']');
        return close == std::string::npos ? "" : lowered(rest.substr(1, close - 1));
    }
    return lowered(rest.substr(0, rest.find_first_of(":/")));
}

struct IfAddrsDeleter {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

}  // namespace

bool isOwnOrigin(const std::string& origin, const std::vector<std::string>& ownHosts) {
    const std::string host = originHost(origin);
    if (host.empty())
        return false;
    for (const std::string& own : ownHosts) {
        const std::string name = lowered(own);
        // An empty name, such as an unset device name, is passed over; with the suffix added it
        // would match the host ".local".
        if (!name.empty() && (host == name || host == name + kLocalDomain))
            return true;
    }
    return false;
}

std::vector<std::string> ownHosts(const std::string& deviceName) {
    std::vector<std::string> hosts;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        // Frees the whole list on leaving the block, also when adding a host throws.
        const std::unique_ptr<ifaddrs, IfAddrsDeleter> owner(list);
        for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
            // An interface can be listed without an address.
            if (!entry->ifa_addr)
                continue;
            char text[INET6_ADDRSTRLEN] = {};
            const int family = entry->ifa_addr->sa_family;
            const void* address = nullptr;
            if (family == AF_INET)
                address = &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
            else if (family == AF_INET6)
                address = &reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr;
            if (address && inet_ntop(family, address, text, sizeof text))
                hosts.emplace_back(text);
        }
    }
    // The last byte is kept out of gethostname's reach, so the name stays terminated even when it
    // is cut short.
    char hostName[HOST_NAME_MAX + 1] = {};
    if (gethostname(hostName, sizeof hostName - 1) == 0)
        hosts.emplace_back(hostName);
    hosts.push_back(deviceName);
    return hosts;
}

/*
 * Describes the loopback listener to the base class: banner, address, port, failure texts and
 * connection limit.
 */
#include "interfaces/text/sshapicontrol.h"

#include <arpa/inet.h>

#include "foundation/logging.h"

ApiControl::Listener SshApiControl::listener() const {
    in_addr address{};
    // inet_pton stores the address in network byte order already.
    inet_pton(AF_INET, kSshBridgeAddress, &address);
    return {kSshBanner,
            address.s_addr,
            kSshBridgePort,
            "SshApiControl::initApi bind fail",
            "SshApiControl::initApi listen fail",
            ZLOG_LEVEL_ERROR,
            false,
            kLocalMaxConnections,
            0};
}

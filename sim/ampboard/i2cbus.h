#pragma once

#include <initializer_list>
#include <vector>

#include "buslog.h"
#include "busnodemodel.h"
#include "chip.h"

namespace ampboard {

// An I2C bus node as i2c-dev serves it: write() and read() are one message each to the address
// the descriptor was given, I2C_RDWR a combined transfer of several; a message that no chip
// acknowledges fails the call with ENXIO. Board drivers may take plain requests of their own,
// which are logged and accepted.
class I2cBus : public BusNodeModel {
public:
    I2cBus(std::string name, std::string path, BusLog& log, std::vector<I2cChip*> chips,
           std::initializer_list<uint32_t> driverRequests = {});

    int32_t serve(const BusFrame& request, const uint8_t* payload,
                  std::vector<uint8_t>& reply) override;

private:
    // One message to the 7-bit address: whether a chip acknowledged it.
    bool write(int slave, const uint8_t* data, size_t length, int part);
    bool read(int slave, uint8_t* out, size_t length, int part);
    I2cChip* answering(int slave) const;
    BusEvent message(const char* op, int slave, const I2cChip* chip, size_t length, int part);
    int32_t combined(const BusFrame& request, const uint8_t* payload, std::vector<uint8_t>& reply);

    BusLog& log;
    std::vector<I2cChip*> chips;
    std::vector<uint32_t> driverRequests;
};

}  // namespace ampboard

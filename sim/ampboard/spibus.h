#pragma once

#include "busnodemodel.h"
#include "codecchip.h"

namespace ampboard {

class BusLog;

// The SPI board driver behind "/dev/cs49xxx_spi". Two configuration requests select the chip
// that transfers reach (mode 0x40016B01, word 0x40016B03: mode 0 with word 1 is the codec, the
// driver's state at start); the codec's reset line is request 0x40046B04 with its level; a
// transfer request carries one or more records, each one framed transfer to the selected chip.
// Bytes that reach no chip are logged and read back as 0.
class SpiBus : public BusNodeModel {
public:
    static constexpr uint32_t kSetMode = 0x40016B01;
    static constexpr uint32_t kSetWord = 0x40016B03;
    static constexpr uint32_t kResetLine = 0x40046B04;

    SpiBus(std::string name, std::string path, BusLog& log, CodecChip& codec);

    int32_t serve(const BusFrame& request, const uint8_t* payload,
                  std::vector<uint8_t>& reply) override;
    // The driver's state at start.
    void clear();

private:
    int32_t transfer(const BusFrame& request, const uint8_t* payload, std::vector<uint8_t>& reply);
    bool codecSelected() const { return mode == 0 && word == 1; }

    BusLog& log;
    CodecChip& codec;
    uint32_t mode = 0;
    uint32_t word = 1;
};

}  // namespace ampboard

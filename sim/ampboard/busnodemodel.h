#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "hardware/buses/busframe.h"

namespace ampboard {

// Takes a request's payload apart piece by piece; a piece that would run past its end is not
// taken.
class PayloadReader {
public:
    PayloadReader(const uint8_t* data, size_t size) : data(data), size(size) {}

    template <class Header>
    bool take(Header& header) {
        const uint8_t* bytes = nullptr;
        if (!take(sizeof header, bytes))
            return false;
        memcpy(&header, bytes, sizeof header);
        return true;
    }
    bool take(size_t length, const uint8_t*& bytes) {
        if (size - at < length)
            return false;
        bytes = data + at;
        at += length;
        return true;
    }
    bool finished() const { return at == size; }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

// A bus node the simulator serves as a socket (busframe.h), standing for the driver behind
// the device file of the same path.
class BusNodeModel {
public:
    BusNodeModel(std::string name, std::string path)
        : nodeName(std::move(name)), nodePath(std::move(path)) {}
    virtual ~BusNodeModel() = default;
    BusNodeModel(const BusNodeModel&) = delete;
    BusNodeModel& operator=(const BusNodeModel&) = delete;

    const std::string& name() const { return nodeName; }
    const std::string& path() const { return nodePath; }
    // The requests the node has served since the simulator started, each one request/reply
    // exchange of busframe.h (a system call of the program that reached the driver).
    uint64_t exchanges() const { return served; }
    void countExchange() { ++served; }
    // Serves one request whose payload has been checked against its frame: the reply's value
    // (a system call's result, or -errno); the reply's payload goes into `reply`.
    virtual int32_t serve(const BusFrame& request, const uint8_t* payload,
                          std::vector<uint8_t>& reply) = 0;

private:
    std::string nodeName;
    std::string nodePath;
    uint64_t served = 0;
};

}  // namespace ampboard

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ampboard {

// A simulated chip: its name, its supply and its registers. A chip without supply has lost
// what it held and does not answer on its bus.
class Chip {
public:
    explicit Chip(std::string name) : chipName(std::move(name)) {}
    virtual ~Chip() = default;
    Chip(const Chip&) = delete;
    Chip& operator=(const Chip&) = delete;

    const std::string& name() const { return chipName; }
    bool powered() const { return supply; }
    // Switching the supply on or off starts the chip afresh; the same state changes nothing.
    void setPowered(bool on);
    // Whether the chip answers on its bus now.
    virtual bool answers() const { return supply; }
    // Back to the state of a chip that was just powered up.
    virtual void clear() = 0;
    // Its registers from `first`, for the control socket; throws std::out_of_range for
    // registers it does not have.
    virtual std::vector<unsigned> registers(unsigned first, unsigned count) const = 0;
    // What the control socket shows of the chip beyond its name and supply.
    virtual void describe(nlohmann::json& out) const = 0;

private:
    std::string chipName;
    bool supply = false;
};

// A chip on an I2C bus at an 8-bit address; it has acknowledged what it is given.
class I2cChip : public Chip {
public:
    I2cChip(std::string name, int address) : Chip(std::move(name)), chipAddress(address) {}

    int address() const { return chipAddress; }
    virtual void write(const uint8_t* data, size_t length) = 0;
    virtual void read(uint8_t* out, size_t length) = 0;
    void describe(nlohmann::json& out) const override { out["addr"] = chipAddress; }

private:
    int chipAddress;
};

// An I2C chip of 256 byte registers behind a register pointer: a write sets the pointer with
// its first byte and stores the rest from there, a read gives the registers from the pointer;
// the pointer moves on with every byte.
class ByteRegisterChip : public I2cChip {
public:
    ByteRegisterChip(std::string name, int address) : I2cChip(std::move(name), address) {}

    void write(const uint8_t* data, size_t length) override;
    void read(uint8_t* out, size_t length) override;
    void clear() override;
    std::vector<unsigned> registers(unsigned first, unsigned count) const override;

protected:
    virtual void store(uint8_t reg, uint8_t value) { regs[reg] = value; }
    virtual uint8_t load(uint8_t reg) const { return regs[reg]; }

    std::array<uint8_t, 256> regs{};

private:
    uint8_t pointer = 0;
};

}  // namespace ampboard

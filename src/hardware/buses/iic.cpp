/*
 * Turns register accesses into i2c-dev system calls on one BusNode. Plain writes put the register
 * address and data in one buffer, block writes repeat that per piece, and combined reads go
 * through iic_transfer as an I2C_RDWR request. The stored 8-bit address is shared by both paths:
 * I2C_SLAVE binds it to the descriptor for plain reads and writes, while iic_transfer puts it in
 * each message. The node must be open before a transfer.
 */
#include "hardware/buses/iic.h"

#include <linux/i2c-dev.h>
#include <linux/i2c.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The bus time-out of a combined transfer (in 10 ms) and the adapter's retries.
constexpr unsigned long kCombinedTimeout = 1;
constexpr unsigned long kCombinedRetries = 2;
// The kernel's bound on the messages of one combined transfer.
constexpr int kMaxMessages = I2C_RDWR_IOCTL_MAX_MSGS;

// The register address as it goes on the wire: width bytes, high byte first.
int putRegister(uint8_t* out, int reg, int width) {
    if (width == 2) {
        out[0] = static_cast<uint8_t>(reg >> 8);
        // The cast keeps the low byte, so reg 0xF015 goes out as 0xF0, 0x15.
        out[1] = static_cast<uint8_t>(reg);
    } else if (width == 1) {
        out[0] = static_cast<uint8_t>(reg);
    }
    // Width 0 stores nothing, so iic_write_reg then sends the data with no register address before
    // it.
    return width;
}

}  // namespace

int IIC::iic_open(int tenbit) {
    if (node.open(path) < 0) {
        printf("open %s failed\n", path.c_str());
        return -1;
    }
    if (node.ioctlValue(I2C_TENBIT, static_cast<unsigned long>(tenbit)) < 0) {
        printf("faile to 7 bits.\n");
        // Closed here so that a failed open leaves no descriptor behind and isOpen stays false.
        node.close();
        return -1;
    }
    if (address > 0)
        return node.ioctlValue(I2C_SLAVE, static_cast<unsigned long>(address >> 1));
    // RegisterI2c ignores this result and names the address with iic_set_address right after,
    // which needs the node still open.
    return -1;
}

int IIC::iic_close() {
    return node.close();
}

int IIC::iic_set_address(int newAddress) {
    // Stored before the open check, so an address given while closed is used by the next iic_open.
    address = newAddress;
    if (!node.isOpen())
        return -1;
    return node.ioctlValue(I2C_SLAVE, static_cast<unsigned long>(address >> 1));
}

int IIC::iic_ioctl(int request, int argument) {
    if (!node.isOpen())
        return -1;
    return node.ioctlValue(static_cast<unsigned long>(request),
                           static_cast<unsigned long>(argument));
}

int IIC::iic_write_reg(int reg, int width, const uint8_t* bytes, int len) {
    if (!node.isOpen())
        return -1;
    if (width > 2)
        return 0;
    if (width < 0 || len < 0)
        return -1;
    // Address and data share one buffer because each write call is its own bus transaction; split
    // in two, the chip would take the data's first bytes as a register address.
    std::vector<uint8_t> buffer(static_cast<size_t>(width + len));
    putRegister(buffer.data(), reg, width);
    if (len > 0)
        memcpy(buffer.data() + width, bytes, static_cast<size_t>(len));
    return static_cast<int>(node.write(buffer.data(), buffer.size()));
}

int IIC::iic_write_block(int reg, int width, const uint8_t* bytes, int len) {
    if (!node.isOpen())
        return -1;
    if (width > 2)
        return 0;
    if (len <= kBlockPiece)
        return iic_write_reg(reg, width, bytes, len);
    int sum = 0;
    // With width 2, 10000 bytes at reg 0 go out as 4096, 4096 and 1808 bytes at regs 0, 1024 and
    // 2048, and the sum is 10006.
    for (int offset = 0; offset < len; offset += kBlockPiece) {
        const int piece = std::min(kBlockPiece, len - offset);
        const int pieceReg = width == 2 ? reg + offset / 4 : reg;
        sum += iic_write_reg(pieceReg, width, bytes + offset, piece);
    }
    return sum;
}

int IIC::iic_read_reg(int reg, int width, uint8_t* out, int count) {
    if (!node.isOpen() || width > 2 || width < 0 || count < 0)
        return -1;
    uint8_t registerBytes[2];
    node.write(registerBytes, static_cast<size_t>(putRegister(registerBytes, reg, width)));
    return static_cast<int>(node.read(out, static_cast<size_t>(count)));
}

int IIC::iic_read_msg(int reg, int width, uint8_t* out, int count) {
    if (!node.isOpen() || (width != 1 && width != 2) || count < 0)
        return -1;
    node.ioctlValue(I2C_TIMEOUT, kCombinedTimeout);
    node.ioctlValue(I2C_RETRIES, kCombinedRetries);
    uint8_t registerBytes[2];
    // putRegister fills registerBytes while supplying the length, so the address is in place
    // before iic_transfer uses it.
    const IicMessage messages[2] = {{false, registerBytes, putRegister(registerBytes, reg, width)},
                                    {true, out, count}};
    if (iic_transfer(messages, 2) < 0) {
        printf("read data %x %x error\r\n", address >> 1, reg);
        return -1;
    }
    // iic_transfer reports 2 messages here, so the byte count is returned in its place.
    return count;
}

int IIC::iic_transfer(const IicMessage* messages, int count) {
    if (!node.isOpen() || count <= 0 || count > kMaxMessages)
        return -1;
    const uint16_t device = static_cast<uint16_t>(address >> 1);
    i2c_msg parts[kMaxMessages];
    for (int i = 0; i < count; ++i) {
        const IicMessage& message = messages[i];
        // The kernel's length field has 16 bits, and a larger length would be cut by the cast
        // below. The check rejects the whole transfer before anything is sent.
        if (message.length < 0 || message.length > UINT16_MAX)
            return -1;
        parts[i] = {device, static_cast<uint16_t>(message.read ? I2C_M_RD : 0),
                    static_cast<uint16_t>(message.length), message.bytes};
    }
    i2c_rdwr_ioctl_data transfer{parts, static_cast<uint32_t>(count)};
    return node.ioctlPointer(I2C_RDWR, &transfer) < 0 ? -1 : count;
}

#include "interfaces/text/telnetstream.h"

#include "interfaces/text/constants.h"

size_t TelnetStream::filter(char* bytes, size_t length, std::string& replies) {
    size_t kept = 0;
    for (size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        switch (state) {
            case State::Data:
                if (byte == kIac)
                    state = State::Command;
                else
                    bytes[kept++] = static_cast<char>(byte);
                break;
            case State::Command:
                state = State::Data;
                if (byte == kIac) {
                    bytes[kept++] = static_cast<char>(byte);
                } else if (byte == kInterruptProcess) {
                    bytes[kept++] = kInterruptByte;
                } else if (byte >= kWill && byte <= kDont) {
                    verb = byte;
                    state = State::Option;
                } else if (byte == kSb) {
                    state = State::Subnegotiation;
                }
                break;
            case State::Option:
                // Refusals only: a client's WONT or DONT needs no answer, so no loop can start.
                if (verb == kWill || verb == kDo) {
                    replies.push_back(static_cast<char>(kIac));
                    replies.push_back(static_cast<char>(verb == kWill ? kDont : kWont));
                    replies.push_back(static_cast<char>(byte));
                }
                state = State::Data;
                break;
            case State::Subnegotiation:
                if (byte == kIac)
                    state = State::SubnegotiationCommand;
                break;
            case State::SubnegotiationCommand:
                state = byte == kSe ? State::Data : State::Subnegotiation;
                break;
        }
    }
    return kept;
}

#include "interfaces/text/telnetstream.h"

#include "interfaces/text/constants.h"

namespace {

void command(unsigned char verb, unsigned char option, std::string& replies) {
    replies.push_back(static_cast<char>(TelnetStream::kIac));
    replies.push_back(static_cast<char>(verb));
    replies.push_back(static_cast<char>(option));
}

}  // namespace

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
                answer(byte, replies);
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

void TelnetStream::answer(unsigned char option, std::string& replies) {
    if (option == kEcho && (verb == kDo || verb == kDont) && echo != Echo::Off) {
        // An answer to the server's own offer or withdrawal: no answer back, so no loop.
        if (verb == kDo) {
            if (echo == Echo::Offered)
                echo = Echo::On;
        } else {
            // The client refuses the echo, or acknowledges its end; one it had taken is
            // given back.
            if (echo == Echo::On)
                command(kWont, kEcho, replies);
            echo = Echo::Off;
        }
        return;
    }
    // Refusals only: a client's WONT or DONT needs no answer, so no loop can start.
    if (verb == kWill)
        command(kDont, option, replies);
    else if (verb == kDo)
        command(kWont, option, replies);
}

void TelnetStream::hideInput(std::string& replies) {
    if (echo == Echo::On || echo == Echo::Offered)
        return;
    command(kWill, kEcho, replies);
    echo = Echo::Offered;
}

void TelnetStream::showInput(std::string& replies) {
    if (echo == Echo::On) {
        command(kWont, kEcho, replies);
        replies += "\r\n";
        echo = Echo::Leaving;
    } else if (echo == Echo::Offered) {
        // Never answered: the client echoes for itself. A late DO is refused as any other.
        echo = Echo::Off;
    }
}

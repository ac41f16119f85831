#pragma once

#include <cstddef>
#include <string>

// The telnet layer of what a connection to the telnet port receives. A telnet client may
// open with option negotiation; every option is refused (WILL is answered with DONT, DO
// with WONT), subnegotiations and the other commands are dropped, IAC IAC is a 0xff data
// byte and IAC IP (the client's interrupt) becomes the interrupt byte. A sequence may be
// split across receives.
class TelnetStream {
public:
    static constexpr unsigned char kIac = 255;
    static constexpr unsigned char kDont = 254;
    static constexpr unsigned char kDo = 253;
    static constexpr unsigned char kWont = 252;
    static constexpr unsigned char kWill = 251;
    static constexpr unsigned char kSb = 250;
    static constexpr unsigned char kInterruptProcess = 244;
    static constexpr unsigned char kSe = 240;

    // Leaves the data bytes at the front of bytes and returns their count; the refusals to
    // send back are appended to replies.
    size_t filter(char* bytes, size_t length, std::string& replies);

private:
    enum class State { Data, Command, Option, Subnegotiation, SubnegotiationCommand };

    State state = State::Data;
    unsigned char verb = 0;
};

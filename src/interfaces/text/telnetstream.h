#pragma once

#include <cstddef>
#include <string>

// The telnet layer of what a connection to the telnet port receives. A telnet client may
// open with option negotiation; every option is refused (WILL is answered with DONT, DO
// with WONT), subnegotiations and the other commands are dropped, IAC IAC is a 0xff data
// byte and IAC IP (the client's interrupt) becomes the interrupt byte. A sequence may be
// split across receives.
//
// The one exception is the password: while it is read the server offers to echo (WILL ECHO),
// which makes a telnet client stop echoing what is typed, and gives the echo back after it
// (WONT ECHO). The client's DO and DONT ECHO are its answers; a client that never answers (no
// telnet client) keeps its own echo, and gets nothing more.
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
    static constexpr unsigned char kEcho = 1;

    // Leaves the data bytes at the front of bytes and returns their count; the answers to
    // send back are appended to replies.
    size_t filter(char* bytes, size_t length, std::string& replies);

    // The password is about to be read: appends the offer to echo.
    void hideInput(std::string& replies);
    // The password has been read: appends what gives the echo back (with the line end the
    // client did not show), when the client took the offer.
    void showInput(std::string& replies);

private:
    enum class State { Data, Command, Option, Subnegotiation, SubnegotiationCommand };
    // The server's echo option as negotiated: off, offered (WILL sent), on (the client said
    // DO), being given back (WONT sent).
    enum class Echo { Off, Offered, On, Leaving };

    void answer(unsigned char option, std::string& replies);

    State state = State::Data;
    unsigned char verb = 0;
    Echo echo = Echo::Off;
};

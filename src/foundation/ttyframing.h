#pragma once

// The kernel's termios records clash with the C library's <termios.h>: include this header
// only in units that use termios2 and nothing of <termios.h>.
#include <asm/termbits.h>

// Sets raw mode, software flow control, data bits, parity, stop bits and the 15-second read
// timeout in the record, changing only those bits (the speed in particular stays). Data bits
// 5..8, stop bits 1 or 2, parity 'N', 'E', 'O' or 'S' in either case ('S' is sent as no
// parity), flow control on when non-zero. An unsupported value is printed to standard error
// and gives -1; the record may then be partly changed and must not be written.
int applyTtyFraming(termios2& options, int dataBits, int stopBits, int parity, int flowControl);

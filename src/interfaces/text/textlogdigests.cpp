/*
 * Defines the digest objects that the text ports' code shares, one for each kind of event, each
 * built with the words that describe it.
 */
#include "interfaces/text/textlogdigests.h"

LogDigest telnetOpened("telnet connections opened");
LogDigest telnetClosedBeforeLogin("telnet connections closed before login");
LogDigest telnetClosed("telnet connections closed");
LogDigest localOpened("local connections opened");
LogDigest localClosed("local connections closed");
LogDigest textRefused("text connections refused");
// Given the error level explicitly; the other digests keep the constructor's default.
LogDigest textAcceptErrors("failed accepts on the text ports", ZLOG_LEVEL_ERROR);
LogDigest textConnectionErrors("text connections ended by an error");
LogDigest telnetStrangersEnded("telnet connections not logged in closed for a newcomer");
LogDigest loginsRefused("telnet logins refused");
LogDigest overlongLines("text lines too long dropped");

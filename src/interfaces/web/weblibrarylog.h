#pragma once

// Sends the websocket library's log lines (of the given LLL_ levels) to the program's log
// instead of standard error, at most kWebLibraryLogBurst at once and one a second after them:
// a peer that makes the library complain once per connection cannot fill the disk.
void routeLibraryLog(int levels);

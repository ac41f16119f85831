#pragma once

// Sends the websocket library's log lines (of the given LLL_ levels) to the program's log
// instead of standard error, each as a bounded excerpt, summed up when they come fast
// (LogDigest): a peer that makes the library complain once per connection cannot fill the log.
void routeLibraryLog(int levels);

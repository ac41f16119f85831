#pragma once

// Whether the telnet-port server could listen on the port now: a socket bound to it on every
// address, with the options the server's own listener uses, then closed again. False when
// another socket holds the port (or it cannot be bound at all).
bool IsPortFree(int port);

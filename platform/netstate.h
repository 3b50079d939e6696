// Whether the computer has a network connection, asked without waiting on the network.
//
// The desktop's own view comes first (Qt's network-information backend: NetworkManager or
// GLib); where no backend loads, or it cannot tell, an interface that is up, running, not
// loopback and has an address counts as a connection. Neither asks a server or a name
// service, so the answer is quick enough for a timer on the user-interface thread.
#pragma once
#include <optional>

namespace netstate {

// True when the computer reports any connection (a local network counts).
bool InternetConnected();

// Tests fix the answer; std::nullopt returns to the computer's.
void setConnectedForTesting(std::optional<bool> connected);

} // namespace netstate

// Whether the computer has a network connection, asked without waiting on the network.
//
// NetworkManager's view comes first where it runs; elsewhere, or when it cannot tell, an
// interface that is up, has its link, holds an address beyond link-local and carries a route
// counts as a connection (read afresh at each call, so a link that goes is seen at once).
// Neither asks a server or a name service, so the answer is quick enough for a timer on the
// user-interface thread.
#pragma once
#include <QString>
#include <functional>

namespace netstate {

// True when the computer reports any connection (a local network counts).
bool InternetConnected();

// What answers: "networkmanager" or "interfaces".
QString SourceName();

// Answers InternetConnected in place of the computer's view.
using ConnectionSource = std::function<bool()>;
// Puts `source` in place of the computer's view; an empty one puts it back. Returns the one replaced.
ConnectionSource setConnectionSource(ConnectionSource source);

} // namespace netstate

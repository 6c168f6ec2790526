// The texts of the socket error numbers, written to the debugger output when
// a receive fails. The numbers are the classic socket library's (the
// platform layer maps the system's errors onto them).
#include <iterator>

#include "app/KOReport.h"
#include "net/Sockets.h"

namespace {

// One row of the lookup table. The text points to a string literal, which lives as long as the
// program, so it can be handed out without copying and must not be freed.
struct ErrorText {
  int code;
  const char* text;
};

// The rows are in ascending order for the reader's sake; the lookup doesn't depend on it, so a new
// row may go anywhere. The first match wins, which means a second row with the same code would
// never be reached. Long texts are built from adjacent literals that the language joins without a
// separator, hence the space before the closing quote of each piece but the last.
const ErrorText kErrorTexts[] = {
    {10004, "The (blocking) call was canceled through WSACancelBlockingCall."},
    {10013, "Attempt to connect datagram socket to broadcast address failed because setsockopt option "
            "SO_BROADCAST is not enabled."},
    {10014, "The name or the namelen parameter is not a valid part of the user address space, the namelen "
            "parameter is too small, the name parameter contains incorrect address format for the associated "
            "address family, or the first two bytes of the memory block specified by name does not match the "
            "address family associated with the socket descriptor s."},
    {10022, "The socket is already bound to an address."},
    {10024, "No more socket descriptors are available."},
    {10035, "The socket is marked as nonblocking and no connections are present to be accepted."},
    {10036, "A blocking Windows Sockets 1.1 call is in progress, or the service provider is still processing "
            "a callback function."},
    {10037, "A nonblocking connect call is in progress on the specified socket. Note In order to preserve "
            "backward compatibility, this error is reported as WSAEINVAL to Windows Sockets 1.1 applications "
            "that link to either WINSOCK.DLL or WSOCK32.DLL."},
    {10038, "The descriptor is not a socket."},
    {10040, "The socket is message oriented, and the message is larger than the maximum supported by the "
            "underlying transport."},
    {10041, "The specified protocol is the wrong type for this socket."},
    {10045, "The referenced socket is not of a type that supports the listen operation."},
    {10047, "The specified address family is not supported."},
    {10048, "The specified address is already in use. (See the SO_REUSEADDR socket option under setsockopt.)"},
    {10049, "The specified address is not available from the local machine."},
    {10050, "The network subsystem or the associated service provider has failed."},
    {10051, "The network cannot be reached from this host at this time."},
    {10052, "The connection has been broken due to the remote host resetting."},
    {10053, "The virtual circuit was terminated due to a time-out or other failure. The application should "
            "close the socket as it is no longer usable."},
    {10054, "The virtual circuit was reset by the remote side executing a 'hard' or 'abortive' close. The "
            "application should close the socket as it is no longer usable. On a UDP datagram socket this "
            "error would indicate that a previous send operation resulted in an ICMP 'Port Unreachable' "
            "message."},
    {10055, "No buffer space is available. The socket cannot be created."},
    {10056, "The socket is already connected."},
    {10057, "The socket is not connected."},
    {10058, "The socket has been shut down; it is not possible to send on a socket after shutdown has been "
            "invoked with how set to SD_SEND or SD_BOTH."},
    {10060, "Attempt to connect timed out without establishing a connection."},
    {10061, "The attempt to connect was forcefully rejected."},
    {10065, "The remote host cannot be reached from this host at this time."},
    {10093, "A successful WSAStartup must occur before using this function."},
};

}  // namespace

// Never returns null, so the result can be printed without a test. For example, 10057 gives "The
// socket is not connected.", while 10059 and 0, which have no row, give the fallback. The number
// alone picks the text: wording that mentions connect or listen doesn't prove that this was the
// call that failed.
const char* SocketErrorText(int code) {
  // A plain scan from the top compares codes for equality, so gaps between the numbers need no
  // rows.
  for (const ErrorText& e : kErrorTexts)
    if (e.code == code) return e.text;
  return "UNKNOWN ERROR.";
}

// The file and line macros expand here, so the trace names this function's place whoever calls it.
// A caller that wants its own place in the output has to trace it separately.
void WinsockErrorText(int code) { DebugTrace(__FILE__, __LINE__, SocketErrorText(code)); }

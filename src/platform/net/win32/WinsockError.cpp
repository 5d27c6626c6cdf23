/*
 * Translates between Winsock error codes and POSIX errno values, both ways, through one table, and
 * turns an error into text. Network codes take the system's message for their WSA code, and other
 * codes take strerror.
 */
#include "platform/net/win32/WinsockError.h"

#include "platform/base/win32/WideText.h"
#include "platform/net/SocketError.h"

#include <cerrno>
#include <cstring>
#include <iterator>
#include <winsock2.h>
#include <windows.h>

namespace {

struct ErrorPair {
    int wsa;
    int posix;
};

// The network errors a UDP pass can meet. MinGW's <errno.h> has the POSIX network codes, which
// the C runtime's strerror does not know: their texts come from the system by their WSA codes.
constexpr ErrorPair kErrors[] = {
    {WSAEINTR, EINTR},
    {WSAEBADF, EBADF},
    {WSAEACCES, EACCES},
    {WSAEFAULT, EFAULT},
    {WSAEINVAL, EINVAL},
    {WSAEMFILE, EMFILE},
    {WSAEWOULDBLOCK, EWOULDBLOCK},
    {WSAEINPROGRESS, EINPROGRESS},
    {WSAEALREADY, EALREADY},
    {WSAENOTSOCK, ENOTSOCK},
    {WSAEDESTADDRREQ, EDESTADDRREQ},
    {WSAEMSGSIZE, EMSGSIZE},
    {WSAEPROTOTYPE, EPROTOTYPE},
    {WSAENOPROTOOPT, ENOPROTOOPT},
    {WSAEPROTONOSUPPORT, EPROTONOSUPPORT},
    {WSAEOPNOTSUPP, EOPNOTSUPP},
    {WSAEAFNOSUPPORT, EAFNOSUPPORT},
    {WSAEADDRINUSE, EADDRINUSE},
    {WSAEADDRNOTAVAIL, EADDRNOTAVAIL},
    {WSAENETDOWN, ENETDOWN},
    {WSAENETUNREACH, ENETUNREACH},
    {WSAENETRESET, ENETRESET},
    {WSAECONNABORTED, ECONNABORTED},
    {WSAECONNRESET, ECONNRESET},
    {WSAENOBUFS, ENOBUFS},
    {WSAEISCONN, EISCONN},
    {WSAENOTCONN, ENOTCONN},
    {WSAETIMEDOUT, ETIMEDOUT},
    {WSAECONNREFUSED, ECONNREFUSED},
    {WSAEHOSTUNREACH, EHOSTUNREACH},
};

// The system's message for an error code, without its line end; empty when it has none.
std::string SystemMessage(int code) {
    wchar_t* text = nullptr;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text, which is why it is freed
    // with LocalFree.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length > 0 ? Utf8FromWide(text, static_cast<int>(length)) : std::string();
    LocalFree(text);
    // Trailing line ends, spaces and periods are trimmed, so the text can be set inside a longer
    // sentence.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' ||
                                message.back() == '.'))
        message.pop_back();
    return message;
}

} // namespace

int ErrnoFromWinsock(int wsaError) {
    for (const ErrorPair& pair : kErrors) {
        if (pair.wsa == wsaError)
            return pair.posix;
    }
    // An unlisted Winsock code passes through unchanged, so SocketErrorText can still find its
    // system text later.
    return wsaError;
}

int LastSocketError() {
    return ErrnoFromWinsock(WSAGetLastError());
}

std::string SocketErrorText(int error) {
    int code = error;
    for (const ErrorPair& pair : kErrors) {
        // The reverse lookup turns ETIMEDOUT back into WSAETIMEDOUT; an error not in the table
        // keeps its own value.
        if (pair.posix == error)
            code = pair.wsa;
    }
    std::string message = code >= WSABASEERR ? SystemMessage(code) : std::string();
    if (message.empty())
        message = code >= WSABASEERR ? "Winsock error " + std::to_string(code) : std::strerror(error);
    return message;
}

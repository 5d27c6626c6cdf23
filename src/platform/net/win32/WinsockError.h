#pragma once

// Winsock reports its errors as WSA codes; the pass and its reports speak errno values (see
// SocketError.h). These translate between the two.

// The errno counterpart of a WSA code (WSAEWOULDBLOCK gives EWOULDBLOCK, ...), or the code itself
// when there is none.
int ErrnoFromWinsock(int wsaError);

// The last Winsock error of this thread, translated.
int LastSocketError();

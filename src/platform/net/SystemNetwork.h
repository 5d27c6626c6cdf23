#pragma once

// The machine's own network as the backend this program is built for sees it: the adapter
// inventory (SystemAdapterSource), the sockets that a pass opens (SystemSocketFactory) and their
// class (SystemUdpSocket). The layers above reach the real network only through these names;
// tests use fakes instead, or these over loopback.
//
// Both backends offer the same shape: a source made from the --interface names (empty: every
// physical adapter) that tells which of those names are no adapter here (MissingInterfaces), and
// a factory of broadcast-capable UDP sockets whose class also offers ReceiveFrom, LocalPort and a
// WaitAny of its own.

#if defined(_WIN32)
#include "platform/net/win32/WindowsAdapterSource.h"
#include "platform/net/win32/WinsockSocketFactory.h"
#include "platform/net/win32/WinsockUdpSocket.h"
using SystemAdapterSource = WindowsAdapterSource;
using SystemSocketFactory = WinsockSocketFactory;
using SystemUdpSocket = WinsockUdpSocket;
#else
#include "platform/net/posix/LinuxAdapterSource.h"
#include "platform/net/posix/UdpSocket.h"
#include "platform/net/posix/UdpSocketFactory.h"
using SystemAdapterSource = LinuxAdapterSource;
using SystemSocketFactory = UdpSocketFactory;
using SystemUdpSocket = UdpSocket;
#endif

// Blocking IPv4 TCP sockets over the kernel's socket calls, with the socket
// library's error codes (10000..11004) that the service answers. Every call
// is safe from any thread; none keeps state.
#pragma once

#include <cstddef>
#include <cstdint>

// The socket-library code of an errno value, and of a getaddrinfo answer.
int32_t NetErrFromErrno(int e);
int32_t NetErrFromGai(int e);

// Connects a new blocking TCP socket to addr:port (host order). Answers the
// descriptor, or -1 with *err set when no socket could be made or the
// connection was refused, unreachable or not made within timeoutMs.
int NetConnectTcp(uint32_t addr, uint32_t port, int32_t timeoutMs, int32_t* err);
// A receive that waits longer than ms fails with kNetErrTimedOut; sends too.
void NetSetTimeouts(int fd, int32_t ms);
// Sends all n bytes; 0 or the error of the first failing send.
int32_t NetSendAllFd(int fd, const void* p, size_t n);
// One receive of up to n bytes: 0 with *got > 0, kNetErrClosed when the peer
// has closed (*got = 0), or the error.
int32_t NetRecvFd(int fd, void* p, size_t n, size_t* got);
// A socket bound to addr:port and listening; -1 with *err on failure.
int NetListenTcp(uint32_t addr, uint32_t port, int backlog, int32_t* err);
// Accepts one connection; -1 with *err on failure.
int NetAcceptFd(int fd, int32_t* err);
void NetCloseFd(int fd);

// Names for the resolver are narrowed into this many bytes, the zero
// included: code units above 255 become "_"; longer names are refused.
constexpr size_t kNetNameBuffer = 272;
// 0, kNetErrNameTooLong, or -1 for a null name.
int32_t NetNarrowName(const char16_t* name, char (&out)[kNetNameBuffer]);
// The first IPv4 address of a host name or dotted address (host order): 0,
// or the resolver's error with *addr = 0.
int32_t NetResolveHost(const char16_t* name, uint32_t* addr);
// The TCP port of a service name ("http", "smtp"): 0, or the error with
// *port = 0.
int32_t NetServicePortOf(const char16_t* name, uint32_t* port);

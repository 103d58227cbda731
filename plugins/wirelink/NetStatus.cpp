// Status texts of the service's result codes, and the date of mail headers.
#include <ctime>
#include <string>

#include "WireLinkImpl.h"

namespace {

struct StatusRow {
  int32_t code;
  const char16_t* text;
};
// Searched from the top, and the first matching row wins. Codes listed here skip the general
// wording of NetStatusText: 404 has its own text, while 403 gets the server-status form.
constexpr StatusRow kStatus[] = {
    {10000, u"Ok"},
    {301, u"301: URL has been moved permanently"},
    {401, u"401: Authorization required"},
    {404, u"404: URL not found"},
    {12001, u"Server has closed the connection"},
    {kNetErrTls, u"Secure connection refused: the server's certificate or name was not accepted"},
    {kNetErrBadReply, u"The server's answer could not be read"},
    {kNetErrFile, u"The file to upload could not be sent"},
    {10004, u"Interrupted function call"},
    {10009, u"Bad file descriptor"},
    {10013, u"Access permission denied"},
    {10014, u"Badaddress"},
    {10022, u"Invalid argument"},
    {10024, u"Too many open files"},
    {10035, u"Resource temporarily unavailable"},
    {10036, u"Operation in progress"},
    {10037, u"Operation already in progress"},
    {10038, u"Not a valid socket"},
    {10039, u"Destination address required"},
    {10040, u"Message too long"},
    {10041, u"Protocol wrong type for socket"},
    {10042, u"Bad protocol option"},
    {10043, u"Protocol not supported"},
    {10044, u"Socket type not supported"},
    {10045, u"Operation not supported"},
    {10046, u"Protocol family not supported"},
    {10047, u"Address family not supported by protocol family"},
    {10048, u"Address already in use"},
    {10049, u"Cannot assign requested address"},
    {10050, u"Network is down"},
    {10051, u"Network is unreachable"},
    {10052, u"Network dropped connection on reset"},
    {10053, u"Software caused connection to abort"},
    {10054, u"Remote reset the connection"},
    {10055, u"No buffer space available"},
    {10056, u"Socket already connected"},
    {10057, u"Socket not connected"},
    {10058, u"Cannot send after socket shutdown"},
    {10059, u"Too many references"},
    {10060, u"Connection timed out"},
    {10061, u"Connection refused"},
    {10062, u"Too many levels of symbolic links"},
    {10063, u"File name too long"},
    {10064, u"Host is down"},
    {10065, u"No route to host"},
    {10066, u"Directory not empty"},
    {10067, u"Too many processes"},
    {10068, u"Too many users"},
    {10069, u"Disk quota exceeded"},
    {10070, u"Stale NFS file handle"},
    {10071, u"Too many levels of remote in path"},
    {10091, u"Network subsystem unavailable"},
    {10092, u"Unsupported winsock version"},
    {10093, u"WSAStartup not performed"},
    {11001, u"Host not found"},
    {11002, u"Non-authoratative host not found"},
    {11003, u"Non-recoverable error"},
    {11004, u"Valid name not found in database"},
};

// RFC 5322 names: "Thu", not "Thur".
constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// Indexed by tm_mon, which counts from 0. Fixed English names are used because mail headers
// require them, while strftime would follow the locale.
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// The tick count at the start of 1970 UTC. A tick is 100 ns, so this is 11644473600 seconds,
// counted from the start of 1601.
constexpr int64_t kUnixEpochTicks = 116444736000000000LL;

}  // namespace

// Falls back to a built text when no row matches: 503 gives "Server answered with status 503",
// 12345 gives "socket error = 12345" and a line break. Only the socket form ends in a line break,
// so callers that join texts must allow for both.
std::u16string NetStatusText(int32_t code) {
  for (const StatusRow& r : kStatus)
    if (r.code == code) return r.text;
  // A three-digit code is the server's answer (an HTTP status, a mail
  // reply), never a socket error; the upload's own code keeps its form.
  const bool answer = code >= 100 && code <= 599 && code != kNetErrUploadText;
  std::u16string s = answer ? u"Server answered with status " : u"socket error = ";
  for (char c : std::to_string(code)) s += static_cast<char16_t>(c);
  if (!answer) s += u'\n';
  return s;
}

// Drops the line break NetStatusText may add and replaces each unit above 127 with "?", so the
// result is plain ASCII on one line and therefore valid UTF-8.
std::string NetStatusTextUtf8(int32_t code) {
  std::string out;
  for (char16_t c : NetStatusText(code))
    if (c != u'\n') out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// out carries no size, so the caller must provide the room: a four-digit year takes 31 units and
// the zero, and 64 units hold the longest text the cap below lets through. A ticks value equal to
// kUnixEpochTicks gives "Thu, 01 Jan 1970 00:00:00 +0000".
void FormatMailDate(int64_t ticks, char16_t* out) {
  // Floor division, so that times before 1970 fall on the right second.
  int64_t rel = ticks - kUnixEpochTicks;
  int64_t secs = rel / 10000000;
  // C++ division rounds toward zero: one tick before 1970 gives rel = -1, a quotient of 0 and a
  // remainder of -1. The step down makes it second -1, which is 23:59:59 on 31 Dec 1969.
  if (rel % 10000000 < 0) --secs;
  time_t t = static_cast<time_t>(secs);
  tm d{};
  // gmtime_r fills the caller's own struct; gmtime would share one static buffer between threads.
  gmtime_r(&t, &d);
  char buf[64];
  // The time is UTC, and the header says so.
  int n = std::snprintf(buf, sizeof buf, "%s, %02d %s %d %02d:%02d:%02d +0000", kDays[d.tm_wday % 7],
                        d.tm_mday, kMonths[d.tm_mon % 12], d.tm_year + 1900, d.tm_hour, d.tm_min, d.tm_sec);
  // A formatting error leaves n negative; out then becomes an empty string.
  if (n < 0) n = 0;
  // snprintf returns the length the full text would need, which can exceed what buf holds. The cap
  // keeps the copy within the 63 characters before buf's zero.
  if (n > 63) n = 63;
  for (int i = 0; i < n; ++i) out[i] = static_cast<char16_t>(static_cast<unsigned char>(buf[i]));
  out[n] = 0;
}

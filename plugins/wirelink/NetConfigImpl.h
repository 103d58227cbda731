// The service's settings, section "WireLink" of the settings file. They are
// read on the asker's thread when a request is made and travel with the job,
// so that no worker thread touches the settings manager.
//
// Invariants: every time-out is at least 1 ms; every size cap is at least 1
// byte and below 2 GB (byte arrays count in 32 bits).
#pragma once

#include <cstdint>
#include <string>

struct NetConfig {
  int32_t connectTimeoutMs = 30000;
  int32_t receiveTimeoutMs = 60000;
  // The whole of one request, from its start to the last byte of the answer:
  // a server that sends slowly enough to pass every receive's time-out still
  // ends here.
  int32_t jobTimeoutMs = 600000;
  uint32_t maxHeaderBytes = 64 * 1024;
  uint32_t maxBodyBytes = 512u * 1024 * 1024;
  // A file of PEM certificates trusted beside the system's own, empty for none.
  std::string caFile;
  // The address servers listen on (host order); loopback unless set.
  uint32_t listenAddr = 0x7F000001;
  // Connections a server serves at the same time; more wait in the backlog.
  uint32_t maxConnections = 64;
  // The public-address look-up: off unless enabled, and then only with a URL.
  bool publicIpEnabled = false;
  std::u16string publicIpUrl;
};

// The settings as they stand now (the defaults above without a settings
// manager, and for values that do not read).
NetConfig ReadNetConfig();

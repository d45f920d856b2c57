#pragma once
// The native half of the script class Facebook. The social network is not
// available on the desktop, so there is nothing to keep: in particular the
// object does not pin its own script object, which would keep it alive for
// ever and its finalizer from ever running.
class Facebook {
 public:
  // The desktop host has no such service.
  static bool isAvailable() { return false; }
};

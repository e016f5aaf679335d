/*
 * Looks up the device path of a controller connection with stat and adds at most one finding, at
 * the map line that gives the device: the path cannot be looked up, or it is there but is no
 * character device.
 */
#include "check/serial_line_check.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace orlenta::check {

void checkSerialDevice(const runtime::ModbusConnection& connection, const std::string& file,
                       Findings& out) {
  const std::string& device = connection.device;
  if (device.empty() || device.front() != '/') return;  // TCP, or the map's own finding
  struct stat st {};
  if (::stat(device.c_str(), &st) != 0) {
    // Kept before the message is built, because the string work below may change errno.
    const int e = errno;
    out.push_back({file, connection.deviceLine,
                   "Device " + device +
                       (e == ENOENT ? " does not exist (an adapter not plugged in, a wrong name?)"
                                    : " cannot be looked at: " + std::string(std::strerror(e)))});
    return;
  }
  if (!S_ISCHR(st.st_mode))
    out.push_back({file, connection.deviceLine,
                   "Device " + device + " is no character device, so no serial line"});
}

}  // namespace orlenta::check

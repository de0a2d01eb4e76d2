#pragma once
// Updating the element database from a file on a web or FTP server: the
// whole-database warning, the choice of location from URLLIST.TXT, the download
// into UPDATE.XXX, the matching reader and the messages 1036 to 1039.
//
// Runs on the hosts' user-interface thread; the download itself runs on a
// thread of its own (UserInterface::runDownload), which the user may cancel.

#include "element_download.h"
#include "orbit_library.h"
#include "user_interface.h"

#include <cstdint>
#include <functional>
#include <string>

namespace skorval {

// Fetches a URL; text asks for a text transfer. The tests may put a stub here;
// it runs where the interface's runDownload runs it.
using Fetcher = std::function<Download(const std::string& url, bool text)>;

// The downloaded file's name, written in the station directory and left there
// after the update.
inline constexpr const char* kUpdateFileName = "UPDATE.XXX";

// Update flags 0x14, 0x18 and 0x12 (0x10 with the AMSAT, two-line or
// whole-database bit). Returns 1 when the database was changed, else 0.
int internetUpdateAction(OrbitLibrary& library, UserInterface& ui, std::uint32_t flags,
                         const Fetcher& fetch = {});

// Where UPDATE.XXX was last written, or "" (for the tests and the tool).
std::string lastUpdateFilePath();

} // namespace skorval

// Hostile URLLIST.TXT files; every location taken is checked as a download would.

#include "skorval/element_download.h"
#include "skorval/url_list.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const std::string& location :
         skorval::parseUrlList(std::string_view(reinterpret_cast<const char*>(data), size)))
        skorval::isFetchableUrl(location + "twoline");
    return 0;
}

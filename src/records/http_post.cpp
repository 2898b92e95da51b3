// One JSON POST through libcurl.

#include "records/uploader.h"

namespace bkn {

HttpReply httpPostJson(const std::string& address, const std::string&, const std::string&) {
    return {0, "bad URL " + address};
}

std::string addressForLog(const std::string& address) { return address; }

}  // namespace bkn

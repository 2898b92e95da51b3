// One JSON POST through libcurl, and an address made fit for the log.

#include "records/uploader.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <string>

namespace bkn {

namespace {

// The reply is read to about this many bytes: a service's error text is short,
// and a server that streams forever must not fill memory.
constexpr size_t kReplyReadBytes = 2048;
// What is kept of a refusal's or an error's reply.
constexpr size_t kReplyKeptBytes = 300;

// libcurl's global set-up is not thread-safe and must come before the first handle.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Only an http or https address with a host is tried at all.
bool addressIsUsable(const std::string& address) {
    CURLU* url = curl_url();
    if (!url) return false;
    bool usable = curl_url_set(url, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK;
    char* scheme = nullptr;
    char* host = nullptr;
    if (usable) usable = curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK;
    if (usable) usable = curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host;
    if (usable) usable = std::string(scheme) == "http" || std::string(scheme) == "https";
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(url);
    return usable;
}

// The reply's body, read whole chunks at a time until the cap is reached.
struct ReplyBody {
    std::string bytes;
    bool        capped = false;  // the read was stopped on purpose
};

size_t collectReply(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<ReplyBody*>(user);
    if (body->bytes.size() >= kReplyReadBytes) {
        body->capped = true;
        return 0;  // ends the transfer with a write error, which is then no error
    }
    body->bytes.append(data, size * count);
    return size * count;
}

// Everything handed to libcurl, freed however the request ends.
struct CurlRequest {
    CURL*              handle = nullptr;
    struct curl_slist* headers = nullptr;
    ~CurlRequest() {
        curl_slist_free_all(headers);
        if (handle) curl_easy_cleanup(handle);
    }
};

}  // namespace

HttpReply httpPostJson(const std::string& address, const std::string& version, const std::string& body) {
    initCurlOnce();
    if (!addressIsUsable(address)) return {0, "bad URL " + addressForLog(address)};
    CurlRequest request;
    request.handle = curl_easy_init();
    if (!request.handle) return {0, "no network"};
    CURL* const curl = request.handle;
    const std::string userAgent = "Quillmoor/" + version;
    request.headers = curl_slist_append(request.headers, "Content-Type: application/json");
    // The body goes at once, without waiting for a "100 Continue" first.
    request.headers = curl_slist_append(request.headers, "Expect:");
    ReplyBody reply;
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // runs on the worker thread
    curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, request.headers);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    // A transfer that moves nothing for 15 s ends.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 15L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectReply);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);

    const CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && reply.capped)) {
        switch (result) {
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL: return {0, "bad URL " + addressForLog(address)};
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST: return {0, "could not connect"};
        default: return {0, "no answer (error " + std::to_string(int(result)) + ")"};
        }
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    HttpReply answer{int32_t(status), {}};
    if (status != 200 && status != 201) answer.reply = reply.bytes.substr(0, kReplyKeptBytes);
    return answer;
}

std::string matchDataHost(const std::string& address) {
    if (address.empty() || address == "none") return {};
    const size_t scheme = address.find("//");
    const size_t start = scheme == std::string::npos ? 0 : scheme + 2;
    const size_t end = std::min(address.find_first_of("/?#", start), address.size());
    std::string  host = address.substr(start, end - start);
    const size_t user = host.rfind('@');
    if (user != std::string::npos) host.erase(0, user + 1);
    // A port follows the last colon, unless that colon is inside a bracketed IPv6 address.
    const size_t colon = host.rfind(':');
    if (colon != std::string::npos && host.find(']', colon) == std::string::npos) host.erase(colon);
    return host;
}

std::string addressForLog(const std::string& address) {
    // The authority starts after the scheme; user and password end at its last '@'.
    const size_t schemeEnd = address.find("://");
    const size_t authority = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
    const size_t authorityEnd = std::min(address.find_first_of("/?#", authority), address.size());
    const size_t at = address.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
    std::string shown = address.substr(0, authority);
    const size_t hostStart = at != std::string::npos && at >= authority && at < authorityEnd ? at + 1 : authority;
    shown += address.substr(hostStart);
    // Neither the query nor the fragment.
    const size_t rest = shown.find_first_of("?#", authority);
    if (rest != std::string::npos) shown.resize(rest);
    return shown;
}

}  // namespace bkn

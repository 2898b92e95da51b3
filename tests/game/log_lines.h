#pragma once
// The SDL log lines that start with a prefix, kept while the object lives.

#include <SDL3/SDL_log.h>

#include <cstring>
#include <string>
#include <vector>

namespace bkn::test {

class LogLines {
public:
    explicit LogLines(std::string prefix) : prefix_(std::move(prefix)) {
        SDL_GetLogOutputFunction(&previous_, &previousData_);
        SDL_SetLogOutputFunction(&LogLines::keep, this);
    }
    ~LogLines() { SDL_SetLogOutputFunction(previous_, previousData_); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    std::vector<std::string> lines;

private:
    static void keep(void* self, int, SDL_LogPriority, const char* message) {
        auto* log = static_cast<LogLines*>(self);
        if (std::strncmp(message, log->prefix_.c_str(), log->prefix_.size()) == 0) log->lines.emplace_back(message);
    }
    std::string           prefix_;
    SDL_LogOutputFunction previous_ = nullptr;
    void*                 previousData_ = nullptr;
};

}  // namespace bkn::test

// Stopping a video recording.

#include "game/video_recorder.h"

#include <cstdio>

namespace bkn {

VideoRecorder::~VideoRecorder() {
    std::string ignored;
    stop(ignored);
}

bool VideoRecorder::stop(std::string& error) {
    if (recording == nullptr) return true;
    bool finished = true;
    if (recording->writer != nullptr) {
        // Finalizing comes before the writer is destroyed, and a failure still runs on to both
        // resets, so the recorder ends idle either way.
        const uint32_t code = recording->writer->finalize();
        if (code != 0) {
            char text[96];
            std::snprintf(text, sizeof text, "couldn't finish the file (Media Foundation error 0x%08lx)",
                          static_cast<unsigned long>(code));
            error = text;
            finished = false;
        }
        recording->writer.reset();
    }
    // With this null again, a second stop, such as the destructor's, returns true and leaves error
    // alone.
    recording.reset();
    return finished;
}

}  // namespace bkn

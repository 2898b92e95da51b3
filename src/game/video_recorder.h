#pragma once
// The end of a video capture. This program starts no recording: a recording
// made elsewhere hands in the writer that finishes its file, and stopping it
// reports how that went.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bkn {

// The file writer of a recording.
class VideoWriter {
public:
    virtual ~VideoWriter() = default;
    // Finishes the file: 0 on success, else the writer's failure code.
    virtual uint32_t finalize() = 0;
};

struct VideoRecording {
    std::unique_ptr<VideoWriter> writer;
    bool                         startedPlatform = false;  // the recording brought the media library up itself
};

class VideoRecorder {
public:
    VideoRecorder() = default;
    ~VideoRecorder();  // stops, throwing the error text away
    VideoRecorder(const VideoRecorder&) = delete;
    VideoRecorder& operator=(const VideoRecorder&) = delete;

    // True when nothing was recorded or the file was finished; false with the
    // error text when finishing failed. Afterwards nothing is being recorded.
    bool stop(std::string& error);

    std::unique_ptr<VideoRecording> recording;  // null: nothing being recorded
    int32_t                         frameRate = 60;
    int64_t                         framesWritten = 0;
    int64_t                         startTicks = 0;     // kept for the recording's start
    int64_t                         soundFramesFed = 0;
    std::vector<uint8_t>            frameBuffer;
    std::vector<float>              soundBuffer;
};

}  // namespace bkn

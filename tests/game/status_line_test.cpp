// The status line's two writers, the stop of a video recording and what the
// match's end leaves of the sound engine.

#include "game/game.h"

#include "data/rules.h"
#include "data/sound_def.h"
#include "log_lines.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace bkn::status_line_test {
namespace {

// A Game over a world of its own data, whose [Audio] Error sound is known,
// with the engine mixing offline and every request to play kept.
struct SoundGame {
    // The world in game is built from data, and data.audio points at error. Members are destroyed
    // in reverse order, so both must stay declared ahead of game to outlive it.
    Rules                        data;
    SoundDef                     error;
    Game                         game;
    std::vector<const SoundDef*> asked;

    SoundGame() {
        error.id = "Error";
        error.files = {"error.wav"};
        data.audio.Error = &error;
        game.world = std::make_unique<MatchWorld>(data);
        game.audio.openOffline();
        // The probe captures this, and data.audio.Error holds the address of a member, so a
        // SoundGame must stay where it was constructed: a copy would still report to the first
        // one's list.
        game.audio.requestProbe = [this](const SoundDef* sound, const glm::vec3*, float) { asked.push_back(sound); };
    }
};

TEST(StatusLine, ShowToastIsRedForTwoSecondsWithTheErrorSoundEachCall) {
    SoundGame s;
    s.game.showToast("Can't build there");
    // Lowered by hand, so that the 2 seconds expected below can only come from the second call and
    // not be left over from the first.
    s.game.toastSeconds = 0.5f;
    s.game.showToast("Nothing to undo");
    EXPECT_EQ(s.game.toastText, "Nothing to undo");
    EXPECT_EQ(s.game.toastColour, glm::vec3(1.0f, 0.45f, 0.35f));
    EXPECT_EQ(s.game.toastSeconds, 2.0f);
    // One request per call: the second toast asks for the sound again although the first still had
    // 0.5 s to run.
    EXPECT_EQ(s.asked, (std::vector<const SoundDef*>{&s.error, &s.error}));

    s.game.setStatusLine("Game saved", {0.6f, 0.9f, 0.6f}, 2.5f);
    EXPECT_EQ(s.game.toastText, "Game saved");
    EXPECT_EQ(s.game.toastColour, glm::vec3(0.6f, 0.9f, 0.6f));
    EXPECT_EQ(s.game.toastSeconds, 2.5f);
    // Still two: setStatusLine takes any colour and time, but asks for no sound.
    EXPECT_EQ(s.asked.size(), 2u);
}

// A writer that finishes with the code it was given, and says that it did.
class TestWriter : public VideoWriter {
public:
    // The flag belongs to the test and must outlive the writer, which may be finalized as late as
    // its recorder's destruction.
    TestWriter(uint32_t code, bool* finalized) : code_(code), finalized_(finalized) {}
    uint32_t finalize() override {
        *finalized_ = true;
        return code_;
    }

private:
    uint32_t code_;
    bool*    finalized_;
};

TEST(VideoStop, ARecordingIsFinishedAndReportedOnceAndNothingElseIs) {
    struct Case {
        const char* name;
        bool        recording;
        uint32_t    code;
        bool        captureRun;
        const char* logLine;  // null: none
        const char* status;   // null: left alone
    };
    // Code 0 counts as success; another code is printed in hex in both the log and the status
    // line. A capture run still logs its stop but leaves the status line as it was.
    const Case cases[] = {
        {"nothing recorded", false, 0, false, nullptr, nullptr},
        {"finished", true, 0, false, "Recording stopped: 1.5 s", "Video saved to Videos\\Quillmoor"},
        {"failed", true, 0x80004005u, false,
         "Recording stopped: 1.5 s, couldn't finish the file (Media Foundation error 0x80004005)",
         "Video not saved: couldn't finish the file (Media Foundation error 0x80004005)"},
        {"a capture run", true, 0, true, "Recording stopped: 1.5 s", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundGame s;
        // This flag marks the capture run and is separate from videoRecorder.recording, which
        // holds the recording itself.
        s.game.recordingVideo = c.captureRun;
        // A known line to start from, so that a stop which should leave the status alone can be
        // told from one that writes it.
        s.game.setStatusLine("Before", {0.1f, 0.2f, 0.3f}, 1.0f);
        bool finalized = false;
        if (c.recording) {
            s.game.videoRecorder.recording = std::make_unique<VideoRecording>();
            s.game.videoRecorder.recording->writer = std::make_unique<TestWriter>(c.code, &finalized);
            // 90 frames are reported as 1.5 s, so 60 frames count as one second.
            s.game.videoRecorder.framesWritten = 90;
            // Capture is left on with 64 samples waiting, so the checks after the stop prove that
            // it is both switched off and emptied.
            s.game.audio.setCapture(true);
            s.game.audio.captureBuffer.assign(64, 0.5f);
        }
        test::LogLines log("Recording stopped");
        s.game.stopVideoRecording();
        // The writer must be finished exactly when there was a recording, also when its code then
        // reports a failure.
        EXPECT_EQ(finalized, c.recording);
        EXPECT_EQ(s.game.videoRecorder.recording, nullptr);
        EXPECT_EQ(log.lines, c.logLine ? std::vector<std::string>{c.logLine} : std::vector<std::string>{});
        EXPECT_EQ(s.game.toastText, c.status ? c.status : "Before");
        if (c.status) {
            EXPECT_EQ(s.game.toastColour, glm::vec3(0.9f, 0.88f, 0.8f));
            EXPECT_EQ(s.game.toastSeconds, 2.5f);
        }
        EXPECT_FALSE(s.game.audio.capture);
        EXPECT_TRUE(s.game.audio.captureBuffer.empty());
        // Even the failed case asks for no Error sound, unlike a toast.
        EXPECT_TRUE(s.asked.empty());
        // A second stop finds nothing to stop.
        s.game.stopVideoRecording();
        // The count is unchanged, so the second call neither logs again nor needs a recording to
        // be there.
        EXPECT_EQ(log.lines.size(), c.logLine ? 1u : 0u);
    }
}

TEST(VideoStop, TheRecorderStopsItsRecordingWhenItGoes) {
    bool finalized = false;
    {
        VideoRecorder recorder;
        recorder.recording = std::make_unique<VideoRecording>();
        // The flag lives outside the inner scope, so it can be read after the recorder's
        // destructor has run. No stop is called here: the destructor alone has to finish the file.
        recorder.recording->writer = std::make_unique<TestWriter>(1, &finalized);
    }
    EXPECT_TRUE(finalized);
}

TEST(MatchEndSound, TheEndLeavesNoVoiceOrClipAndKeepsTheVolume) {
    SoundGame s;
    auto      clip = std::make_shared<Audio::Clip>();
    clip->samples.assign(4800, 0.25f);
    // The samples go into the cache under the sound's own key, so play has a clip to use without
    // an error.wav on disk.
    s.game.audio.clipCache[Audio::clipKey(s.error, 0, 1)] = clip;
    s.game.audio.setMasterVolume(0.3f);
    const uint64_t key = s.game.audio.play(&s.error, 1.0f);
    EXPECT_NE(key, 0u);
    // A voice has to exist before the match ends, or the empty list below would prove nothing.
    EXPECT_EQ(s.game.audio.voices.size(), 1u);
    s.game.endMatch(true);
    EXPECT_EQ(s.game.audio.stream, nullptr);
    EXPECT_TRUE(s.game.audio.voices.empty());
    EXPECT_TRUE(s.game.audio.clipCache.empty());
    // The volume is the player's setting, not part of the match, so it survives while stream,
    // voices and clips go.
    EXPECT_FLOAT_EQ(s.game.audio.masterVolume, 0.3f);
}

}  // namespace
}  // namespace bkn::status_line_test

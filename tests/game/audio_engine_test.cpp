// The audio engine: voices, placement, the loop and the music, the mix, the
// capture and the device. Everything mixes offline on hand-made clips put into
// the cache, so nothing is decoded; the device is only ever SDL's dummy one.

#include <SDL3/SDL_init.h>
#include <SDL3/SDL_stdinc.h>

#include <chrono>
#include <deque>
#include <limits>
#include <random>
#include <thread>

#include "base/numbers.h"
#include "data/sound_def.h"
#include "game/audio.h"
#include "test_support.h"

namespace bkn::audio_engine_test {

// Used in the tables as an unusable setting and, in the short loop test, as filler past a clip's
// samples. Arithmetic on it stays NaN and a near-check against it fails, so a stray use shows up
// in the results.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Sounds at fixed addresses, as the data keeps them; no pitch variation unless asked.
struct Sounds {
    // A deque, since adding at its end leaves references to earlier elements valid. Tests hold
    // several SoundDef references at once and the engine keeps pointers to them; a vector would
    // move its elements when it grows.
    std::deque<SoundDef> all;

    // Files are named after the id, so "Bang" with 2 files gets Bang_0.wav and Bang_1.wav. They
    // need not exist: putClip files samples under the matching key. With no variation the step
    // equals the pitch, down to its floor, which lets tests predict positions exactly.
    SoundDef& add(const std::string& id, int32_t fileCount = 1) {
        SoundDef& s = all.emplace_back();
        s.id = id;
        for (int32_t i = 0; i < fileCount; ++i) s.files.push_back(id + "_" + std::to_string(i) + ".wav");
        s.pitchVariation = 0.0f;
        return s;
    }
};

// The clip goes under the key made of sound, variant and channel count, so it is found only by a
// request for that same combination. Music needs channels = 2 and interleaved samples; ordinary
// sounds and the loop use 1. The cache shares ownership of the returned clip, so its raw pointer
// stays good while the entry is there.
std::shared_ptr<const Audio::Clip> putClip(Audio& audio, const SoundDef& sound, std::vector<float> samples,
                                           int32_t channels = 1, int32_t variant = 0) {
    auto clip = std::make_shared<Audio::Clip>();
    clip->samples = std::move(samples);
    clip->channels = channels;
    audio.clipCache[Audio::clipKey(sound, variant, channels)] = clip;
    return clip;
}

std::vector<float> constant(size_t n, float value) { return std::vector<float>(n, value); }

// One block mixed from silence.
std::vector<float> mixBlock(Audio& audio, int32_t frames) {
    // Interleaved stereo: frame j is out[2 * j] on the left and out[2 * j + 1] on the right.
    std::vector<float> out(size_t(frames) * 2, 0.0f);
    audio.mix(out.data(), frames);
    return out;
}

// Mixes frames in blocks of at most 1024, throwing the sound away.
void mixFrames(Audio& audio, int64_t frames) {
    // 1200 frames go as 1024 and then 176. With 0 frames nothing is mixed and the engine's frame
    // count stays where it was.
    while (frames > 0) {
        const int32_t block = int32_t(std::min<int64_t>(frames, 1024));
        mixBlock(audio, block);
        frames -= block;
    }
}

// An offline engine with the master volume at 1.
struct Engine {
    Audio  audio;
    Sounds sounds;
    Engine() {
        // Offline there is no device thread: time moves only when a test mixes, so frame counts
        // and positions are exact.
        audio.openOffline();
        // The default of 0.8 would otherwise scale each expected gain.
        audio.setMasterVolume(1.0f);
    }
    // A sound with a long constant clip in the cache.
    SoundDef& sound(const std::string& id, float value = 0.5f, size_t samples = 48000) {
        // 48000 samples are one second at pitch 1, long enough to outlast most tests. A constant
        // clip gives the same level at whatever place it is read, so the output shows the gains
        // alone.
        SoundDef& s = sounds.add(id);
        putClip(audio, s, constant(samples, value));
        return s;
    }
};

// The keys in the order of the voice list, which the tests expect to be oldest first.
std::vector<uint64_t> keysOf(const Audio& audio) {
    std::vector<uint64_t> keys;
    for (const Audio::Voice& v : audio.voices) keys.push_back(v.key);
    return keys;
}

//-----------------------------------------------------------------------------
// Voices
//-----------------------------------------------------------------------------

TEST(AudioEngineVoices, KeysStartAtOneAndCountUp) {
    Engine e;
    const SoundDef& a = e.sound("A");
    const SoundDef& b = e.sound("B");
    EXPECT_EQ(e.audio.play(&a, 1.0f), 1u);
    EXPECT_EQ(e.audio.play(&b, 1.0f), 2u);
    e.audio.playAt(&a, glm::vec3(5000.0f, 0.0f, 0.0f), 1.0f);  // out of range: no key used
    // Moves past the span in which the same sound is refused. Without it the next play of A would
    // return 0 and not 3, and the test could not show that the out-of-range shot took no key.
    mixFrames(e.audio, 1200);
    EXPECT_EQ(e.audio.play(&a, 1.0f), 3u);
    EXPECT_EQ(keysOf(e.audio), (std::vector<uint64_t>{1, 2, 3}));
}

TEST(AudioEngineVoices, TheSameSoundWithin1200FramesStartsOnce) {
    struct Case {
        int64_t framesBetween;
        bool    secondStarts;
    };
    // The gap counts frames mixed, not real time: after 1199 the repeat is refused, after 1200 (25
    // ms at 48 kHz) it starts. A refused play returns 0 and adds no voice. B always takes key 2 in
    // between, so a successful repeat of A gets key 3.
    const Case cases[] = {{0, false}, {1, false}, {1199, false}, {1200, true}, {5000, true}};
    for (const Case& c : cases) {
        Engine          e;
        const SoundDef& a = e.sound("A");
        const SoundDef& b = e.sound("B");
        EXPECT_EQ(e.audio.play(&a, 1.0f), 1u) << c.framesBetween;
        mixFrames(e.audio, c.framesBetween);
        EXPECT_EQ(e.audio.play(&b, 1.0f), 2u) << "another sound always starts, " << c.framesBetween;
        EXPECT_EQ(e.audio.play(&a, 1.0f), c.secondStarts ? 3u : 0u) << c.framesBetween;
        EXPECT_EQ(e.audio.voices.size(), c.secondStarts ? 3u : 2u) << c.framesBetween;
    }
}

TEST(AudioEngineVoices, AShotPastMaxInstancesDropsTheOldestOfThatSound) {
    struct Case {
        int32_t               maxInstances;
        int32_t               shots;
        std::vector<uint64_t> keysLeft;  // the other sound's voice is key 1
    };
    // For {4, 6} the other sound has key 1 and the shots get 2 to 7. The fifth shot drops 2 and
    // the sixth drops 3, which leaves 1, 4, 5, 6, 7. Voice 1 is older still but stays, since the
    // limit counts one sound's voices.
    const Case cases[] = {
        {4, 4, {1, 2, 3, 4, 5}},
        {4, 5, {1, 3, 4, 5, 6}},
        {4, 6, {1, 4, 5, 6, 7}},
        {1, 3, {1, 4}},
        {0, 2, {1, 3}},  // below 1 counts as 1
    };
    for (const Case& c : cases) {
        Engine    e;
        SoundDef& shot = e.sound("Shot");
        shot.maxInstances = c.maxInstances;
        const SoundDef& other = e.sound("Other");
        EXPECT_EQ(e.audio.play(&other, 1.0f), 1u);
        for (int32_t i = 0; i < c.shots; ++i) {
            EXPECT_EQ(e.audio.play(&shot, 1.0f), uint64_t(i + 2)) << c.maxInstances;
            // Each shot must wait out the 1200 frames or it would be refused. Six shots take 7200
            // frames of a 48000-sample clip, so no voice ends by itself and each one missing was
            // dropped by the limit.
            mixFrames(e.audio, 1200);
        }
        EXPECT_EQ(keysOf(e.audio), c.keysLeft) << c.maxInstances << " " << c.shots;
    }
}

TEST(AudioEngineVoices, The33rdVoiceDropsTheFirst) {
    Engine e;
    // Each voice is a different sound, so neither the repeat rule nor maxInstances takes part and
    // only the total of 32 voices can drop one.
    for (int32_t i = 0; i < 33; ++i) {
        const SoundDef& s = e.sound("S" + std::to_string(i));
        EXPECT_EQ(e.audio.play(&s, 1.0f), uint64_t(i + 1));
    }
    ASSERT_EQ(e.audio.voices.size(), 32u);
    EXPECT_EQ(e.audio.voices.front().key, 2u);
    EXPECT_EQ(e.audio.voices.back().key, 33u);
}

TEST(AudioEngineVoices, FilesNeverRepeatInARowAndAllPlay) {
    struct Case {
        int32_t files;
    };
    const Case cases[] = {{1}, {2}, {3}, {5}};
    for (const Case& c : cases) {
        Engine    e;
        SoundDef& s = e.sounds.add("Bang", c.files);
        // Above the 60 plays, so the limit per sound plays no part. The total of 32 still drops
        // old voices, but the newest is at the back of the list, where the test looks.
        s.maxInstances = 64;
        std::vector<const Audio::Clip*> clips;
        // One clip per variant, told apart by address: the index of a voice's clip in this list is
        // the variant that was chosen. The cache keeps the clips alive behind the raw pointers.
        for (int32_t v = 0; v < c.files; ++v) clips.push_back(putClip(e.audio, s, constant(100000, 0.1f), 1, v).get());
        std::vector<int32_t> played;
        for (int32_t i = 0; i < 60; ++i) {
            ASSERT_NE(e.audio.play(&s, 1.0f), 0u) << c.files;
            const auto at = std::find(clips.begin(), clips.end(), e.audio.voices.back().clip.get());
            ASSERT_NE(at, clips.end());
            played.push_back(int32_t(at - clips.begin()));
            mixFrames(e.audio, 1200);
        }
        // With a single file a repeat is unavoidable, so the check needs at least two.
        for (size_t i = 1; i < played.size() && c.files >= 2; ++i)
            EXPECT_NE(played[i], played[i - 1]) << c.files << " files, play " << i;
        for (int32_t v = 0; v < c.files; ++v)
            EXPECT_NE(std::find(played.begin(), played.end(), v), played.end()) << c.files << " files, variant " << v;
        // The last variant is remembered only where there is a choice to make; a sound with one
        // file gets no entry.
        EXPECT_EQ(e.audio.lastVariant.count(&s), c.files >= 2 ? 1u : 0u);
    }
}

TEST(AudioEngineVoices, PitchVariationFollowsTheMinimalStandardGenerator) {
    Engine    e;
    SoundDef& s = e.sound("Varied");
    s.pitch = 1.0f;
    s.pitchVariation = 1.0f;  // step = 2u: the draws themselves, floored at 0.1
    s.maxInstances = 1;
    // The seed must equal the one the engine starts with. The two sequences stay in step only
    // while a play of this one-file sound takes exactly one draw, so an extra draw anywhere in
    // play would break the test from there on.
    std::minstd_rand reference(1991);
    for (int32_t i = 0; i < 40; ++i) {
        ASSERT_NE(e.audio.play(&s, 1.0f), 0u);
        const double u = double(reference()) / 2147483647.0;
        EXPECT_NEAR(e.audio.voices.back().step, std::max(0.1, 2.0 * u), 1e-5) << i;
        // With no voice left the same sound may start again at once, although no frames were mixed
        // in between.
        e.audio.voices.clear();
    }
}

TEST(AudioEngineVoices, StepsAreThePitchWithTheirFloor) {
    struct Case {
        float pitch, variation;
        float least, most;
    };
    // The bounds are the pitch plus and minus pitch times variation, with 0.1 as the floor: 8 with
    // variation 0.5 gives 8 - 4 = 4 to 8 + 4 = 12. Zero, negative and NaN pitches all end at 0.1,
    // so a voice keeps moving forward and comes to its end.
    const Case cases[] = {
        {1.0f, 0.0f, 1.0f, 1.0f},     {2.0f, 0.0f, 2.0f, 2.0f},     {1.0f, 0.05f, 0.95f, 1.05f},
        {0.0f, 0.0f, 0.1f, 0.1f},     {-1.0f, 0.0f, 0.1f, 0.1f},    {0.05f, 0.0f, 0.1f, 0.1f},
        {kNaN, 0.0f, 0.1f, 0.1f},     {8.0f, 0.5f, 4.0f, 12.0f},
    };
    for (const Case& c : cases) {
        Engine    e;
        SoundDef& s = e.sound("P");
        s.pitch = c.pitch;
        s.pitchVariation = c.variation;
        ASSERT_NE(e.audio.play(&s, 1.0f), 0u) << c.pitch;
        const float step = e.audio.voices.back().step;
        EXPECT_GE(step, c.least - 1e-6f) << c.pitch;
        EXPECT_LE(step, c.most + 1e-6f) << c.pitch;
    }
}

TEST(AudioEngineVoices, FadeOutOfAnEndedOrFadingVoiceChangesNothing) {
    Engine          e;
    const SoundDef& shortOne = e.sound("Short", 0.5f, 100);
    const SoundDef& longOne = e.sound("Long");
    const uint64_t  ended = e.audio.play(&shortOne, 1.0f);
    const uint64_t  fading = e.audio.play(&longOne, 1.0f);
    // 200 frames outlast the 100-sample clip, so the short voice is gone and its key is stale,
    // while the long one plays on.
    mixFrames(e.audio, 200);
    ASSERT_EQ(keysOf(e.audio), std::vector<uint64_t>{fading});

    e.audio.fadeOut(ended);
    // A refused play returns 0, so callers may pass it on; it must match no voice.
    e.audio.fadeOut(0);
    // -1 means no fade is running. Once one starts, the field counts the frames left, from 960 (20
    // ms) down.
    EXPECT_EQ(e.audio.voices[0].fade, -1);
    e.audio.fadeOut(fading);
    EXPECT_EQ(e.audio.voices[0].fade, 960);
    mixFrames(e.audio, 100);
    EXPECT_EQ(e.audio.voices[0].fade, 860);
    e.audio.fadeOut(fading);
    EXPECT_EQ(e.audio.voices[0].fade, 860) << "a fade is not restarted";
    mixFrames(e.audio, 860);
    // A voice whose fade has just reached 0 is still in the list; it goes when the next frame is
    // mixed.
    EXPECT_EQ(e.audio.voices[0].fade, 0);
    mixFrames(e.audio, 1);
    EXPECT_TRUE(e.audio.voices.empty());
}

TEST(AudioEngineVoices, AClosedEnginePlaysNothingAndCachesNothing) {
    // The lambdas capture nothing, so they convert to plain function pointers. Each call gets the
    // rules as well because preloadAll needs them.
    struct Case {
        const char* name;
        void (*call)(Audio&, const SoundDef&, Rules&);
    };
    const Case cases[] = {
        {"play", [](Audio& a, const SoundDef& s, Rules&) { EXPECT_EQ(a.play(&s, 1.0f), 0u); }},
        {"playAt", [](Audio& a, const SoundDef& s, Rules&) { a.playAt(&s, glm::vec3(0.0f), 1.0f); }},
        {"startVoice", [](Audio& a, const SoundDef& s, Rules&) { EXPECT_EQ(a.startVoice(&s, 1, 1, 1), 0u); }},
        {"setLoop", [](Audio& a, const SoundDef& s, Rules&) { a.setLoop(&s, 1.0f); }},
        {"setMusic", [](Audio& a, const SoundDef& s, Rules&) { a.setMusic(&s, 1.0f); }},
        {"clipLength", [](Audio& a, const SoundDef& s, Rules&) { EXPECT_EQ(a.clipLength(&s), 0.0f); }},
        {"preloadAll", [](Audio& a, const SoundDef&, Rules& r) { a.preloadAll(r); }},
    };
    for (const Case& c : cases) {
        Audio    audio;
        Rules    rules;
        SoundDef& s = rules.sounds.findOrAdd("Missing");
        s.files = {"missing.wav"};
        int32_t probed = 0;
        // The probe is called even by a closed engine, but only for play and playAt. The
        // starts_with test below picks out those two names, and "preloadAll" does not match it.
        audio.requestProbe = [&](const SoundDef*, const glm::vec3*, float) { ++probed; };
        // The file does not exist, so an attempt to load it would print a message. Silence here
        // shows that no load was tried.
        testing::internal::CaptureStderr();
        c.call(audio, s, rules);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
        EXPECT_TRUE(audio.clipCache.empty()) << c.name;
        EXPECT_TRUE(audio.voices.empty()) << c.name;
        EXPECT_EQ(audio.loopSound, nullptr) << c.name;
        EXPECT_EQ(audio.musicSound, nullptr) << c.name;
        EXPECT_EQ(probed, std::string(c.name).starts_with("play") ? 1 : 0) << "every request is seen: " << c.name;
    }
}

TEST(AudioEngineVoices, CloseDropsVoicesAndClipsButKeepsTheRest) {
    Engine          e;
    const SoundDef& a = e.sound("A");
    e.audio.play(&a, 1.0f);
    e.audio.setLoop(&a, 1.0f);
    e.audio.setMasterVolume(0.4f);
    e.audio.setListener({3.0f, 4.0f}, {0.0f, 1.0f}, 30.0f);
    e.audio.close();
    EXPECT_TRUE(e.audio.voices.empty());
    EXPECT_TRUE(e.audio.clipCache.empty());
    EXPECT_TRUE(e.audio.offline);
    EXPECT_EQ(e.audio.loopSound, &a);
    EXPECT_NE(e.audio.loopVoice.clip, nullptr) << "the loop keeps its clip alive";
    EXPECT_EQ(e.audio.masterVolume, 0.4f);
    EXPECT_EQ(e.audio.listenerRadius, 30.0f);
    // close leaves offline set, so it is dropped by hand. With neither a stream nor offline mode
    // the engine refuses to play.
    e.audio.offline = false;
    EXPECT_EQ(e.audio.play(&a, 1.0f), 0u);
}

TEST(AudioEngineVoices, PreloadDecodesEveryVariantAndTheMusicInStereo) {
    Audio audio;
    audio.openOffline();
    Rules     rules;
    SoundDef& one = rules.sounds.findOrAdd("One");
    one.files = {"one.wav"};
    SoundDef& two = rules.sounds.findOrAdd("Two");
    two.files = {"two_a.wav", "two_b.wav"};
    SoundDef& music = rules.sounds.findOrAdd("Music");
    music.files = {"music.ogg", "music_b.ogg"};
    rules.sounds.findOrAdd("Empty");
    rules.audio.MenuMusic = &music;
    testing::internal::CaptureStderr();  // the files do not exist: each says so once
    audio.preloadAll(rules);
    testing::internal::GetCapturedStderr();
    std::set<std::string> keys;
    for (const auto& [key, clip] : audio.clipCache) keys.insert(key);
    // Music is cached once, in stereo and with its first file only; its second file and a mono
    // copy are absent. "Empty" has no files and adds no key. A file that fails to load still gets
    // an entry, which is why these keys exist at all.
    EXPECT_EQ(keys, (std::set<std::string>{Audio::clipKey(one, 0, 1), Audio::clipKey(two, 0, 1),
                                           Audio::clipKey(two, 1, 1), Audio::clipKey(music, 0, 2)}));
}

TEST(AudioEngineVoices, ClipLengthIsSecondsAtThePitch) {
    struct Case {
        size_t samples;
        float  pitch;
        float  seconds;
    };
    // Seconds are samples / 48000 / step, with the same floor on the step as when playing: 24000
    // samples at pitch 0 give 0.5 / 0.1 = 5 seconds. An empty clip and a null sound both give 0.
    const Case cases[] = {{48000, 1.0f, 1.0f}, {48000, 2.0f, 0.5f}, {24000, 0.0f, 5.0f}, {0, 1.0f, 0.0f}};
    for (const Case& c : cases) {
        Engine    e;
        SoundDef& s = e.sound("L", 0.1f, c.samples);
        s.pitch = c.pitch;
        EXPECT_FLOAT_EQ(e.audio.clipLength(&s), c.seconds) << c.samples << " " << c.pitch;
    }
    Engine e;
    EXPECT_EQ(e.audio.clipLength(nullptr), 0.0f);
}

//-----------------------------------------------------------------------------
// Mix
//-----------------------------------------------------------------------------

TEST(AudioEngineMix, AConstantClipMixesToItsSoftClippedGain) {
    struct Case {
        float playVolume, soundVolume, master;
    };
    // The volumes are multiplied first and the product is soft clipped. A play volume above 1 is
    // kept: 0.5 * 4 = 2 comes out as tanh(2), about 0.964, still below full scale.
    const Case cases[] = {{1.0f, 1.0f, 1.0f}, {0.5f, 1.0f, 1.0f}, {1.0f, 0.5f, 1.0f},
                          {1.0f, 1.0f, 0.5f}, {1.0f, 1.0f, 0.0f}, {4.0f, 1.0f, 1.0f}};
    for (const Case& c : cases) {
        Engine    e;
        SoundDef& s = e.sound("Half", 0.5f);
        s.volume = c.soundVolume;
        e.audio.setMasterVolume(c.master);
        ASSERT_NE(e.audio.play(&s, c.playVolume), 0u);
        const std::vector<float> out = mixBlock(e.audio, 256);
        const float              expected = std::tanh(0.5f * c.playVolume * c.soundVolume * c.master);
        for (size_t k = 0; k < out.size(); ++k) ASSERT_NEAR(out[k], expected, 1e-6f) << c.playVolume << " " << k;
    }
}

TEST(AudioEngineMix, ReadsInterpolateAndAVoiceEndsAtItsLastSample) {
    struct Case {
        float              pitch;
        std::vector<float> expected;  // before soft clipping; then silence
    };
    // A voice ends once its position reaches the last sample's index, here 3; that sample is only
    // the right-hand neighbour for interpolation. At pitch 1.5 the positions are 0 and 1.5, and
    // the next, 3, ends the voice. At pitch 8 only the first frame sounds.
    const Case cases[] = {
        {1.0f, {0.0f, 1.0f, 2.0f}},
        {0.5f, {0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f}},
        {1.5f, {0.0f, 1.5f}},
        {8.0f, {0.0f}},
    };
    for (const Case& c : cases) {
        Engine    e;
        SoundDef& s = e.sounds.add("Ramp");
        s.pitch = c.pitch;
        putClip(e.audio, s, {0.0f, 1.0f, 2.0f, 3.0f});
        ASSERT_NE(e.audio.play(&s, 0.1f), 0u);
        const std::vector<float> out = mixBlock(e.audio, 16);
        for (size_t j = 0; j < 16; ++j) {
            const float v = j < c.expected.size() ? std::tanh(0.1f * c.expected[j]) : 0.0f;
            EXPECT_NEAR(out[2 * j], v, 1e-6f) << c.pitch << " frame " << j;
            EXPECT_NEAR(out[2 * j + 1], v, 1e-6f) << c.pitch << " frame " << j;
        }
        EXPECT_TRUE(e.audio.voices.empty()) << c.pitch;
    }
}

TEST(AudioEngineMix, AnEndedVoiceMakesRoomForTheNextInTheSameBlock) {
    Engine          e;
    const SoundDef& shortOne = e.sound("Short", 0.2f, 4);
    const SoundDef& longOne = e.sound("Long", 0.1f);
    e.audio.play(&shortOne, 1.0f);
    e.audio.play(&longOne, 1.0f);
    const std::vector<float> out = mixBlock(e.audio, 8);
    // Four samples sound for three frames, so the sum is 0.2 + 0.1 = 0.3 in frames 0 to 2 and then
    // 0.1 alone.
    for (size_t j = 0; j < 8; ++j)
        EXPECT_NEAR(out[2 * j], std::tanh(j < 3 ? 0.3f : 0.1f), 1e-6f) << "frame " << j;
    ASSERT_EQ(e.audio.voices.size(), 1u);
    // Eight frames, eight steps: the second voice is neither skipped nor advanced twice when the
    // first one is removed in the middle of the block.
    EXPECT_EQ(e.audio.voices[0].position, 8.0);
}

TEST(AudioEngineMix, TheLowPassRunsTwoPoles) {
    struct Case {
        float coefficient;
    };
    const Case cases[] = {{0.1f}, {0.5f}, {0.9f}};
    for (const Case& c : cases) {
        Engine          e;
        const SoundDef& s = e.sound("One", 1.0f);
        // The arguments after the sound are the left gain, the right gain and the low-pass
        // coefficient. Different gains show that the channels are not swapped and that both use
        // the same filtered value.
        ASSERT_NE(e.audio.startVoice(&s, 0.25f, 0.5f, c.coefficient), 0u);
        const std::vector<float> out = mixBlock(e.audio, 64);
        // The filter starts from zero, so a constant 1 fades in. With coefficient 0.5 the states
        // are 0.5 and 0.25 after the first frame, 0.75 and 0.5 after the second.
        float state1 = 0.0f, state2 = 0.0f;
        for (size_t j = 0; j < 64; ++j) {
            state1 += c.coefficient * (1.0f - state1);
            // The second pole takes the first one's value from this same frame. Using the previous
            // value would delay the result by a frame, and the first output would be 0 and not the
            // coefficient squared.
            state2 += c.coefficient * (state1 - state2);
            EXPECT_NEAR(out[2 * j], std::tanh(0.25f * state2), 1e-5f) << c.coefficient << " frame " << j;
            EXPECT_NEAR(out[2 * j + 1], std::tanh(0.5f * state2), 1e-5f) << c.coefficient << " frame " << j;
        }
        EXPECT_NEAR(out[0], std::tanh(0.25f * c.coefficient * c.coefficient), 1e-6f);
    }
}

TEST(AudioEngineMix, AFadeOutRampsOver960Frames) {
    Engine          e;
    const SoundDef& s = e.sound("One", 1.0f);
    const uint64_t  key = e.audio.play(&s, 0.5f);
    e.audio.fadeOut(key);
    const std::vector<float> out = mixBlock(e.audio, 1024);
    for (size_t j = 0; j < 1024; ++j) {
        // The first frame still has the full gain, frame 480 half of it and frame 959 the last
        // 1/960. The remaining 64 frames of the block are silent, and the voice is gone by its
        // end.
        const float v = j < 960 ? 0.5f * float(960 - j) / 960.0f : 0.0f;
        ASSERT_NEAR(out[2 * j], std::tanh(v), 1e-6f) << "frame " << j;
    }
    EXPECT_TRUE(e.audio.voices.empty());
}

TEST(AudioEngineMix, MasterVolumeIsClampedToZeroToOne) {
    struct Case {
        float given, kept;
    };
    // NaN ends at 0, the silent end of the range; if it were kept, it would turn the whole mix
    // into NaN.
    const Case cases[] = {{1.7f, 1.0f}, {-0.5f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {kNaN, 0.0f}};
    for (const Case& c : cases) {
        Audio audio;
        audio.setMasterVolume(c.given);
        EXPECT_EQ(audio.masterVolume, c.kept) << c.given;
    }
    EXPECT_EQ(Audio().masterVolume, 0.8f);
}

TEST(AudioEngineMix, FramesMixedCountEveryBlock) {
    Engine e;
    mixBlock(e.audio, 100);
    mixBlock(e.audio, 1024);
    // An empty block is allowed and adds nothing to the count.
    mixBlock(e.audio, 0);
    EXPECT_EQ(e.audio.framesMixed, 1124u);
}

//-----------------------------------------------------------------------------
// Placement
//-----------------------------------------------------------------------------

TEST(AudioEnginePlacement, DistanceRangeAndPan) {
    struct Case {
        const char* name;
        glm::vec3   position;
        float       range;
        bool        plays;
        float       left, right;  // gains
    };
    // Listener at (100, 200) looking along +x, radius 60; the sound's Volume 0.5, played at 2.
    const float r = 60.0f, g = 0.5f * 2.0f;
    // Gains at full pan to the right, in units of g. The angle is 0.4375 pi and not the full half
    // pi, so the far ear still hears about 0.28 g. In the centre the angle is pi / 4, and cos(pi /
    // 4) * 1.4142 is 1, which leaves g unchanged on both sides.
    const float farLeft = std::cos(0.4375f * kPi) * 1.4142f, farRight = std::sin(0.4375f * kPi) * 1.4142f;
    // Falloff starts at the radius and is squared: halfway through the range it is (1 - 0.5)^2 =
    // 0.25, at 0.97 it is 0.03^2 = 0.0009, and from 0.98 on no voice starts. Height does not
    // count. Offsets along z stay centred because the listener looks along x; the 1e9 range leaves
    // practically no falloff, so those cases show the pan alone.
    const Case  cases[] = {
        {"at the listener", {100.0f, 0.0f, 200.0f}, 150.0f, true, g, g},
        {"at the radius, to the side", {100.0f, 0.0f, 200.0f + r}, 150.0f, true, g, g},
        {"high above", {100.0f, 900.0f, 200.0f + r}, 150.0f, true, g, g},
        {"half the range out", {100.0f, 0.0f, 200.0f + r + 75.0f}, 150.0f, true, g * 0.25f, g * 0.25f},
        {"just inside the last 2 %", {100.0f, 0.0f, 200.0f + r + 0.97f * 150.0f}, 150.0f, true, g * 0.0009f, g * 0.0009f},
        {"at radius + 0.98 range", {100.0f, 0.0f, 200.0f + r + 0.98f * 150.0f}, 150.0f, false, 0.0f, 0.0f},
        {"far away", {100.0f, 0.0f, 5000.0f}, 150.0f, false, 0.0f, 0.0f},
        {"range 0 far away is flat", {9000.0f, 0.0f, -4000.0f}, 0.0f, true, 2.0f * 0.5f, 2.0f * 0.5f},
        {"range below 0 is flat", {160.0f, 0.0f, 200.0f}, -5.0f, true, 1.0f, 1.0f},
        {"far right", {100.0f + 2.0f * r, 0.0f, 200.0f}, 1e9f, true, farLeft * g, farRight * g},
        {"far left", {100.0f - 2.0f * r, 0.0f, 200.0f}, 1e9f, true, farRight * g, farLeft * g},
    };
    for (const Case& c : cases) {
        Engine    e;
        SoundDef& s = e.sound("Placed");
        s.volume = 0.5f;
        s.range = c.range;
        // The listener lives on the ground plane: its second coordinate is compared with the
        // sound's z.
        e.audio.setListener({100.0f, 200.0f}, {1.0f, 0.0f}, r);
        e.audio.playAt(&s, c.position, 2.0f);
        ASSERT_EQ(e.audio.voices.size(), c.plays ? 1u : 0u) << c.name;
        if (!c.plays) continue;
        const float tolerance = 1e-4f * std::max(1.0f, g);
        EXPECT_NEAR(e.audio.voices[0].leftGain, c.left, tolerance) << c.name;
        EXPECT_NEAR(e.audio.voices[0].rightGain, c.right, tolerance) << c.name;
        // A coefficient of 1 passes the input through unchanged; these sounds are not muffled, at
        // whatever distance.
        EXPECT_EQ(e.audio.voices[0].lowPass, 1.0f) << c.name;
    }
    // About 0.28 g left and 1.39 g right.
    EXPECT_NEAR(farLeft, 0.28f, 0.005f);
    EXPECT_NEAR(farRight, 1.39f, 0.005f);
}

TEST(AudioEnginePlacement, MuffleLowPassesWithDistance) {
    struct Case {
        float muffle;
        float beyondRadius;  // metres past the radius; range 100
        float cutOff;        // Hz; 0: no filter
    };
    // The cut-off slides from 16000 Hz towards Muffle with the square root of the distance as a
    // fraction of the range. At 50 of 100 it is 16000 * 0.025^0.707, about 1180 Hz. A Muffle above
    // 16000 is lowered to it; the ratio is then 1 and distance no longer matters.
    const Case cases[] = {
        {0.0f, 50.0f, 0.0f},
        {400.0f, 0.0f, 0.0f},  // at the listener: full volume, no filter
        {400.0f, 50.0f, 16000.0f * std::pow(400.0f / 16000.0f, std::sqrt(0.5f))},
        {400.0f, 97.0f, 16000.0f * std::pow(400.0f / 16000.0f, std::sqrt(0.97f))},
        {50000.0f, 50.0f, 16000.0f},  // above 16 kHz counts as 16 kHz
    };
    for (const Case& c : cases) {
        Engine    e;
        SoundDef& s = e.sound("Muffled");
        s.range = 100.0f;
        s.muffle = c.muffle;
        e.audio.setListener({0.0f, 0.0f}, {1.0f, 0.0f}, 10.0f);
        e.audio.playAt(&s, {0.0f, 0.0f, 10.0f + c.beyondRadius}, 1.0f);
        ASSERT_EQ(e.audio.voices.size(), 1u) << c.muffle;
        // The usual one-pole coefficient for a cut-off at 48 kHz: 1180 Hz gives about 0.14 and
        // 16000 Hz about 0.88, so even the highest cut-off still filters. Only the cases without a
        // filter expect exactly 1.
        const float expected = c.cutOff > 0.0f ? 1.0f - std::exp(-2.0f * kPi * c.cutOff / 48000.0f) : 1.0f;
        EXPECT_NEAR(e.audio.voices[0].lowPass, expected, 1e-5f) << c.muffle << " at " << c.beyondRadius;
    }
}

TEST(AudioEnginePlacement, ListenerRadiusIsAtLeastTen) {
    struct Case {
        float given, kept;
    };
    // NaN takes the minimum as well; a NaN radius would spoil each distance worked out from it.
    const Case cases[] = {{5.0f, 10.0f}, {10.0f, 10.0f}, {0.0f, 10.0f}, {-3.0f, 10.0f}, {kNaN, 10.0f}, {90.0f, 90.0f}};
    for (const Case& c : cases) {
        Audio audio;  // acts even when closed
        audio.setListener({1.0f, 2.0f}, {0.0f, -1.0f}, c.given);
        EXPECT_EQ(audio.listenerRadius, c.kept) << c.given;
        EXPECT_EQ(audio.listenerPosition, glm::vec2(1.0f, 2.0f));
        EXPECT_EQ(audio.listenerDirection, glm::vec2(0.0f, -1.0f));
    }
    const Audio made;
    EXPECT_EQ(made.listenerRadius, 60.0f);
    EXPECT_EQ(made.listenerDirection, glm::vec2(1.0f, 0.0f));
}

//-----------------------------------------------------------------------------
// Loop and music
//-----------------------------------------------------------------------------

TEST(AudioEngineLoopAndMusic, TheLoopFadesInToItsTarget) {
    Engine    e;
    SoundDef& hum = e.sound("Hum", 0.5f);
    hum.volume = 0.5f;
    hum.pitch = 2.0f;
    e.audio.setLoop(&hum, 0.7f);
    // The target is the sound's volume times the one given: 0.5 * 0.7 = 0.35.
    EXPECT_FLOAT_EQ(e.audio.loopTarget, 0.35f);
    EXPECT_EQ(e.audio.loopVolume, 0.0f);
    EXPECT_EQ(e.audio.loopVoice.step, 2.0f);
    EXPECT_TRUE(e.audio.loopVoice.loop);
    mixBlock(e.audio, 1024);
    // The ramp covers the whole target in 19200 frames (0.4 s), so after 1024 frames the volume is
    // about 0.0187.
    EXPECT_FLOAT_EQ(e.audio.loopVolume, 0.35f * 1024.0f / 19200.0f);
    // Together with the first block this runs past the end of the ramp; the volume must stop at
    // the target and not overshoot.
    mixBlock(e.audio, 19200);
    EXPECT_FLOAT_EQ(e.audio.loopVolume, 0.35f);
    const std::vector<float> out = mixBlock(e.audio, 4);
    EXPECT_NEAR(out[0], std::tanh(0.5f * 0.35f), 1e-6f);

    e.audio.setLoop(&hum, 1.0f);  // the same sound: no restart
    EXPECT_FLOAT_EQ(e.audio.loopVolume, 0.35f);
    EXPECT_FLOAT_EQ(e.audio.loopTarget, 0.5f);
    // A null sound cuts the loop at once: the clip is dropped and the next block is silent, with
    // no fade as the music has.
    e.audio.setLoop(nullptr, 1.0f);
    EXPECT_EQ(e.audio.loopTarget, 0.0f);
    EXPECT_EQ(e.audio.loopVoice.clip, nullptr);
    EXPECT_EQ(e.audio.loopVoice.step, 1.0f);
    EXPECT_EQ(mixBlock(e.audio, 4)[0], 0.0f);
}

// A 3-sample loop read at any pitch stays inside the clip. The tight clip has no
// room past its samples (the sanitizers catch a read there); the padded one has
// NaN past them, which would turn the output NaN.
TEST(AudioEngineLoopAndMusic, AShortLoopReadsOnlyItsSamples) {
    struct Case {
        float pitch;
        float step;  // after the floor
    };
    const Case               cases[] = {{8.0f, 8.0f}, {3.0f, 3.0f}, {1.5f, 1.5f}, {1.0f, 1.0f}, {0.0f, 0.1f}, {-1.0f, 0.1f}};
    const std::vector<float> samples = {0.1f, 0.3f, 0.2f};
    for (const Case& c : cases)
        for (const bool padded : {false, true}) {
            Engine    e;
            SoundDef& hum = e.sounds.add("Hum");
            hum.pitch = c.pitch;
            std::vector<float> clip = samples;
            if (padded) {
                // Shrinking with resize does not reallocate, so the NaN values stay in the storage
                // right behind the three samples. The moves into putClip and on into the clip hand
                // over that same buffer.
                clip.assign(64, kNaN);
                clip.resize(3);
                std::copy(samples.begin(), samples.end(), clip.begin());
            }
            putClip(e.audio, hum, std::move(clip));
            e.audio.setLoop(&hum, 0.5f);
            EXPECT_EQ(e.audio.loopVoice.step, c.step) << c.pitch;
            e.audio.loopVolume = 0.5f;  // faded in already
            double position = 0.0;
            for (int32_t block = 0; block < 3; ++block) {
                const std::vector<float> out = mixBlock(e.audio, 1000);
                for (size_t j = 0; j < 1000; ++j) {
                    // The loop is two long, not three: the last sample is only interpolated
                    // towards, and position 2 reads as position 0. fmod keeps the fraction and
                    // copes with a step of 8, which passes several laps at once. At pitch 1.5 the
                    // places read are 0, 1.5, 1, 0.5 and then 0 again.
                    if (position >= 2.0) position = std::fmod(position, 2.0);
                    const size_t i = size_t(position);
                    const float  x = samples[i] + (samples[i + 1] - samples[i]) * float(position - double(i));
                    ASSERT_NEAR(out[2 * j], std::tanh(0.5f * x), 1e-5f)
                        << "pitch " << c.pitch << (padded ? " padded" : " tight") << " frame " << j;
                    position += double(c.step);
                }
                EXPECT_GE(e.audio.loopVoice.position, 0.0) << c.pitch;
                // The wrap comes before a read and not after the step, so between blocks the
                // position may lie past the end by up to one step, here at most 8.
                EXPECT_LT(e.audio.loopVoice.position, 2.0 + 8.0) << c.pitch;
            }
        }
}

TEST(AudioEngineLoopAndMusic, MusicPlaysStereoAndStartsAgainAtTheEnd) {
    Engine    e;
    SoundDef& m = e.sounds.add("Music");
    m.volume = 0.5f;
    // The channels have opposite signs, so swapping them would show as a wrong sign and mixing
    // them down to mono would give silence.
    putClip(e.audio, m, {0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f}, 2);  // three frames
    e.audio.setMusic(&m, 0.8f);
    EXPECT_FLOAT_EQ(e.audio.musicTarget, 0.4f);
    EXPECT_EQ(e.audio.musicVolume, 0.0f);
    e.audio.musicVolume = 0.4f;
    const std::vector<float> out = mixBlock(e.audio, 7);
    // Unlike the short loop, music plays its last frame in full before starting over: the frames
    // run 0, 1, 2, 0, 1, 2, 0, which leaves the position at 1.
    const float              left[] = {0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f};
    for (size_t j = 0; j < 7; ++j) {
        EXPECT_NEAR(out[2 * j], std::tanh(0.4f * left[j]), 1e-6f) << j;
        EXPECT_NEAR(out[2 * j + 1], std::tanh(-0.4f * left[j]), 1e-6f) << j;
    }
    EXPECT_EQ(e.audio.musicVoice.position, 1.0);

    // Fewer than 5 samples: silent.
    SoundDef& tiny = e.sounds.add("Tiny");
    putClip(e.audio, tiny, {0.5f, 0.5f, 0.5f, 0.5f}, 2);
    e.audio.setMusic(&tiny, 1.0f);
    // Full volume, so the silence below comes from the clip's length and not from the fade-in.
    e.audio.musicVolume = 1.0f;
    EXPECT_EQ(mixBlock(e.audio, 4)[0], 0.0f);
}

TEST(AudioEngineLoopAndMusic, MusicToNoneAndBackWithinASecondResumes) {
    Engine    e;
    SoundDef& m = e.sounds.add("Music");
    SoundDef& other = e.sounds.add("Other");
    putClip(e.audio, m, constant(2 * 100000, 0.1f), 2);
    putClip(e.audio, other, constant(2 * 100000, 0.1f), 2);
    e.audio.setMusic(&m, 1.0f);
    mixFrames(e.audio, 48000);
    ASSERT_EQ(e.audio.musicVoice.position, 48000.0);
    e.audio.setMusic(nullptr, 1.0f);
    EXPECT_EQ(e.audio.musicTarget, 0.0f);
    // Only the target went to 0. The engine still holds the sound while it fades, which lets the
    // next setMusic see that it is the same one and go on from its place.
    EXPECT_EQ(e.audio.musicSound, &m);
    mixFrames(e.audio, 24000);
    const double place = e.audio.musicVoice.position;
    const float  volume = e.audio.musicVolume;
    EXPECT_EQ(place, 72000.0) << "still heard while it fades";
    EXPECT_GT(volume, 0.001f);
    e.audio.setMusic(&m, 1.0f);
    EXPECT_EQ(e.audio.musicVoice.position, place);
    EXPECT_EQ(e.audio.musicVolume, volume);
    EXPECT_EQ(e.audio.musicTarget, 1.0f);
    // A different sound does not take over place or volume; it starts from the beginning and fades
    // in from silence.
    e.audio.setMusic(&other, 1.0f);
    EXPECT_EQ(e.audio.musicVoice.position, 0.0);
    EXPECT_EQ(e.audio.musicVolume, 0.0f);
}

//-----------------------------------------------------------------------------
// Capture
//-----------------------------------------------------------------------------

TEST(AudioEngineCapture, StopsPastTheLimitPlusOneBlockUntilEmptied) {
    Engine e;
    e.audio.setCapture(true);
    const int32_t blockBytes = 1024 * 8;
    // The limit rounded up to whole blocks, then counted in floats. With a limit of 10000 bytes it
    // would be 2 blocks of 8192, or 4096 floats. Capture is thus checked before a block and not in
    // the middle of one, so the buffer may pass the limit by less than a block.
    const size_t  full = (kCaptureLimitBytes + blockBytes - 1) / blockBytes * blockBytes / sizeof(float);
    // The callback is called directly, with no stream. 480 blocks are 3932160 bytes, more than the
    // capture takes, so the later ones are mixed but not kept.
    for (int32_t i = 0; i < 480; ++i) Audio::mixCallback(&e.audio, nullptr, blockBytes, blockBytes);
    EXPECT_EQ(e.audio.captureBuffer.size(), full);
    EXPECT_GE(e.audio.captureBuffer.size() * sizeof(float), kCaptureLimitBytes);
    EXPECT_LT(e.audio.captureBuffer.size() * sizeof(float), kCaptureLimitBytes + blockBytes);
    EXPECT_EQ(e.audio.framesMixed, 480u * 1024u) << "the mix goes on";
    // Turning capture on again empties the buffer, which also makes room for it to go on.
    e.audio.setCapture(true);
    EXPECT_TRUE(e.audio.captureBuffer.empty());
    Audio::mixCallback(&e.audio, nullptr, blockBytes, blockBytes);
    EXPECT_EQ(e.audio.captureBuffer.size(), 2048u);
    e.audio.setCapture(false);
    Audio::mixCallback(&e.audio, nullptr, blockBytes, blockBytes);
    EXPECT_TRUE(e.audio.captureBuffer.empty());
}

TEST(AudioEngineCapture, TheCallbackMixesWholeFramesOnly) {
    struct Case {
        int      bytes;
        uint64_t frames;
    };
    // A frame is 8 bytes, two floats. 15 bytes give one frame and the remaining 7 are ignored;
    // zero and negative requests mix nothing.
    const Case cases[] = {{0, 0}, {-8, 0}, {7, 0}, {8, 1}, {15, 1}, {8192, 1024}};
    for (const Case& c : cases) {
        Engine          e;
        const SoundDef& s = e.sound("S", 0.5f);
        e.audio.setCapture(true);
        e.audio.play(&s, 1.0f);
        Audio::mixCallback(&e.audio, nullptr, c.bytes, c.bytes);
        EXPECT_EQ(e.audio.framesMixed, c.frames) << c.bytes;
        ASSERT_EQ(e.audio.captureBuffer.size(), c.frames * 2) << c.bytes;
        for (const float v : e.audio.captureBuffer) EXPECT_NEAR(v, std::tanh(0.5f), 1e-6f) << c.bytes;
    }
}

//-----------------------------------------------------------------------------
// Device
//-----------------------------------------------------------------------------

// The driver both in the process's environment and in SDL's own copy of it, which
// SDL takes once and never reads again.
class ScopedAudioDriver {
public:
    explicit ScopedAudioDriver(const char* driver) : sdl_(driver), env_("SDL_AUDIO_DRIVER", driver) {}

private:
    // SDL's copy, set first and restored last.
    struct SdlCopy {
        std::string old;
        bool        had = false;
        explicit SdlCopy(const char* driver) {
            // This first call may be the one where SDL takes its copy of the environment, so it
            // has to come before the process's variable is changed; otherwise the test's driver
            // would be saved as the old value.
            if (const char* value = SDL_GetEnvironmentVariable(SDL_GetEnvironment(), "SDL_AUDIO_DRIVER")) {
                // Kept apart from the text so that an unset variable is unset again and not left
                // behind as an empty one.
                had = true;
                old = value;
            }
            SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "SDL_AUDIO_DRIVER", driver, true);
        }
        ~SdlCopy() {
            if (had)
                SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "SDL_AUDIO_DRIVER", old.c_str(), true);
            else
                SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), "SDL_AUDIO_DRIVER");
        }
        // A copy would restore the variable a second time, perhaps in the middle of another test.
        SdlCopy(const SdlCopy&) = delete;
        SdlCopy& operator=(const SdlCopy&) = delete;
    };
    // The order of these two members matters: members are built in the order declared and
    // destroyed in reverse, whatever the initializer list says.
    SdlCopy         sdl_;
    test::ScopedEnv env_;
};

uint64_t framesMixedNow(const Audio& audio) {
    // With a device open, SDL mixes on its own thread, so the count is read under the engine's
    // lock.
    std::lock_guard<std::mutex> guard(audio.lock);
    return audio.framesMixed;
}

// Polls until the device has mixed more than `beyond` frames, for a few seconds at most.
bool mixesBeyond(const Audio& audio, uint64_t beyond) {
    // 300 waits of 10 ms are about 3 seconds. It returns as soon as the count has moved, so only a
    // device that does not run costs the full time.
    for (int32_t i = 0; i < 300; ++i) {
        if (framesMixedNow(audio) > beyond) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(AudioEngineDevice, TheDummyDriverOpensAndMixes) {
    // Declared before the engine so that it is in place when open starts SDL's audio and is
    // destroyed only after the engine.
    const ScopedAudioDriver driver("dummy");
    Audio                   audio;
    Sounds                  sounds;
    const SoundDef&         s = sounds.add("S");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(audio.open());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(audio.stream, nullptr);
    EXPECT_TRUE(audio.running());
    // Put in the cache before the first play, so the sound's file, which does not exist, is not
    // looked for.
    putClip(audio, s, constant(48000, 0.5f));
    EXPECT_EQ(audio.play(&s, 1.0f), 1u);
    ASSERT_TRUE(mixesBeyond(audio, 0));
    const uint64_t first = framesMixedNow(audio);
    EXPECT_TRUE(mixesBeyond(audio, first)) << "frames mixed keep growing";
    audio.close();
    EXPECT_EQ(audio.stream, nullptr);
    EXPECT_FALSE(audio.running());
    EXPECT_TRUE(audio.voices.empty());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the subsystem is quit with the stream";
    const uint64_t closed = framesMixedNow(audio);
    // Time enough for a device thread that was still running to mix again; the count must stay as
    // it was after close.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(framesMixedNow(audio), closed);
}

TEST(AudioEngineDevice, AMissingDriverLeavesTheGameSilent) {
    const ScopedAudioDriver driver("no-such-driver");
    Audio                   audio;
    Sounds                  sounds;
    const SoundDef&         s = sounds.add("S");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(audio.open());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(said.starts_with("audio: ")) << said;
    EXPECT_TRUE(said.ends_with(" (continuing without sound)\n")) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_GT(said.size(), std::string("audio:  (continuing without sound)\n").size()) << "SDL's reason is given";
    EXPECT_EQ(audio.stream, nullptr);
    EXPECT_FALSE(audio.running());
    // With the clip in the cache, the 0 from play comes from the missing device and not from a
    // missing file.
    putClip(audio, s, constant(480, 0.5f));
    EXPECT_EQ(audio.play(&s, 1.0f), 0u);
    EXPECT_TRUE(audio.voices.empty());
    // A failed open must not leave the audio subsystem started, or later tests would begin with it
    // already running.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

}  // namespace bkn::audio_engine_test

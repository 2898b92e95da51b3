// Sound clips: WAVE and Ogg files decoded to 48000 Hz, trimmed, faded and cached
// by file and trimming; a file that fails gives one line and an empty clip.

#include <gtest/gtest.h>

#include <SDL3/SDL_init.h>

#include "base/numbers.h"
#include "data/sound_def.h"
#include "game/audio.h"
#include "test_support.h"

namespace bkn::audio_clips_test {

namespace fs = std::filesystem;

// A WAVE file: PCM of 8 or 16 bits, or 32-bit floats.
struct Wave {
    // The defaults describe mono floats at the mix rate, which need neither resampling nor mixing
    // when one channel is asked for, so a test names just the fields it is about.
    int32_t            rate = kMixRate;
    int32_t            channels = 1;
    int32_t            bits = 32;  // 8, 16 or 32 (floats)
    std::vector<float> samples{};  // interleaved, -1..1
    // Lets a test make a long file without filling samples; waveBytes appends these frames as raw
    // bytes.
    int64_t            silence = 0;  // frames of silence after the samples
};

void putLittle(std::string& bytes, uint64_t value, int32_t size) {
    // Low byte first, and bits above size bytes are dropped: 44100 (0xAC44) in 4 bytes becomes 44
    // AC 00 00.
    for (int32_t i = 0; i < size; ++i) bytes.push_back(char((value >> (8 * i)) & 0xFFu));
}

std::string waveBytes(const Wave& wave) {
    const int64_t sampleBytes = wave.bits / 8;
    // Samples already holds one value per channel, while silence counts frames, so only silence is
    // multiplied by the channels.
    const int64_t dataBytes = (int64_t(wave.samples.size()) + wave.silence * wave.channels) * sampleBytes;
    std::string   data;
    data.reserve(size_t(dataBytes));
    for (const float v : wave.samples) {
        if (wave.bits == 8) {
            // WAVE stores 8-bit samples unsigned around 128: -1 becomes 1, 0 becomes 128 and 1
            // becomes 255.
            putLittle(data, uint64_t(128 + std::lround(v * 127.0f)), 1);
        } else if (wave.bits == 16) {
            // Full scale would be 32768, one more than 16 bits can hold, so 1 is clamped to 32767;
            // -1 gives -32768 and 0.5 gives 16384. The cast through uint16_t keeps the two's
            // complement bits and stops the sign from spreading into the wider value.
            putLittle(data, uint64_t(uint16_t(int16_t(std::clamp(std::lround(v * 32768.0f), -32768L, 32767L)))), 2);
        } else {
            uint32_t raw = 0;
            // Copies the float's bits; a cast would convert the value instead.
            std::memcpy(&raw, &v, 4);
            putLittle(data, raw, 4);
        }
    }
    // Silence is the middle of the range, which is 128 for unsigned 8-bit samples and zero bytes
    // for the other two formats.
    data.append(size_t(wave.silence * wave.channels * sampleBytes), wave.bits == 8 ? char(128) : char(0));

    std::string bytes = "RIFF";
    // The RIFF size counts what follows it: "WAVE" (4), the fmt chunk's head and body (8 + 16),
    // the data chunk's head (8) and the data. The whole file is 8 bytes longer, 44 + dataBytes.
    putLittle(bytes, uint64_t(4 + 8 + 16 + 8 + dataBytes), 4);
    bytes += "WAVEfmt ";
    putLittle(bytes, 16, 4);
    putLittle(bytes, wave.bits == 32 ? 3 : 1, 2);  // IEEE float or PCM
    putLittle(bytes, uint64_t(wave.channels), 2);
    putLittle(bytes, uint64_t(wave.rate), 4);
    putLittle(bytes, uint64_t(wave.rate * wave.channels * sampleBytes), 4);
    putLittle(bytes, uint64_t(wave.channels * sampleBytes), 2);
    putLittle(bytes, uint64_t(wave.bits), 2);
    bytes += "data";
    putLittle(bytes, uint64_t(dataBytes), 4);
    return bytes + data;
}

std::string writeFile(const test::TempDir& dir, const std::string& name, const std::string& bytes) {
    const std::string path = (dir.path() / name).string();
    std::ofstream     out(path, std::ios::binary);
    // The stream is closed when the function returns, so the bytes are written out before a caller
    // opens the path.
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}

std::string writeWave(const test::TempDir& dir, const std::string& name, const Wave& wave) {
    return writeFile(dir, name, waveBytes(wave));
}

// frames of one value in every channel
std::vector<float> constant(int64_t frames, int32_t channels, float value) {
    return std::vector<float>(size_t(frames * channels), value);
}

SoundDef soundOf(const std::string& path, float start = 0.0f, float length = 0.0f, float fadeOut = 0.0f) {
    // Zero for start, length and fadeOut means an untrimmed clip without a fade-out; the short
    // edge fade at the end still applies.
    SoundDef sound;
    sound.id = "T";
    sound.files = {path};
    sound.start = start;
    sound.length = length;
    sound.fadeOut = fadeOut;
    return sound;
}

// A clip asked for with what it printed on standard error.
struct Loaded {
    std::shared_ptr<const Audio::Clip> clip;
    std::string                        printed;
};

Loaded load(Audio& audio, const SoundDef& sound, int32_t channels) {
    // The capture covers just the getClip call and must be ended before the next one starts, as
    // gtest allows one capture of standard error at a time.
    testing::internal::CaptureStderr();
    Loaded loaded;
    loaded.clip = audio.getClip(&sound, channels, 0);
    loaded.printed = testing::internal::GetCapturedStderr();
    return loaded;
}

std::string shippedSound(const std::string& name) { return test::shippedDataDir() + "/sounds/" + name; }

// The Ogg page checksum: CRC-32 of polynomial 0x04c11db7, unreflected, from 0.
uint32_t oggCrc(const std::string& page) {
    uint32_t crc = 0;
    for (const unsigned char byte : page) {
        // The byte enters at the top and its bits leave from the highest down. patchOggPage must
        // clear the checksum field before calling this, because the sum is defined over a page
        // whose own field is zero.
        crc ^= uint32_t(byte) << 24;
        for (int32_t bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

// The start of every page of an Ogg file.
std::vector<size_t> oggPages(const std::string& bytes) {
    std::vector<size_t> pages;
    // A page has 27 fixed bytes, the last of them the number of segments, then one length byte per
    // segment, then the body. Two segments of 255 and 10 make 27 + 2 + 265 = 294 bytes to the next
    // page. The walk ends at the first place that does not begin with "OggS" or has fewer than 27
    // bytes left.
    for (size_t at = 0; at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0;) {
        pages.push_back(at);
        const size_t segments = uint8_t(bytes[at + 26]);
        size_t       body = 0;
        for (size_t i = 0; i < segments; ++i) body += uint8_t(bytes[at + 27 + i]);
        at += 27 + segments + body;
    }
    return pages;
}

// Writes value at the offset in the page and mends the page's checksum.
void patchOggPage(std::string& bytes, size_t page, size_t offset, uint64_t value, int32_t size) {
    // The value goes in low byte first, as Ogg and Vorbis store their numbers. It has to be in
    // place before the checksum is computed.
    for (int32_t i = 0; i < size; ++i) bytes[page + offset + size_t(i)] = char((value >> (8 * i)) & 0xFFu);
    const size_t segments = uint8_t(bytes[page + 26]);
    size_t       length = 27 + segments;
    for (size_t i = 0; i < segments; ++i) length += uint8_t(bytes[page + 27 + i]);
    // Bytes 22 to 25 are the checksum field itself. Left at the old sum, they would enter the new
    // one, and the decoder would reject the page before the patched value could be tested.
    for (size_t i = 22; i < 26; ++i) bytes[page + i] = 0;
    const uint32_t crc = oggCrc(bytes.substr(page, length));
    for (size_t i = 0; i < 4; ++i) bytes[page + 22 + i] = char((crc >> (8 * i)) & 0xFFu);
}

//-----------------------------------------------------------------------------
// Decoding
//-----------------------------------------------------------------------------

TEST(AudioClipDecoding, ChannelsAreMixedDownOrUp) {
    struct Case {
        std::vector<float> frame;  // one source frame
        int32_t            wanted;
        std::vector<float> expected;
    };
    // Mono is the mean of all source channels: (0.5 - 0.25) / 2 = 0.125, and the four-channel
    // frame sums to 2, giving 0.5. Stereo from four channels takes the first two and drops the
    // rest. The values are exact in binary, so they can be compared without a tolerance.
    const Case cases[] = {
        {{0.25f}, 1, {0.25f}},
        {{0.25f}, 2, {0.25f, 0.25f}},
        {{0.5f, -0.25f}, 1, {0.125f}},
        {{0.5f, -0.25f}, 2, {0.5f, -0.25f}},
        {{0.5f, -0.25f, 0.75f, 1.0f}, 1, {0.5f}},
        {{0.5f, -0.25f, 0.75f, 1.0f}, 2, {0.5f, -0.25f}},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        const int32_t channels = int32_t(c.frame.size());
        SCOPED_TRACE(std::to_string(channels) + " to " + std::to_string(c.wanted));
        Wave wave{.channels = channels};
        for (int32_t f = 0; f < 1000; ++f) wave.samples.insert(wave.samples.end(), c.frame.begin(), c.frame.end());
        const SoundDef sound = soundOf(writeWave(dir, "c" + std::to_string(channels) + ".wav", wave));
        // A new Audio per case starts with an empty cache, so the file is decoded again although
        // two cases share its name.
        Audio          audio;
        const Loaded   loaded = load(audio, sound, c.wanted);
        EXPECT_EQ(loaded.printed, "");
        ASSERT_EQ(loaded.clip->channels, c.wanted);
        ASSERT_EQ(loaded.clip->samples.size(), size_t(1000 * c.wanted));
        // The last 240 frames, 5 ms at 48000 Hz, belong to the end fade and would not equal the
        // source value.
        for (int32_t f = 0; f < 1000 - 240; ++f)
            for (int32_t k = 0; k < c.wanted; ++k)
                ASSERT_EQ(loaded.clip->samples[size_t(f * c.wanted + k)], c.expected[size_t(k)]) << "frame " << f;
        EXPECT_EQ(loaded.clip->samples.back(), 0.0f);  // the end fade
    }
}

TEST(AudioClipDecoding, StereoAt44100AskedAsMonoIsTheMeanAt48000) {
    // Left a 300 Hz tone, right a constant: the mean is half of each.
    Wave wave{.rate = 44100, .channels = 2, .bits = 16};
    // 4410 frames at 44100 Hz last 0.1 s, which is 4800 frames at the mix rate.
    for (int32_t f = 0; f < 4410; ++f) {
        wave.samples.push_back(0.5f * float(std::sin(2.0 * kPiDouble * 300.0 * f / 44100.0)));
        wave.samples.push_back(0.25f);
    }
    test::TempDir  dir;
    const SoundDef sound = soundOf(writeWave(dir, "stereo.wav", wave));
    // Conversion and resampling need no SDL_Init.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    struct Case {
        int32_t wanted;
        double  toneShare;  // of the left tone in each output channel
        double  constant;
    };
    // The mean of a tone of height 0.5 and a constant of 0.25 is half the tone plus 0.125. Asked
    // for as stereo, the two sides must stay apart.
    const Case cases[] = {{1, 0.5, 0.125}, {2, 1.0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        Audio        audio;
        const Loaded loaded = load(audio, sound, c.wanted);
        EXPECT_EQ(loaded.printed, "");
        const int64_t frames = int64_t(loaded.clip->samples.size()) / c.wanted;
        EXPECT_NEAR(double(frames), 4800.0, 2.0);
        // The compared range leaves out both ends of the clip; the last 400 frames include the 240
        // of the end fade.
        for (int64_t f = 100; f < frames - 400; ++f) {
            const double tone = 0.5 * std::sin(2.0 * kPiDouble * 300.0 * double(f) / 48000.0);
            const float* at = loaded.clip->samples.data() + f * c.wanted;
            if (c.wanted == 1) {
                ASSERT_NEAR(at[0], c.toneShare * tone + c.constant, 0.01) << "frame " << f;
            } else {
                ASSERT_NEAR(at[0], tone, 0.01) << "frame " << f;
                ASSERT_NEAR(at[1], 0.25, 0.01) << "frame " << f;
            }
        }
    }
}

TEST(AudioClipDecoding, ResampleClipToTheMixRate) {
    struct Case {
        int32_t     rate;
        int64_t     frames;
        int32_t     channels;
        int64_t     expectedFrames;  // -1: fails
    };
    // The expected count is frames x 48000 / rate: 2205 at 22050 Hz give 4800, and 960 at 96000 Hz
    // give 480. A rate of 0 has to fail with a message.
    const Case cases[] = {
        {48000, 480, 1, 480}, {24000, 240, 2, 480}, {96000, 960, 1, 480}, {22050, 2205, 1, 4800}, {0, 100, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        const std::vector<float> in = constant(c.frames, c.channels, 0.5f);
        std::vector<float>       out;
        std::string              error;
        const bool ok = resampleClip(in, c.frames, c.channels, c.rate, c.channels, out, error);
        if (c.expectedFrames < 0) {
            EXPECT_FALSE(ok);
            // Finding the text at position 0 makes this a test of the prefix; what follows it is
            // left open.
            EXPECT_EQ(error.rfind("resample failed: ", 0), 0u) << error;
            continue;
        }
        ASSERT_TRUE(ok) << error;
        EXPECT_NEAR(double(out.size()) / c.channels, double(c.expectedFrames), 2.0);
        // The middle sample is away from both ends, where a resampler has fewer neighbours to work
        // with.
        EXPECT_NEAR(out[out.size() / 2], 0.5f, 0.01f);
    }
    // A frame count past the samples reads only what is there.
    std::vector<float> out;
    std::string        error;
    // The call claims 1000 frames but passes 20 floats, which are 10 stereo frames. The rate stays
    // the same, so 10 mono samples come out.
    ASSERT_TRUE(resampleClip(constant(10, 2, 0.5f), 1000, 2, kMixRate, 1, out, error));
    EXPECT_EQ(out.size(), 10u);
}

TEST(AudioClipDecoding, ShippedOggFiles) {
    // Every shipped Ogg file decodes, the four-channel music as two channels too.
    Audio audio;
    for (const auto& entry : fs::directory_iterator(test::shippedDataDir() + "/sounds")) {
        if (entry.path().extension() != ".ogg") continue;
        SCOPED_TRACE(entry.path().string());
        for (const int32_t channels : {1, 2}) {
            const Loaded loaded = load(audio, soundOf(entry.path().string()), channels);
            EXPECT_EQ(loaded.printed, "");
            // More than a tenth of a second per channel, so a decoder that stops after the first
            // few packets is noticed.
            EXPECT_GT(loaded.clip->samples.size(), size_t(kMixRate / 10 * channels));
            EXPECT_EQ(loaded.clip->samples.size() % size_t(channels), 0u);
        }
    }
    // 7056 frames at 22050 Hz are 15360 at 48000 Hz; a copy named in capitals decodes as Ogg.
    test::TempDir  dir;
    const SoundDef shipped = soundOf(shippedSound("error.ogg"));
    const SoundDef capitals = soundOf(writeFile(dir, "X.OGG", test::fileBytes(shippedSound("error.ogg"))));
    const Loaded   original = load(audio, shipped, 1);
    const Loaded   copy = load(audio, capitals, 1);
    EXPECT_EQ(copy.printed, "");
    EXPECT_NEAR(double(original.clip->samples.size()), 15360.0, 2.0);
    EXPECT_EQ(copy.clip->samples, original.clip->samples);
    // The copy has another path and so its own cache entry; equal samples are then the result of a
    // second decoding and not of a shared clip.
    EXPECT_NE(copy.clip, original.clip);
    // Compares by absolute value since the peak may be negative. The bounds below rule out a
    // silent clip and one scaled past full range.
    const float loudest = std::abs(*std::max_element(copy.clip->samples.begin(), copy.clip->samples.end(),
                                                     [](float a, float b) { return std::abs(a) < std::abs(b); }));
    EXPECT_GT(loudest, 0.05f);
    EXPECT_LE(loudest, 1.0f);
}

//-----------------------------------------------------------------------------
// Trimming and fades
//-----------------------------------------------------------------------------

TEST(AudioClipTrimming, StartAndLength) {
    // 0.1 s of 0.5 at 48000 Hz: 4800 frames.
    test::TempDir     dir;
    const std::string path = writeWave(dir, "tenth.wav", {.samples = constant(4800, 1, 0.5f)});
    struct Case {
        float   start;
        float   length;
        int64_t frames;  // 0: nothing is left
    };
    // Negative values count as 0, and a huge Length is cut to what is left after Start. Fractions
    // of a frame are dropped: a Length of 1.5 frames becomes 1, which is too short to keep, while
    // 2.5 becomes 2, which is kept. 1e12 s is about 4.8e16 frames, far past 32 bits, so the
    // conversion must not wrap.
    const Case cases[] = {
        {0.0f, 0.0f, 4800},      {0.05f, 0.0f, 2400},    {0.0f, 0.05f, 2400},    {0.05f, 0.025f, 1200},
        {-1.0f, 0.0f, 4800},     {0.0f, -1.0f, 4800},    {0.0f, 1e12f, 4800},    {0.05f, 1e12f, 2400},
        {0.1f, 0.0f, 0},         {1.0f, 0.0f, 0},        {1e12f, 0.0f, 0},       {1e12f, 1e12f, 0},
        {0.0f, 1.5f / 48000.0f, 0}, {0.05f, 1.5f / 48000.0f, 0}, {0.0f, 2.5f / 48000.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.length));
        Audio          audio;
        const SoundDef sound = soundOf(path, c.start, c.length);
        const Loaded   loaded = load(audio, sound, 1);
        if (c.frames == 0) {
            EXPECT_EQ(loaded.printed, "audio: " + path + ": Start/Length leave no audio\n");
            // An empty clip stays in the cache as well, so it must not hold on to the decoded
            // buffer.
            EXPECT_EQ(loaded.clip->samples.capacity(), 0u);
            continue;
        }
        EXPECT_EQ(loaded.printed, "");
        ASSERT_EQ(int64_t(loaded.clip->samples.size()), c.frames);
        // The cache keeps no room for the part that was cut away.
        EXPECT_EQ(loaded.clip->samples.capacity(), loaded.clip->samples.size());
        // A clip cut from a longer file fades in; one from the file's start does not.
        EXPECT_EQ(loaded.clip->samples.front(), c.start > 0.0f ? 0.0f : 0.5f);
    }
}

TEST(AudioClipTrimming, EdgeFades) {
    struct Case {
        int64_t fileFrames;
        float   start;
        int64_t frames;  // left after Start
        int64_t fade;    // frames of each edge fade
        bool    fadesIn;
    };
    // An edge fade is 240 frames or half the clip, whichever is less: 479 gives 239 and 3 gives 1.
    // A Start of 0.0625 s is exactly 3000 frames, so 10000 leave 7000 and 3400 leave 400.
    const Case cases[] = {
        {100, 0.0f, 100, 50, false},        {10000, 0.0f, 10000, 240, false}, {479, 0.0f, 479, 239, false},
        {10000, 0.0625f, 7000, 240, true},  {3400, 0.0625f, 400, 200, true},  {3, 0.0f, 3, 1, false},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fileFrames) + " from " + std::to_string(c.start));
        const std::string path = writeWave(dir, std::to_string(c.fileFrames) + ".wav",
                                           {.channels = 2, .samples = constant(c.fileFrames, 2, 1.0f)});
        Audio             audio;
        const Loaded      loaded = load(audio, soundOf(path, c.start), 2);
        ASSERT_EQ(loaded.printed, "");
        ASSERT_EQ(int64_t(loaded.clip->samples.size()), c.frames * 2);
        for (int64_t f = 0; f < c.frames; ++f) {
            const int64_t fromEnd = c.frames - 1 - f;
            // The last frame is exactly 0 and the gain rises by 1 / fade per frame going back.
            // With 3 frames and a fade of 1 the gains are 1, 1, 0.
            float         gain = fromEnd < c.fade ? float(fromEnd) / float(c.fade) : 1.0f;
            // The fade-in mirrors it and starts at 0. As a fade is at most half the clip, the two
            // ramps do not overlap.
            if (c.fadesIn && f < c.fade) gain *= float(f) / float(c.fade);
            ASSERT_FLOAT_EQ(loaded.clip->samples[size_t(f * 2)], gain) << "frame " << f;
            ASSERT_FLOAT_EQ(loaded.clip->samples[size_t(f * 2 + 1)], gain) << "frame " << f;
        }
    }
}

TEST(AudioClipTrimming, FadeOut) {
    // 0.2 s of 1: 9600 frames.
    test::TempDir     dir;
    const std::string path = writeWave(dir, "fifth.wav", {.samples = constant(9600, 1, 1.0f)});
    struct Case {
        float   fadeOut;
        int64_t frames;  // of the quadratic fade
    };
    // A fade longer than the clip is cut to its 9600 frames, 0.1 s is 4800 frames, and zero or
    // less means no fade-out.
    const Case cases[] = {{0.5f, 9600}, {1e12f, 9600}, {0.1f, 4800}, {0.0f, 0}, {-1.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fadeOut);
        Audio        audio;
        const Loaded loaded = load(audio, soundOf(path, 0.0f, 0.0f, c.fadeOut), 1);
        ASSERT_EQ(loaded.printed, "");
        ASSERT_EQ(loaded.clip->samples.size(), 9600u);
        for (int64_t f = 0; f < 9600; ++f) {
            const int64_t i = 9600 - 1 - f;
            // The end fade applies even when there is a fade-out, and the two gains multiply. With
            // 4800 fade frames, i = 2400 gives 0.5 squared, or 0.25. At i = 120 the edge gives 0.5
            // and the fade-out 0.025 squared, together 0.0003125.
            double        gain = i < 240 ? double(float(i) / 240.0f) : 1.0;
            if (i < c.frames) gain *= (double(i) / double(c.frames)) * (double(i) / double(c.frames));
            ASSERT_NEAR(loaded.clip->samples[size_t(f)], gain, 1e-6) << "frame " << f;
        }
    }
}

//-----------------------------------------------------------------------------
// The cache
//-----------------------------------------------------------------------------

TEST(AudioClipCache, EachFileAndTrimmingOnce) {
    test::TempDir     dir;
    const std::string path = writeWave(dir, "second.wav", {.samples = constant(48000, 1, 0.5f)});
    const SoundDef    whole = soundOf(path);
    const SoundDef    again = soundOf(path);
    const SoundDef    half = soundOf(path, 0.5f);
    Audio             audio;
    const auto        first = audio.getClip(&whole, 1, 0);
    const auto        cut = audio.getClip(&half, 1, 0);
    ASSERT_EQ(audio.clipCache.size(), 2u);
    // The key begins with the path and Start and ends with the channel count asked for. Whatever
    // changes the samples has to be part of it, or two sounds would share a wrong clip.
    EXPECT_EQ(audio.clipCache.at(path + "|0|0|0|1"), first);
    EXPECT_EQ(audio.clipCache.at(path + "|0.5|0|0|1"), cut);
    EXPECT_EQ(first->samples.size(), 48000u);
    EXPECT_EQ(cut->samples.size(), 24000u);
    // The same file and values share one clip; a variant past the last is the last.
    EXPECT_EQ(audio.getClip(&again, 1, 0), first);
    // The sound has one file, so variant 7 falls back to that file and finds the entry already
    // made for variant 0.
    EXPECT_EQ(audio.getClip(&whole, 1, 7), first);
    const auto stereo = audio.getClip(&whole, 2, 0);
    EXPECT_EQ(stereo->channels, 2);
    // Stereo is decoded into an entry of its own and leaves the mono clip as it was.
    EXPECT_EQ(audio.clipCache.size(), 3u);
    // A sound without files gives an uncached empty clip.
    SoundDef none;
    none.id = "T";
    EXPECT_TRUE(audio.getClip(&none, 1, 0)->samples.empty());
    EXPECT_EQ(audio.clipCache.size(), 3u);
}

//-----------------------------------------------------------------------------
// Faults
//-----------------------------------------------------------------------------

TEST(AudioClipFaults, FailingFilePrintsOnce) {
    test::TempDir dir;
    // A well-formed file of 44 bytes with no frames: it decodes, and then fails for having nothing
    // left to play.
    const Wave    noData{};
    struct Case {
        std::string name;
        std::string bytes;    // empty: no file
        std::string printed;  // after "audio: " and the path; empty: SDL's text after ": "
    };
    // The extension picks the decoder in either case of letters. Missing and broken Ogg files
    // print the same line, and an MP3 name gives its message whether or not the file exists. Other
    // names, even without an extension, go to SDL, whose wording is not fixed here.
    const Case cases[] = {
        {"missing.wav", "", ""},
        {"junk.wav", "not a wave", ""},
        {"noext", "not a wave either", ""},
        {"junk.ogg", "not an ogg", ": not a readable Ogg Vorbis file"},
        {"missing.OGG", "", ": not a readable Ogg Vorbis file"},
        {"song.mp3", "ID3", ": Media Foundation is not installed (Windows N edition?)"},
        {"SONG.MP3", "", ": Media Foundation is not installed (Windows N edition?)"},
        {"silent.wav", waveBytes(noData), ": Start/Length leave no audio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.bytes.empty() ? (dir.path() / c.name).string() : writeFile(dir, c.name, c.bytes);
        const SoundDef    sound = soundOf(path);
        Audio             audio;
        const Loaded      first = load(audio, sound, 1);
        if (c.printed.empty()) {
            const std::string head = "audio: " + path + ": ";
            EXPECT_EQ(first.printed.rfind(head, 0), 0u) << first.printed;
            // Past the prefix there must be more than the newline, so some reason is given.
            EXPECT_GT(first.printed.size(), head.size() + 1);
            EXPECT_EQ(std::count(first.printed.begin(), first.printed.end(), '\n'), 1);
            EXPECT_EQ(first.printed.back(), '\n');
        } else {
            EXPECT_EQ(first.printed, "audio: " + path + c.printed + "\n");
        }
        EXPECT_TRUE(first.clip->samples.empty());
        // A failed load still returns a clip with the channel count asked for, so a caller gets an
        // object and not null.
        EXPECT_EQ(first.clip->channels, 1);
        // The failure is cached too: the second request returns the same empty clip without trying
        // the file again, which is why nothing more is printed.
        const Loaded later = load(audio, sound, 1);
        EXPECT_EQ(later.printed, "");
        EXPECT_EQ(later.clip, first.clip);
        EXPECT_EQ(audio.clipCache.size(), 1u);
    }
}

TEST(AudioClipFaults, WaveRateAndLengthCheckedBeforeDecoding) {
    struct Case {
        int32_t     rate;
        int32_t     bits;
        int64_t     frames;
        std::string error;  // after the path; empty: decodes
    };
    // The accepted rates run from 8000 to 192000 Hz, both included, with 7999 and 192001 just
    // outside. The two good files last 0.1 s each and come out as 4800 frames. The length limit is
    // 600 s, and one frame more than 8000 x 600 is already too long.
    const Case cases[] = {
        {1, 16, 4, ": unsupported sample rate 1 Hz"},
        {7999, 16, 800, ": unsupported sample rate 7999 Hz"},
        {192001, 16, 1920, ": unsupported sample rate 192001 Hz"},
        {2000000000, 8, 16, ": unsupported sample rate 2000000000 Hz"},
        // 600 s and one frame at the lowest rate: 4.8 MB of 8-bit samples.
        {8000, 8, 8000 * 600 + 1, ": longer than 600 s"},
        {8000, 16, 800, ""},
        {192000, 16, 19200, ""},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        const std::string path =
            writeWave(dir, std::to_string(c.rate) + ".wav", {.rate = c.rate, .bits = c.bits, .silence = c.frames});
        Audio        audio;
        const Loaded loaded = load(audio, soundOf(path), 1);
        if (c.error.empty()) {
            EXPECT_EQ(loaded.printed, "");
            EXPECT_EQ(loaded.clip->samples.size(), 4800u);
        } else {
            EXPECT_EQ(loaded.printed, "audio: " + path + c.error + "\n");
            EXPECT_TRUE(loaded.clip->samples.empty());
        }
    }
}

TEST(AudioClipFaults, OggRateAndLengthCheckedFromItsHeader) {
    const std::string shipped = test::fileBytes(shippedSound("error.ogg"));
    const auto        pages = oggPages(shipped);
    // With three pages or more, the last page is not the one that holds the identification header,
    // so the rate and length patches touch different pages.
    ASSERT_GE(pages.size(), 3u);
    ASSERT_EQ(pages.front(), 0u);
    // The identification packet opens the first page: its rate after type,
    // "vorbis", version and channels; the last page's granule is the length.
    const size_t rateAt = 27 + uint8_t(shipped[26]) + 12;
    // The 12 in rateAt is the packet's type (1), "vorbis" (6), version (4) and channels (1), after
    // the page's 27 bytes and segment table. The granule is 8 bytes at offset 6 of a page.
    struct Case {
        std::string name;
        size_t      page;
        size_t      offset;
        uint64_t    value;
        int32_t     size;
        std::string error;  // after the path; empty: decodes
    };
    // 22050 x 601 samples are 601 s, just over the limit, and 1 << 40 does not fit in 32 bits. The
    // last case writes back the rate the file already has, which shows that patching by itself
    // does not break the file.
    const Case cases[] = {
        {"one.ogg", 0, rateAt, 1, 4, ": unsupported sample rate 1 Hz"},
        {"fast.ogg", 0, rateAt, 400000, 4, ": unsupported sample rate 400000 Hz"},
        {"long.ogg", pages.back(), 6, 22050ull * 601, 8, ": longer than 600 s"},
        {"endless.ogg", pages.back(), 6, 1ull << 40, 8, ": longer than 600 s"},
        {"same.ogg", 0, rateAt, 22050, 4, ""},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = shipped;
        patchOggPage(bytes, c.page, c.offset, c.value, c.size);
        const std::string path = writeFile(dir, c.name, bytes);
        Audio             audio;
        const Loaded      loaded = load(audio, soundOf(path), 1);
        if (c.error.empty()) {
            EXPECT_EQ(loaded.printed, "");
            EXPECT_FALSE(loaded.clip->samples.empty());
        } else {
            EXPECT_EQ(loaded.printed, "audio: " + path + c.error + "\n");
            EXPECT_TRUE(loaded.clip->samples.empty());
        }
    }
}

}  // namespace bkn::audio_clips_test

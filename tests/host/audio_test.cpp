// The audio ring against a device whose completions the test controls, and the WAV capture.
#include "front_fixture.h"

namespace {

using audio = front_end;

// Builds n stereo frames as 2 * n interleaved samples that count up from base, so a lost or
// shifted sample shows in a comparison. Long runs wrap around the 16-bit range.
std::vector<int16_t> frames(size_t n, int16_t base = 0) {
    std::vector<int16_t> f(2 * n);
    for (size_t i = 0; i < f.size(); i++) f[i] = int16_t(base + int(i));
    return f;
}

// A ring buffer holds 1470 frames. Of the first 2000, 1470 go to the device and 530 wait in buffer
// 1; the next 940 fill it exactly, since 530 + 940 = 1470.
TEST_F(audio, ring_sends_full_buffers_only) {
    ASSERT_EQ(audio_open(44100), 0);
    auto f = frames(2000);
    audio_push(f.data(), 2000);
    ASSERT_EQ(fp->submitted, (std::vector<int>{0}));
    EXPECT_EQ(fp->submitted_data[0], std::vector<int16_t>(f.begin(), f.begin() + 2 * 1470));
    EXPECT_EQ(audio_ring_index, 1);
    EXPECT_EQ(audio_ring_fill, 530);
    // The partial buffer keeps its frames across pushes.
    auto g = frames(940, 7);
    audio_push(g.data(), 940);
    ASSERT_EQ(fp->submitted, (std::vector<int>{0, 1}));
    // Buffer 1 opens with the first frame left over from f, and g follows 530 frames later. The
    // index is doubled because each frame is two samples.
    EXPECT_EQ(fp->submitted_data[1][0], f[2 * 1470]);
    EXPECT_EQ(fp->submitted_data[1][2 * 530], g[0]);
    EXPECT_EQ(audio_ring_fill, 0);
    // An empty push must not submit a buffer, even with the fill at 0.
    audio_push(g.data(), 0);
    EXPECT_EQ(fp->submitted.size(), 2u);
}

// Twelve buffers of 1470 frames make up the ring, so 17,640 frames put every buffer with the
// device and bring the index back to 0.
TEST_F(audio, a_full_ring_drops_frames_without_waiting) {
    ASSERT_EQ(audio_open(44100), 0);
    auto f = frames(1470 * 12);
    audio_push(f.data(), 1470 * 12);
    ASSERT_EQ(fp->submitted.size(), 12u);
    EXPECT_EQ(audio_ring_index, 0);
    // All twelve are with the device: this push adds nothing.
    audio_push(f.data(), 100);
    EXPECT_EQ(audio_ring_fill, 0);
    // Buffer 0 comes back: the next push fills it; the tail beyond it is dropped.
    fp->audio_done[0] = true;
    // 1470 of the 2000 frames go into buffer 0 as the thirteenth submission. Buffer 1 is still
    // with the device, so the other 530 are dropped and the fill stays 0.
    audio_push(f.data(), 2000);
    EXPECT_EQ(fp->submitted.size(), 13u);
    EXPECT_EQ(audio_ring_index, 1);
    EXPECT_EQ(audio_ring_fill, 0);
}

TEST_F(audio, no_device) {
    fp->audio_open_result = -1;
    EXPECT_EQ(audio_open(44100), -1);
    EXPECT_NE(log_text().find("waveOutOpen failed; audio disabled\n"), std::string::npos);
    auto f = frames(2000);
    // Pushing after a failed open must be harmless and submit nothing.
    audio_push(f.data(), 2000);
    EXPECT_TRUE(fp->submitted.empty());
    // Headless: no device is tried at all.
    headless = 1;
    // The device would now open, so the -1 below can only come from the headless setting.
    fp->audio_open_result = 0;
    EXPECT_EQ(audio_open(44100), -1);
}

TEST_F(audio, capture_header_after_a_run) {
    ASSERT_EQ(audio_open(44100), 0);
    wav_capture_open(file("out.wav").c_str());
    auto f = frames(735);
    // The ring takes only 17,640 of these frames because no buffer is handed back, while the
    // capture must count all 44,100.
    for (int i = 0; i < 60; i++) audio_push(f.data(), 735);  // 44,100 frames
    // Full ring: the capture still gets every frame; run-ahead frames reach neither.
    speculative = 1;
    // These 735 frames must leave the count at 44,100.
    audio_push(f.data(), 735);
    speculative = 0;
    EXPECT_EQ(wav_frames_written, 44100u);
    // The header is completed on closing, so the file is read only after this.
    wav_capture_close();
    std::string wav = read_file("out.wav");
    ASSERT_EQ(wav.size(), 44u + 176400);
    uint8_t want[44];
    wav_header(want, 44100);
    EXPECT_EQ(wav.substr(0, 44), std::string(reinterpret_cast<char*>(want), 44));
    const uint8_t* h = reinterpret_cast<const uint8_t*>(wav.data());
    // The RIFF size leaves out its own first 8 bytes: 176,400 bytes of sound plus 36 of the
    // 44-byte header.
    EXPECT_EQ(get_le32(h + 4), 176436u);
    EXPECT_EQ(get_le32(h + 40), 176400u);
    EXPECT_EQ(wav.substr(0, 16), std::string("RIFF\x34\xB1\x02\x00WAVEfmt ", 16));
    // The explicit length keeps the zero bytes, which would otherwise end the string. The fields
    // are PCM, 2 channels, 44,100 Hz, 176,400 bytes a second, 4 bytes a frame and 16 bits a
    // sample.
    EXPECT_EQ(wav.substr(16, 20), std::string("\x10\0\0\0\x01\0\x02\0\x44\xAC\0\0\x10\xB1\x02\0\x04\0\x10\0", 20));
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(wav.substr(44, 4), std::string(reinterpret_cast<const char*>(f.data()), 4));
}

TEST_F(audio, a_capture_file_that_cannot_be_created_is_said) {
    std::string path = file("no/such/folder/out.wav");
    // The reason comes back as the return value; a capture that starts returns an empty string.
    EXPECT_EQ(wav_capture_open(path.c_str()), "--wav: cannot create '" + path + "'; no sound capture");
}

// A capture overwrites only what a capture wrote: "--wav game.cue" with the WAV's name
// forgotten must not cut the disc's sheet or image to a header, by its name or a link's.
TEST_F(audio, a_capture_never_overwrites_what_is_no_capture) {
    std::string sector(2352, '\x11');
    // A raw CD sector opens with this 12-byte sync pattern, so the file looks like a disc image.
    sector.replace(0, 12, std::string("\0\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\0", 12));
    uint8_t earlier[44];
    // Three frames are 12 bytes, matching the 12 letters that follow this header in earlier.wav.
    wav_header(earlier, 3);
    struct row {
        const char* name;
        std::string bytes;  // none: absent
        bool absent, captured;
    } rows[] = {
        {"game.cue", "FILE \"game.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n", false, false},
        {"game.bin", sector + sector, false, false},
        {"notes.txt", "x", false, false},
        {"absent.wav", "", true, true},
        {"empty.wav", "", false, true},
        {"earlier.wav", std::string(reinterpret_cast<char*>(earlier), 44) + "abcdefghijkl", false, true},
        // One whose run ended before completing its header.
        {"unfinished.wav", std::string(44, '\0') + "abcd", false, true},
    };
    for (const row& r : rows) {
        if (!r.absent) write_file(r.name, r.bytes);
        std::string note = wav_capture_open(file(r.name).c_str());
        auto f = frames(5);
        // Pushed for refused files too, to show that no sound reaches them afterwards.
        audio_push(f.data(), 5);
        wav_capture_close();
        if (r.captured) {
            EXPECT_EQ(note, "") << r.name;
            // Five frames are 20 bytes. The size also shows that old contents are replaced:
            // appending to earlier.wav would leave more than its 56 bytes.
            EXPECT_EQ(read_file(r.name).size(), 44u + 20) << r.name;
        } else {
            EXPECT_EQ(note, "--wav: '" + file(r.name) +
                                "' is not a WAV capture (no RIFF/WAVE header); it is left as it is and no sound is "
                                "captured")
                << r.name;
            EXPECT_EQ(read_file(r.name), r.bytes) << r.name;
        }
    }
    // The disc image under another name.
    std::filesystem::create_symlink(file("game.bin"), file("link.wav"));
    EXPECT_NE(wav_capture_open(file("link.wav").c_str()), "");
    EXPECT_EQ(read_file("game.bin"), sector + sector);
}

TEST_F(audio, capture_completed_at_an_exit_before_the_first_field) {
    std::string path = file("early.wav");
    // The statement runs in a child process, whose std::exit must complete the header without a
    // call to wav_capture_close. The parent then reads the file it left.
    EXPECT_EXIT(
        {
            wav_capture_open(path.c_str());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    std::string wav = read_file("early.wav");
    ASSERT_EQ(wav.size(), 44u);
    uint8_t want[44];
    wav_header(want, 0);
    EXPECT_EQ(wav, std::string(reinterpret_cast<char*>(want), 44));
}

TEST_F(audio, a_second_capture_completes_the_first) {
    wav_capture_open(file("a.wav").c_str());
    auto f = frames(100);
    audio_push(f.data(), 100);
    // Opening b.wav must finish a.wav with its own 100 frames and start the count again, so
    // b.wav's header says 10 and not 110.
    wav_capture_open(file("b.wav").c_str());
    audio_push(f.data(), 10);
    wav_capture_close();
    uint8_t want[44];
    wav_header(want, 100);
    EXPECT_EQ(read_file("a.wav").substr(0, 44), std::string(reinterpret_cast<char*>(want), 44));
    wav_header(want, 10);
    EXPECT_EQ(read_file("b.wav").substr(0, 44), std::string(reinterpret_cast<char*>(want), 44));
}

TEST_F(audio, capture_counts_only_written_frames) {
    // On Linux, writes to /dev/full fail for lack of space. The check asks for fewer than 44,100
    // frames rather than none, which leaves room for some being counted before a write fails.
    wav_capture_open("/dev/full");
    auto f = frames(44100);
    audio_push(f.data(), 44100);
    EXPECT_LT(wav_frames_written, 44100u);
    wav_capture_open(file("missing/x.wav").c_str());  // cannot be created: no capture
    // With no capture open, the push and the close only have to return.
    audio_push(f.data(), 10);
    wav_capture_close();
}

}  // namespace

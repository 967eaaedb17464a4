// Streams on NVRAM files and the console in a temporary saves folder: opening modes, line
// and block buffering, reading, the read-to-write seek back, errors and the close of every
// stream at exit.
#include "tests/stdio/stdio_fixture.h"
#include "tests/support/log_capture.h"

namespace {
using namespace stdiotest;
using bztest::call_c;

template <class Body> long streams_both_ways(saves_guard& saves, Body body) {
    return bztest::both_ways_seen([&] { prepare_streams(saves.dir); }, body);
}

// Code that an output routine can point at: moveq #result,d0 ; rts.
constexpr uint32_t RETURNS_ZERO = 0x30000, RETURNS_MINUS_ONE = 0x30010;
// moveq sign-extends its byte, so 0x70ff leaves 0xffffffff in D0 while 0x7000 leaves 0: one
// routine reports failure, the other that no bytes were moved.
void place_output_routines() {
    bztest::poke_words(RETURNS_ZERO, {0x7000, 0x4e75});
    bztest::poke_words(RETURNS_MINUS_ONE, {0x70ff, 0x4e75});
}

TEST(Streams, LineDeviceFileFlushesAtEachCarriageReturnAndAtClose) {
    saves_guard saves;
    long yields = streams_both_ways(saves, [&](std::vector<uint64_t>& seen) {
        // IOBINIT has filled records 0, 1 and 2 for the standard streams, so the first open lands
        // on record 3. Opening sets only the access flag; the buffer, its size and the transfer
        // routines are chosen at the first transfer, which is why F_NEXT is still 0 here.
        uint32_t f = open_file("/nvr/save", "w");
        ASSERT_EQ(f, record(3));
        EXPECT_EQ(flags(f), FL_WRITE);
        EXPECT_EQ(guest_rl(f + F_NEXT), 0u);
        // The carriage return pushes out the first three bytes, and "cd" waits in the buffer for
        // the next one, a flush or the close.
        EXPECT_EQ(write_items(f, "ab\rcd"), 5u);
        EXPECT_EQ(host_file(saves.dir, "save"), "ab\r");
        EXPECT_EQ(flags(f), FL_READY | FL_OWN | FL_WRITING | FL_LINE | FL_BUF | FL_WRITE);
        EXPECT_EQ(guest_rw(f + F_SIZE), 256u);
        EXPECT_EQ(guest_rl(f + F_OUTPUT), WRITELN);
        EXPECT_EQ(guest_rl(f + F_INPUT), READLN);
        uint32_t buffer = guest_rl(f + F_BASE);
        EXPECT_EQ(guest_rl(f + F_END), buffer + 256);
        // putw 0x0d0d: the first byte is 13, the second call's argument is 0x0d0d.
        EXPECT_EQ(call_c(PUTW, {0x0d0d, f}), 0x0d0du);
        // Only one of the two carriage returns has gone out. The high byte arrived as plain 13 and
        // flushed "cd\r"; the low one came as 0x0d0d, which does not count as a carriage return,
        // so its byte is merely stored and F_NEXT stands one past the buffer's start.
        EXPECT_EQ(host_file(saves.dir, "save"), "ab\rcd\r");
        EXPECT_EQ(guest_rl(f + F_NEXT), buffer + 1);
        // The position counts pending output too: 6 bytes already written by the path plus 1 in
        // the buffer.
        EXPECT_EQ(call_c(FTELL, {f}), 7u);
        EXPECT_EQ(call_c(FCLOSE, {f}), 0u);
        EXPECT_EQ(host_file(saves.dir, "save"), "ab\rcd\r\r");
        for (uint32_t o : {F_NEXT, F_BASE, F_END, F_INPUT, F_OUTPUT}) EXPECT_EQ(guest_rl(f + o), 0u) << o;
        EXPECT_EQ(flags(f), 0u);
        EXPECT_EQ(guest_rw(f + F_SIZE), 0u);
        EXPECT_EQ(guest_rw(f + F_PATH), 3u);  // the path number stays
        if (heap_is_standin()) {
            EXPECT_EQ(freed, std::vector<uint32_t>{buffer});
        }
        EXPECT_EQ(call_c(FCLOSE, {f}), 0u);  // a free record closes nothing
        expect_kept(GAME);
        seen.push_back(buffer);
    });
    EXPECT_GT(yields, 0);
}

TEST(Streams, ReadingFillsLineByLineAndEndOfFileSticks) {
    saves_guard saves;
    long yields = streams_both_ways(saves, [&](std::vector<uint64_t>& seen) {
        write_host_file(saves.dir, "save", "hello\rworld\r");
        uint32_t f = open_file("/nvr/save", "r");
        ASSERT_EQ(f, record(3));
        EXPECT_EQ(call_c(UNGETC, {'x', f}), 0xffffffffu);  // nothing read yet: no room
        EXPECT_EQ(call_c(GETC, {f}), uint32_t('h'));
        uint32_t base = guest_rl(f + F_BASE);
        EXPECT_EQ(guest_rl(f + F_END), base + 6);          // readln stops at the carriage return
        EXPECT_EQ(call_c(FTELL, {f}), 1u);                 // 6 read by the path, 5 unread
        // Pushing back steps the pointer back and stores the character in the guest buffer, so the
        // 'H' replaces the 'h' there while the host file is left as it was.
        EXPECT_EQ(call_c(UNGETC, {'H', f}), uint32_t('H'));
        EXPECT_EQ(guest_rb(base), 'H');
        EXPECT_EQ(call_c(GETC, {f}), uint32_t('H'));
        EXPECT_EQ(call_c(FFLUSH, {f}), 0xffffffffu);       // read only: never flushed
        // 4 items of 3 bytes from "ello\rworld\r": three whole ones and two bytes of the fourth.
        EXPECT_EQ(call_c(FREAD, {BACK, 3, 4, f}), 3u);
        // The 'h' is already consumed, so 11 bytes are left for the 12 requested. The count is 11
        // / 3 = 3, yet the two bytes of the unfinished item are delivered as well.
        EXPECT_EQ(guest_bytes(BACK, 11), "ello\rworld\r");
        EXPECT_TRUE(flags(f) & FL_EOF);
        // Puts more text behind the open path, so that the failures below show FL_EOF holding the
        // stream at its end even though the file has grown.
        write_host_file(saves.dir, "save", "hello\rworld\rmore\r");
        EXPECT_EQ(call_c(GETC, {f}), 0xffffffffu);
        EXPECT_EQ(call_c(GETW, {f}), 0xffffffffu);
        EXPECT_EQ(call_c(FCLOSE, {f}), 0u);
        // getw: the high byte first.
        f = open_file("/nvr/save", "r");
        // 'h' is 0x68 and 'e' is 0x65. This stream stays open at the end of the body; the kernel's
        // host files are closed by saves_guard before its folder goes.
        EXPECT_EQ(call_c(GETW, {f}), 0x6865u);
        expect_kept(GAME);
        seen.push_back(base);
    });
    EXPECT_GT(yields, 0);
}

TEST(Streams, BlockDeviceBuffersIn512ByteBlocksAndKeepsCarriageReturns) {
    saves_guard saves;
    streams_both_ways(saves, [&](std::vector<uint64_t>& seen) {
        uint32_t f = open_file("/nvr/blocks", "w");
        guest_ww(f + F_FLAGS, uint16_t(flags(f) | FL_BLOCK));  // the class is known: no option request
        std::string text;
        // Every seventh byte is a carriage return, starting with the first, so line buffering
        // would show up at once. The length exceeds one 512-byte block, leaving 600 - 512 = 88
        // bytes pending until the flush.
        for (int i = 0; i < 600; i++) text += char(i % 7 == 0 ? 13 : 'a' + i % 26);
        EXPECT_EQ(write_items(f, text), 600u);
        EXPECT_EQ(guest_rw(f + F_SIZE), 512u);
        EXPECT_EQ(guest_rl(f + F_OUTPUT), WRITE);
        EXPECT_EQ(host_file(saves.dir, "blocks"), text.substr(0, 512));
        EXPECT_EQ(call_c(FFLUSH, {f}), 0u);
        EXPECT_EQ(host_file(saves.dir, "blocks"), text);
        EXPECT_EQ(call_c(PUTC, {13, f}), 13u);
        EXPECT_EQ(host_file(saves.dir, "blocks"), text);  // stored only
        EXPECT_EQ(call_c(FCLOSE, {f}), 0u);
        EXPECT_EQ(host_file(saves.dir, "blocks"), text + "\r");
        seen.push_back(1);
    });
}

TEST(Streams, WritingAfterReadingSeeksBackToTheLogicalPosition) {
    saves_guard saves;
    streams_both_ways(saves, [&](std::vector<uint64_t>& seen) {
        // With no carriage return in the file, the first GETC takes all ten bytes into the buffer
        // and the path ends up at 10, well ahead of what the caller has read.
        write_host_file(saves.dir, "save", "0123456789");
        uint32_t f = open_file("/nvr/save", "r+");
        EXPECT_EQ(flags(f), FL_READ | FL_WRITE);
        EXPECT_EQ(call_c(GETC, {f}), uint32_t('0'));
        EXPECT_EQ(call_c(GETC, {f}), uint32_t('1'));
        // Two bytes are consumed and eight unread, so the switch to writing must move the path
        // from 10 back to 10 - 8 = 2. Without that seek the 'X' would land after the '9' instead
        // of replacing the '2'.
        EXPECT_EQ(call_c(PUTC, {'X', f}), uint32_t('X'));
        EXPECT_TRUE(flags(f) & FL_WRITING);
        EXPECT_EQ(call_c(GETC, {f}), 0xffffffffu);  // a stream in the write state is not read
        EXPECT_EQ(call_c(FTELL, {f}), 3u);
        EXPECT_EQ(call_c(FCLOSE, {f}), 0u);
        EXPECT_EQ(host_file(saves.dir, "save"), "01X3456789");
        expect_kept(GAME);
        seen.push_back(1);
    });
}

TEST(Streams, UnbufferedStreamsMoveOneByteAtATime) {
    saves_guard saves;
    streams_both_ways(saves, [&](std::vector<uint64_t>& seen) {
        uint32_t f = open_file("/nvr/one", "w");
        // A null buffer makes the record its own one-byte buffer at F_ONE. FL_OWN stays clear, so
        // the close has no heap block to give back.
        call_c(SETBUF, {f, 0});
        EXPECT_EQ(flags(f), FL_UNBUF | FL_WRITE);
        EXPECT_EQ(guest_rl(f + F_BASE), f + F_ONE);
        EXPECT_EQ(guest_rw(f + F_SIZE), 1u);
        EXPECT_EQ(call_c(PUTC, {0x161, f}), 0x161u);  // the whole argument comes back
        EXPECT_EQ(host_file(saves.dir, "one"), "a");
        EXPECT_EQ(write_items(f, "b\rc"), 3u);
        EXPECT_EQ(host_file(saves.dir, "one"), "ab\rc");
        EXPECT_EQ(flags(f) & FL_OWN, 0u);
        EXPECT_EQ(call_c(FCLOSE, {f}), 0u);
        if (heap_is_standin()) {
            EXPECT_TRUE(freed.empty());
        }
        f = open_file("/nvr/one", "r");
        call_c(SETBUF, {f, 0});
        std::string got;
        // The fifth GETC meets the end of the file; its 0xffffffff narrows to the char 0xff that
        // ends the expected string.
        for (int i = 0; i < 5; i++) got += char(call_c(GETC, {f}));
        EXPECT_EQ(got, "ab\rc\xff");
        // A buffer given before the first transfer is kept and never freed.
        uint32_t g = open_file("/nvr/one", "r");
        call_c(SETBUF, {g, 0x28000});
        EXPECT_EQ(guest_rw(g + F_SIZE), 512u);
        EXPECT_EQ(call_c(GETC, {g}), uint32_t('a'));
        EXPECT_EQ(guest_rl(g + F_BASE), 0x28000u);
        EXPECT_EQ(call_c(FCLOSE, {g}), 0u);
        if (heap_is_standin()) {
            EXPECT_TRUE(freed.empty());
        }
        seen.push_back(1);
    });
}

TEST(Streams, AFailedOrEmptyWriteSetsTheErrorFlag) {
    saves_guard saves;
    for (uint32_t routine : {RETURNS_ZERO, RETURNS_MINUS_ONE}) {
        SCOPED_TRACE(routine);
        streams_both_ways(saves, [&](std::vector<uint64_t>& seen) {
            place_output_routines();
            uint32_t f = open_file("/nvr/save", "w");
            EXPECT_EQ(write_items(f, "abc"), 3u);
            // Swapped in after the first write, when the stream already has its buffer and "abc"
            // is pending. With no carriage return in it, nothing has reached the file, so the
            // flush is the first transfer to meet the failing routine.
            guest_wl(f + F_OUTPUT, routine);
            EXPECT_EQ(call_c(FFLUSH, {f}), 0xffffffffu);
            EXPECT_TRUE(flags(f) & FL_ERROR);
            // The failed flush drops the pending bytes rather than keeping them for another try,
            // which is why the file is still empty after the close.
            EXPECT_EQ(guest_rl(f + F_NEXT), guest_rl(f + F_BASE));
            EXPECT_EQ(call_c(PUTC, {'d', f}), 0xffffffffu);  // in error: nothing more is written
            EXPECT_EQ(write_items(f, "xyz"), 0u);
            EXPECT_EQ(call_c(FCLOSE, {f}), 0xffffffffu);
            EXPECT_EQ(host_file(saves.dir, "save"), "");
            seen.push_back(1);
        });
    }
}

TEST(Streams, OpeningModes) {
    saves_guard saves;
    streams_both_ways(saves, [&](std::vector<uint64_t>& seen) {
        // In the expected flags 1 is reading and 2 writing, so a '+' gives 3. An 'x' is accepted
        // and leaves the flags unchanged.
        struct { const char* mode; uint32_t flags; } ok[] = {{"r", 1}, {"r+", 3}, {"w", 2}, {"w+", 3}, {"a", 2},
                                                             {"a+", 3}, {"rx", 1}, {"wx+", 3}};
        // The file has to exist beforehand because the "r" modes do not create one.
        write_host_file(saves.dir, "f", "");
        for (auto& c : ok) {
            SCOPED_TRACE(c.mode);
            uint32_t f = open_file("/nvr/f", c.mode);
            ASSERT_EQ(f, record(3));
            EXPECT_EQ(flags(f), c.flags);
            EXPECT_EQ(call_c(FCLOSE, {f}), 0u);
        }
        for (const char* bad : {"rb", "wb", "q", "", "r\x80", "\xf2"}) {
            SCOPED_TRACE(bad);
            // Cleared on each pass so that the 203 must come from this open and not from the one
            // before.
            guest_wl(st(stdio::ERRNO), 0);
            EXPECT_EQ(open_file("/nvr/g", bad), 0u);
            EXPECT_EQ(err(), 203u);
        }
        // The mode is rejected before the path is opened or created, so even "wb" leaves no file
        // behind.
        EXPECT_EQ(host_file(saves.dir, "g"), "<none>");
        // A missing file: r fails with the open's error, a creates it.
        EXPECT_EQ(open_file("/nvr/g", "r"), 0u);
        EXPECT_EQ(err() & 0xffff, 216u);
        uint32_t f = open_file("/nvr/g", "a");
        EXPECT_EQ(write_items(f, "x\r"), 2u);
        call_c(FCLOSE, {f});
        f = open_file("/nvr/g", "a");  // an existing file: the position goes to its end once
        EXPECT_EQ(write_items(f, "y\r"), 2u);
        call_c(FCLOSE, {f});
        EXPECT_EQ(host_file(saves.dir, "g"), "x\ry\r");
        f = open_file("/nvr/g", "w");  // w starts the file again
        call_c(FCLOSE, {f});
        EXPECT_EQ(host_file(saves.dir, "g"), "");
        // fdopen takes the first free record; freopen keeps the record it is given.
        EXPECT_EQ(call_c(FDOPEN, {1, mode("w")}), record(3));
        EXPECT_EQ(guest_rw(record(3) + F_PATH), 1u);
        // Path 5 was never opened: FDOPEN only fills in a record, and an unknown mode ends up as
        // write only.
        EXPECT_EQ(call_c(FDOPEN, {5, mode("zz")}), record(4));  // the mode is not checked
        EXPECT_EQ(flags(record(4)), FL_WRITE);
        uint32_t out = call_c(FREOPEN, {name("/nvr/out"), mode("w"), record(1)});
        EXPECT_EQ(out, record(1));
        EXPECT_EQ(write_items(out, "to file\r"), 8u);
        EXPECT_EQ(host_file(saves.dir, "out"), "to file\r");
        // The stream already in the record is closed before the new open is tried, so a failed
        // reopen leaves the record free instead of restoring the old stream.
        EXPECT_EQ(call_c(FREOPEN, {name("/nvr/none"), mode("r"), record(1)}), 0u);
        EXPECT_EQ(flags(record(1)), 0u);
        seen.push_back(1);
    });
}

TEST(Streams, AFullTableLeavesTheOpenedPathOpen) {
    saves_guard saves;
    streams_both_ways(saves, [&](std::vector<uint64_t>& seen) {
        // A record counts as taken when its flags are nonzero, so setting the word alone fills the
        // table of 32 without opening a path; clearing it below frees record 7 again.
        for (int n = 3; n < 32; n++) guest_ww(record(n) + F_FLAGS, FL_READ);
        EXPECT_EQ(call_c(FIND_FREE_IOB), 0u);
        EXPECT_EQ(err(), 200u);
        guest_wl(st(stdio::ERRNO), 0);
        EXPECT_EQ(open_file("/nvr/a", "w"), 0u);
        EXPECT_EQ(err(), 200u);
        guest_ww(record(7) + F_FLAGS, 0);
        uint32_t f = open_file("/nvr/b", "w");
        EXPECT_EQ(f, record(7));
        EXPECT_EQ(guest_rw(f + F_PATH), 4u);  // path 3 stays with /nvr/a
        seen.push_back(1);
    });
}

TEST(Streams, NullRecordsAndFreshStreams) {
    saves_guard saves;
    streams_both_ways(saves, [&](std::vector<uint64_t>& seen) {
        for (uint32_t pc : {GETC, FFLUSH, FTELL, FCLOSE}) EXPECT_EQ(call_c(pc, {0}), 0xffffffffu) << pc;
        EXPECT_EQ(call_c(UNGETC, {'a', 0}), 0xffffffffu);
        // A record argument of 0 asks for the first free one. Path 9 is not open, which does no
        // harm because no call here transfers data.
        uint32_t f = call_c(SETUP_IOB, {9, mode("r"), 0});
        EXPECT_EQ(f, record(3));
        EXPECT_EQ(call_c(UNGETC, {'a', f}), 0xffffffffu);
        EXPECT_EQ(call_c(UNGETC, {0xffffffff, f}), 0xffffffffu);
        EXPECT_EQ(call_c(FTELL, {record(5)}), 0xffffffffu);  // a free record
        seen.push_back(1);
    });
}

TEST(Streams, TidyupClosesEveryStreamAndFlushesTheConsole) {
    saves_guard saves;
    bztest::log_capture log;
    streams_both_ways(saves, [&](std::vector<uint64_t>& seen) {
        EXPECT_EQ(flags(record(0)), FL_READ | FL_LINE);
        EXPECT_EQ(guest_rw(record(0) + F_PATH), 0u);
        EXPECT_EQ(flags(record(1)), FL_WRITE);
        EXPECT_EQ(guest_rw(record(1) + F_PATH), 1u);
        EXPECT_EQ(flags(record(2)), FL_WRITE);
        EXPECT_EQ(guest_rw(record(2) + F_PATH), 2u);
        uint32_t f = open_file("/nvr/save", "w");
        EXPECT_EQ(write_items(f, "pending"), 7u);
        // Neither text holds a carriage return, so both are still buffered when TIDYUP runs and
        // appear only through its closes.
        EXPECT_EQ(write_items(record(1), "to the console"), 14u);
        EXPECT_EQ(host_file(saves.dir, "save"), "");
        cpu.d[1] = 0x12345678;
        call_c(TIDYUP);
        EXPECT_EQ(cpu.d[1], 0x12345678u);  // exit's status survives
        EXPECT_EQ(host_file(saves.dir, "save"), "pending");
        for (int n = 0; n < 32; n++) EXPECT_EQ(flags(record(n)), 0u) << n;
        seen.push_back(1);
    });
    EXPECT_TRUE(log.contains("[console] to the console"));
}

TEST(Streams, ReadingStandardInputFlushesPendingStandardOutputFirst) {
    saves_guard saves;
    bztest::log_capture log;
    // Counts the prompts in the log so far. The log spans every run of the body, so the checks
    // compare with the count taken at the start of that run, not with a fixed number.
    auto prompts = [&] {
        std::string t = log.text();
        size_t n = 0;
        for (size_t at = t.find("[console] name? "); at != std::string::npos; at = t.find("[console] name? ", at + 1))
            n++;
        return n;
    };
    streams_both_ways(saves, [&](std::vector<uint64_t>& seen) {
        size_t before = prompts();
        EXPECT_EQ(write_items(record(1), "name? "), 6u);
        EXPECT_EQ(prompts(), before);                       // still in the buffer
        EXPECT_EQ(call_c(GETC, {record(0)}), 0xffffffffu);  // the console has nothing to read
        EXPECT_EQ(prompts(), before + 1);
        EXPECT_TRUE(flags(record(0)) & FL_EOF);
        seen.push_back(1);
    });
}

TEST(Streams, IntroModuleStandardRecords) {
    bztest::run_both_ways([] { prepare(BUMPER); }, [] {
        cpu.d[0] = 0x1234;
        bztest::call_c(0x0e1cce);
        EXPECT_EQ(cpu.d[0], 0x1234u);
        // The records are 28 bytes apart, with the flags word at 12 and the path word at 14.
        // Offsets 40 and 42 are therefore the second record, 68 and 70 the third, and the path
        // numbers run 0, 1, 2.
        uint32_t t = static_at(BUMPER, 0x0146);
        EXPECT_EQ(guest_rw(t + 12), 0x41u);
        EXPECT_EQ(guest_rw(t + 14), 0u);
        EXPECT_EQ(guest_rw(t + 40), 2u);
        EXPECT_EQ(guest_rw(t + 42), 1u);
        EXPECT_EQ(guest_rw(t + 68), 2u);
        EXPECT_EQ(guest_rw(t + 70), 2u);
    });
}

}  // namespace

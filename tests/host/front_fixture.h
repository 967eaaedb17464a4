// A front end at its start-up state, over the fake backend, with saves in a fresh folder.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "front_start.h"
#include "host/audio_out.h"
#include "host/frontend.h"
#include "host/input.h"
#include "host/present.h"
#include "host/quicksave.h"
#include "host/window.h"
#include "runtime/log.h"
#include "runtime/cpu.h"
#include "runtime/options.h"

class front_end : public ::testing::Test {
protected:
    fake::state* fp = nullptr;
    std::filesystem::path dir;

    // start_front_end resets the globals and opens the log before the fake goes in. fp points at
    // the fake's one state object, so it stays valid when a test installs the fake again.
    void SetUp() override {
        dir = start_front_end();
        fp = &fake::install();
    }
    void TearDown() override {
        // The log lies in dir, so it is closed before the folder is removed. Audio is reset while
        // the fake is still the installed backend.
        log_close();
        audio_out_reset();
        fake::uninstall();
        std::filesystem::remove_all(dir);
    }
    std::string file(const std::string& name) const { return (dir / name).string(); }
    std::string read_file(const std::string& name) const { return read_whole_file(dir / name); }
    void write_file(const std::string& name, const std::string& text) const {
        FILE* f = std::fopen(file(name).c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    std::string log_text() const { return read_file("recomp.log"); }
    // Hands the event straight to window_proc, bypassing the fake's queue, so it takes effect
    // without a poll and in headless runs too.
    void key(platform_event_kind kind, int code, int alt = 0) { window_proc(platform_event{kind, code, alt}); }
    void press(int code, int alt = 0) { key(event_key_down, code, alt); }
};

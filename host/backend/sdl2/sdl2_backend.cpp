// The windowed backend on SDL2: the window and its events, desktop fullscreen, the
// OpenGL presenter (gl_presenter.cpp), the plain presenter on SDL's software renderer,
// the first game controller and an audio device fed by a queue that is never waited on.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/backend/backend_common.h"
#include "host/backend/sdl2/sdl2_internal.h"
#include "host/system_signals.h"

// Runs the window, input, sound and dialogs on SDL2 and offers them through one table of function
// pointers. window_create makes the window that both presenters draw into: the OpenGL one through
// the gl_ functions, or plain_present, which shuts OpenGL down and takes the window over. Video,
// controllers and audio are each initialised on first use. Audio works by polling: audio_submit
// queues a buffer and audio_buffer_done compares running byte totals. sdl_window_destroy releases
// the presenters and the window together.
SDL_Window* sdl_window;

namespace {

bool video_ready;
SDL_Renderer* plain_renderer;
SDL_Texture* plain_texture;
int plain_texture_width, plain_texture_height;

bool video_init() {
    // After a failure video_ready stays false, so the next call tries again.
    if (!video_ready) {
        // Keeps a fullscreen window from being minimised when it loses the focus.
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        video_ready = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    return video_ready;
}

uint64_t clock_counter() { return SDL_GetPerformanceCounter(); }
uint64_t clock_frequency() { return SDL_GetPerformanceFrequency(); }
void clock_fine_period() {}
void sleep_ms(uint32_t ms) { SDL_Delay(ms); }

// SDL2 has no file dialog: the disc image comes from config.ini, the folders or the command line.
// Runs a desktop file chooser (no shell) and reads the chosen path from its output:
// 0 with the path, -1 when cancelled, -2 when the chooser is not installed.
int run_chooser(const char* const* argv, char* out, size_t size) {
    int fds[2];
    if (pipe(fds) != 0) return -2;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end. Both original descriptors are then
    // closed in the child, as the copy on descriptor 1 is enough.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid;
    int rc = spawn_program(&pid, argv[0], &actions, const_cast<char* const*>(argv));
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to close its own write end before reading; otherwise the read loop would
    // never see the end of the output.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return -2;
    }
    std::string path;
    char buf[512];
    // Reads until the chooser closes its output, so this call blocks while the dialog is open.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) path.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    // Collects the child so that it does not stay as a zombie; a wait broken by a signal is
    // repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status)) return -1;
    if (WEXITSTATUS(status) == 127) return -2;  // the chooser could not run
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    // The path needs room for its terminator: with size 260 the longest one accepted has 259
    // bytes. A path that is too long is reported like a cancelled dialog, never cut.
    if (WEXITSTATUS(status) != 0 || path.empty() || path.size() >= size) return -1;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return 0;
}

// SDL2 has no file dialog: the desktop's chooser (zenity, else kdialog) stands in.
int open_file_dialog(char* out, size_t size, const char* title) {
    const char* zenity[] = {"zenity", "--file-selection", "--title", title, "--file-filter",
                            "CD-i disc image (*.cue;*.bin) | *.cue *.bin", "--file-filter", "All files (*.*) | *",
                            nullptr};
    int r = run_chooser(zenity, out, size);
    // Only -2, not installed, goes on to kdialog. A cancelled zenity returns here, so the user is
    // not asked a second time.
    if (r != -2) return r;
    const char* kdialog[] = {"kdialog", "--title", title, "--getopenfilename", ".",
                             "*.cue *.bin|CD-i disc image (*.cue;*.bin)\n*|All files (*.*)", nullptr};
    r = run_chooser(kdialog, out, size);
    // The caller sees only 0 or -1, so a missing kdialog counts as cancelled.
    return r == 0 ? 0 : -1;
}

void message_box(const char* text, const char* caption, message_box_kind kind) {
    Uint32 flags = kind == message_box_error     ? SDL_MESSAGEBOX_ERROR
                   : kind == message_box_warning ? SDL_MESSAGEBOX_WARNING
                                                 : SDL_MESSAGEBOX_INFORMATION;
    // If no box can be shown, the text still reaches standard error.
    if (SDL_ShowSimpleMessageBox(flags, caption, text, nullptr) != 0)
        std::fprintf(stderr, "[%s] %s\n", caption, text);
}

// Starts video itself, so it can be asked before a window exists; 0 means the height is unknown.
int screen_height() {
    SDL_DisplayMode mode;
    if (!video_init() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
    return mode.h;
}

int window_create(const char* title, int w, int h, char* why, size_t why_size) {
    if (!video_init()) {
        std::snprintf(why, why_size, "SDL video: %s", SDL_GetError());
        return -1;
    }
    // Without a display SDL falls back to a driver that shows nothing; asked for, it is used.
    const char* driver = SDL_GetCurrentVideoDriver();
    // A driver named in the environment was chosen on purpose and is accepted, even one that shows
    // nothing.
    if (!SDL_getenv("SDL_VIDEODRIVER") && driver &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        std::snprintf(why, why_size, "no display: SDL found only its %s video driver", driver);
        return -1;
    }
    // SDL uses these attributes when it creates an OpenGL window and its context, so they must be
    // set before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    const Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
    sdl_window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h,
                                  flags | SDL_WINDOW_OPENGL);
    // Without OpenGL the window still takes the plain presenter.
    if (!sdl_window)
        sdl_window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h, flags);
    if (!sdl_window) {
        std::snprintf(why, why_size, "SDL_CreateWindow: %s", SDL_GetError());
        return -1;
    }
    SDL_ShowCursor(SDL_DISABLE);  // hidden over the picture only; SDL shows it elsewhere
    return 0;
}

void window_set_title(const char* title) {
    if (sdl_window) SDL_SetWindowTitle(sdl_window, title);
}

// Returns 0 for a key without a mapping, which pump_events then drops. Left and right modifiers
// share one code, as do Return and the keypad's Enter.
int key_from_sdl(SDL_Keycode k) {
    // SDL's letter codes are lower-case ASCII while the result is upper case: SDLK_c is 2 past
    // SDLK_a and gives 'C'.
    if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
    if (k >= SDLK_F1 && k <= SDLK_F12) return key_f1 + (k - SDLK_F1);
    switch (k) {
    case SDLK_TAB: return key_tab;
    case SDLK_RETURN: case SDLK_KP_ENTER: return key_return;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return key_shift;
    case SDLK_LCTRL: case SDLK_RCTRL: return key_control;
    case SDLK_LALT: case SDLK_RALT: return key_menu;
    case SDLK_ESCAPE: return key_escape;
    case SDLK_SPACE: return key_space;
    case SDLK_LEFT: return key_left;
    case SDLK_UP: return key_up;
    case SDLK_RIGHT: return key_right;
    case SDLK_DOWN: return key_down;
    default: return 0;
    }
}

void pump_events(platform_event_handler handler) {
    if (!video_ready) return;
    SDL_Event e;
    // Empties the queue on each call. Inside the switch, continue moves on to the next event, so
    // the handler sees only events that were given a kind.
    while (SDL_PollEvent(&e)) {
        platform_event pe{};
        switch (e.type) {
        case SDL_QUIT: pe.kind = event_close; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) pe.kind = event_focus_lost;
            else if (e.window.event == SDL_WINDOWEVENT_CLOSE) pe.kind = event_close;
            else continue;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            pe.kind = e.type == SDL_KEYDOWN ? event_key_down : event_key_up;
            pe.key = key_from_sdl(e.key.keysym.sym);
            pe.alt_down = (e.key.keysym.mod & KMOD_ALT) != 0;
            // The kind is already set at this point, but an event without a key code is not worth
            // passing on.
            if (!pe.key) continue;
            break;
        default: continue;
        }
        handler(pe);
    }
}

void client_size(int* w, int* h) {
    *w = *h = 1;
    if (!sdl_window) return;
    // With OpenGL the size is in drawable pixels, which can differ from window units on a
    // high-density display.
    if (!gl_drawable_size(w, h)) SDL_GetWindowSize(sdl_window, w, h);
    // A size of zero is raised to 1, so callers can divide by it.
    if (*w < 1) *w = 1;
    if (*h < 1) *h = 1;
}

int window_minimised() { return sdl_window && (SDL_GetWindowFlags(sdl_window) & SDL_WINDOW_MINIMIZED) != 0; }

int set_fullscreen(int on) {
    if (!sdl_window) return -1;
    // The desktop kind of fullscreen keeps the display's current mode and stretches the window
    // over it.
    return SDL_SetWindowFullscreen(sdl_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0 ? 0 : -1;
}

// The pointer is hidden over the window in both states; outside it belongs to the desktop.
void show_cursor(int) {}

// Scales the whole frame into the rectangle x, y, w, h. The renderer is created on the first call
// and kept, so the change from OpenGL to this presenter happens once per window.
int plain_present(const uint32_t* pixels, int width, int height, int, int, int x, int y, int w, int h) {
    if (!sdl_window) return -1;
    if (!plain_renderer) {
        gl_shutdown();  // the software renderer takes the window over
        // "0" selects nearest-pixel scaling. SDL reads the hint when a texture is created, so it
        // has to be set before the texture below.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        plain_renderer = SDL_CreateRenderer(sdl_window, -1, SDL_RENDERER_SOFTWARE);
        if (!plain_renderer) return -1;
    }
    // The texture is kept between frames and replaced only when the frame size changes. If
    // creation fails the pointer is null, so the next call tries again.
    if (!plain_texture || plain_texture_width != width || plain_texture_height != height) {
        if (plain_texture) SDL_DestroyTexture(plain_texture);
        plain_texture = SDL_CreateTexture(plain_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                          width, height);
        if (!plain_texture) return -1;
        // Without blending the alpha byte has no effect, so pixels whose alpha is 0 still show.
        SDL_SetTextureBlendMode(plain_texture, SDL_BLENDMODE_NONE);
        plain_texture_width = width;
        plain_texture_height = height;
    }
    // The pitch is in bytes: a width of 384 gives 1536 per row.
    SDL_UpdateTexture(plain_texture, nullptr, pixels, width * 4);
    SDL_SetRenderDrawColor(plain_renderer, 0, 0, 0, 255);
    // Clearing to black fills the borders that the destination rectangle leaves free.
    SDL_RenderClear(plain_renderer);
    SDL_Rect dst = {x, y, w, h};
    SDL_RenderCopy(plain_renderer, plain_texture, nullptr, &dst);
    SDL_RenderPresent(plain_renderer);
    return 0;
}

// Game controllers: the first four opened in order, the first attached one read.
SDL_GameController* pads[4];
// Means that initialisation was attempted, not that it succeeded.
bool pads_ready;

int gamepad_read(gamepad_state* state) {
    if (!pads_ready) {
        // Set before the attempt, so a failure is not repeated on every poll; later calls stop at
        // the SDL_WasInit test.
        pads_ready = true;
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return -1;
    }
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return -1;
    SDL_GameControllerUpdate();
    // The first four controllers in device order; ones that went away are let go.
    SDL_GameController* now[4] = {};
    int slot = 0;
    for (int i = 0; i < SDL_NumJoysticks() && slot < 4; i++) {
        if (!SDL_IsGameController(i)) continue;
        // A controller that is already open is looked up by its instance ID. SDL counts each open,
        // so opening it again on every poll would leave it open after the single close below.
        SDL_GameController* pad = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
        if (!pad) pad = SDL_GameControllerOpen(i);
        if (pad) now[slot++] = pad;
    }
    // Compares the old list with the new one before it is overwritten, since a handle dropped
    // without closing would be lost.
    for (SDL_GameController* old : pads)
        if (old && std::find(now, now + 4, old) == now + 4) SDL_GameControllerClose(old);
    std::copy(now, now + 4, pads);
    for (SDL_GameController* pad : pads) {
        if (!pad || !SDL_GameControllerGetAttached(pad)) continue;
        static const struct { SDL_GameControllerButton b; uint16_t bit; } map[] = {
            {SDL_CONTROLLER_BUTTON_DPAD_UP, 0x0001}, {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x0002},
            {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x0004}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x0008},
            {SDL_CONTROLLER_BUTTON_START, 0x0010}, {SDL_CONTROLLER_BUTTON_BACK, 0x0020},
            {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0x0040}, {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0x0080},
            {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0x0100}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x0200},
            {SDL_CONTROLLER_BUTTON_A, 0x1000}, {SDL_CONTROLLER_BUTTON_B, 0x2000},
            {SDL_CONTROLLER_BUTTON_X, 0x4000}, {SDL_CONTROLLER_BUTTON_Y, 0x8000},
        };
        // The bits are combined: A held together with up on the pad gives 0x1001.
        state->buttons = 0;
        for (const auto& m : map)
            if (SDL_GameControllerGetButton(pad, m.b)) state->buttons |= m.bit;
        state->thumb_lx = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
        // SDL's y grows downwards; the layout read here has y up.
        int y = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
        // Negating -32768 gives 32768, which does not fit in int16_t, so it becomes 32767. Other
        // values just change sign: 1000 becomes -1000.
        state->thumb_ly = int16_t(y == -32768 ? 32767 : -y);
        return 0;
    }
    return -1;
}

// Audio: buffers are queued in order; one is done once the device has consumed
// everything up to its end.
SDL_AudioDeviceID audio_device;
int audio_buffers;
// A running total of all bytes queued so far. It never goes down, so the end positions stored per
// buffer stay comparable.
uint64_t audio_queued_bytes;
uint64_t audio_buffer_end[64];
bool audio_buffer_busy[64];

int audio_open(int rate, int buffer_count, int) {
    // The two arrays above have 64 entries, so a larger ring is refused before anything is opened.
    if (buffer_count > 64) return -1;
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return -1;
    SDL_AudioSpec want{}, have{};
    want.freq = rate;
    want.format = AUDIO_S16LSB;
    want.channels = 2;
    want.samples = 1024;
    // The 0 at the end allows no changes to the format, so SDL converts if the hardware differs
    // and the byte counts below stay valid.
    audio_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!audio_device) return -1;
    audio_buffers = buffer_count;
    // SDL opens a device paused, and the queue would not drain until this call.
    SDL_PauseAudioDevice(audio_device, 0);
    return 0;
}

void audio_submit(int index, const void* data, int bytes) {
    if (!audio_device || index < 0 || index >= audio_buffers) return;
    // If queueing fails the totals stay as they were and the buffer is not marked busy by this
    // call.
    if (SDL_QueueAudio(audio_device, data, Uint32(bytes)) != 0) return;
    audio_queued_bytes += uint64_t(bytes);
    // With buffers of 5880 bytes, the first one ends at 5880 and the second at 11760.
    audio_buffer_end[index] = audio_queued_bytes;
    audio_buffer_busy[index] = true;
}

int audio_buffer_done(int index) {
    // An unknown index, a missing device or a buffer not in use counts as done, so a poll cannot
    // get stuck on it.
    if (!audio_device || index < 0 || index >= audio_buffers || !audio_buffer_busy[index]) return 1;
    // Queued minus still waiting is what the device has taken. With 11760 queued and 5880 waiting
    // this gives 5880: the buffer ending there is done, the one ending at 11760 is not.
    uint64_t played = audio_queued_bytes - SDL_GetQueuedAudioSize(audio_device);
    if (played < audio_buffer_end[index]) return 0;
    audio_buffer_busy[index] = false;
    return 1;
}

}  // namespace

// Goes from the inside out: the OpenGL context, then the texture before its renderer, and the
// window last, as the others depend on it. The pointers are cleared, so a second call does nothing
// and a new window can be created afterwards.
void sdl_window_destroy() {
    gl_shutdown();
    if (plain_texture) SDL_DestroyTexture(plain_texture);
    if (plain_renderer) SDL_DestroyRenderer(plain_renderer);
    plain_texture = nullptr;
    plain_renderer = nullptr;
    if (sdl_window) SDL_DestroyWindow(sdl_window);
    sdl_window = nullptr;
}

namespace {

// The entries are matched by position, so their order must follow platform_backend. The file
// dialog and message box here are the ones above, while the program path comes from the shared
// function.
const platform_backend backend = {
    "sdl2",
    clock_counter, clock_frequency, clock_fine_period, sleep_ms,
    posix_program_path, open_file_dialog, message_box,
    screen_height, window_create, window_set_title, pump_events, client_size, window_minimised,
    set_fullscreen, show_cursor,
    "OpenGL 3.3", "GL_RENDERER", gl_init, gl_resize, gl_upload, gl_begin, gl_draw, gl_read_back, gl_swap,
    "SDL's software renderer", plain_present,
    gamepad_read,
    audio_open, audio_submit, audio_buffer_done,
};

}  // namespace

const platform_backend& windowed_backend() { return backend; }

// The GPU presenter on OpenGL 3.3 core: one shader (present.glsl), a mipmapped frame
// texture read through a linear and a point sampler, a 64-byte uniform block. A context
// on a software rasterizer counts as no device.
#include <GL/glcorearb.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "host/backend/sdl2/sdl2_internal.h"

#include "present_glsl.inc"

namespace {

// Draws the frame through OpenGL entry points that are looked up at run time from this one list.
// gl_init builds the context, program, uniform block and samplers; after that a frame goes through
// gl_upload, gl_begin, one or more gl_draw calls and gl_swap, with gl_read_back before the swap if
// the pixels are wanted. All of them share the object names below, which belong to the current
// context. Once gl_shutdown has cleared that context, the frame calls return -1 until gl_init
// succeeds again.
#define BZ_GL_FUNCTIONS(X)                                                                  \
    X(PFNGLGETERRORPROC, glGetError) X(PFNGLVIEWPORTPROC, glViewport)                       \
    X(PFNGLCLEARCOLORPROC, glClearColor) X(PFNGLCLEARPROC, glClear)                         \
    X(PFNGLCREATESHADERPROC, glCreateShader) X(PFNGLSHADERSOURCEPROC, glShaderSource)       \
    X(PFNGLCOMPILESHADERPROC, glCompileShader) X(PFNGLGETSHADERIVPROC, glGetShaderiv)       \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog) X(PFNGLDELETESHADERPROC, glDeleteShader) \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram) X(PFNGLATTACHSHADERPROC, glAttachShader)     \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram) X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)         \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog) X(PFNGLUSEPROGRAMPROC, glUseProgram) \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation) X(PFNGLUNIFORM1IPROC, glUniform1i) \
    X(PFNGLGETUNIFORMBLOCKINDEXPROC, glGetUniformBlockIndex)                                \
    X(PFNGLUNIFORMBLOCKBINDINGPROC, glUniformBlockBinding)                                  \
    X(PFNGLGENBUFFERSPROC, glGenBuffers) X(PFNGLBINDBUFFERPROC, glBindBuffer)               \
    X(PFNGLBUFFERDATAPROC, glBufferData) X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)         \
    X(PFNGLBINDBUFFERBASEPROC, glBindBufferBase)                                            \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays) X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray) \
    X(PFNGLGENTEXTURESPROC, glGenTextures) X(PFNGLDELETETEXTURESPROC, glDeleteTextures)     \
    X(PFNGLBINDTEXTUREPROC, glBindTexture) X(PFNGLTEXIMAGE2DPROC, glTexImage2D)             \
    X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D) X(PFNGLTEXPARAMETERIPROC, glTexParameteri)   \
    X(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap) X(PFNGLACTIVETEXTUREPROC, glActiveTexture) \
    X(PFNGLGENSAMPLERSPROC, glGenSamplers) X(PFNGLSAMPLERPARAMETERIPROC, glSamplerParameteri) \
    X(PFNGLSAMPLERPARAMETERFPROC, glSamplerParameterf) X(PFNGLBINDSAMPLERPROC, glBindSampler) \
    X(PFNGLDRAWARRAYSPROC, glDrawArrays) X(PFNGLPIXELSTOREIPROC, glPixelStorei)             \
    X(PFNGLREADPIXELSPROC, glReadPixels) X(PFNGLREADBUFFERPROC, glReadBuffer)               \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer) X(PFNGLFINISHPROC, glFinish)             \
    X(PFNGLGETSTRINGPROC, glGetString)

// The list is expanded twice: here into one function pointer per name, and in load_functions into
// the lookups. A new OpenGL call needs just one new entry in the list.
#define BZ_GL_DECLARE(type, name) type name;
BZ_GL_FUNCTIONS(BZ_GL_DECLARE)

SDL_GLContext context;
// Zero means that the object does not exist yet. gl_upload relies on this to create the texture on
// its first call.
GLuint program, vertex_array, uniform_buffer, frame_texture;
GLuint sampler_linear, sampler_point;
int tex_width, tex_height;

bool load_functions() {
    bool ok = true;
// The assignment stands before "&& ok", so it still runs after an earlier name was missing. One
// missing name makes the result false, but the rest are looked up all the same.
#define BZ_GL_LOAD(type, name) ok = (name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name))) && ok;
    BZ_GL_FUNCTIONS(BZ_GL_LOAD)
    return ok;
}

// Compiles one stage; on failure leaves the compiler's text in message.
GLuint compile_stage(GLenum kind, const char* define, char* message, size_t message_size) {
    // The #version line has to come first in GLSL, so the stage's define goes between it and the
    // shared source. Both stages are compiled from that one source, and the define selects the
    // part.
    const char* parts[3] = {"#version 330 core\n", define, present_glsl_source};
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLsizei n = 0;
        glGetShaderInfoLog(s, GLsizei(message_size), &n, message);
        // A failed shader is deleted here, so the caller has to clean up only the stages that
        // returned a nonzero name.
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// A sampler bound to a unit overrides the texture's own filter and wrap settings, which lets one
// texture be read in two ways at once. The largest float as the upper LOD leaves the mipmap range
// unlimited by the sampler.
void make_sampler(GLuint s, GLint min_filter, GLint mag_filter) {
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, min_filter);
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, mag_filter);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glSamplerParameterf(s, GL_TEXTURE_MIN_LOD, 0.0f);
    glSamplerParameterf(s, GL_TEXTURE_MAX_LOD, 3.402823466e38f);
}

// Leaves r->device and r->message as they are, so a device name or compiler text written before
// the failure still reaches the caller. Shutting down here means that no failed path of gl_init
// keeps a context.
int fail_init(gpu_init_result* r, gpu_init_failure kind, unsigned long error = 0) {
    r->failure = kind;
    r->error = error;
    gl_shutdown();
    return -1;
}

}  // namespace

int gl_init(gpu_init_result* r) {
    std::memset(r, 0, sizeof *r);
    if (!sdl_window) return fail_init(r, gpu_init_no_device);
    context = SDL_GL_CreateContext(sdl_window);
    // The context must be current before the functions are looked up and called, so the order of
    // these three tests matters.
    if (!context || SDL_GL_MakeCurrent(sdl_window, context) != 0 || !load_functions())
        return fail_init(r, gpu_init_no_device);
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // The name is copied before the software test, so a refused device can still be reported by
    // name.
    if (renderer) std::snprintf(r->device, sizeof r->device, "%s", renderer);
    if (!gpu_software_allowed && is_software_renderer(renderer))
        return fail_init(r, gpu_init_no_device, gpu_error_software_device);
    // With interval 0 a swap does not wait for the display's refresh, so pacing is left to the
    // caller.
    SDL_GL_SetSwapInterval(0);

    GLuint vs = compile_stage(GL_VERTEX_SHADER, "#define BZ_VERTEX 1\n", r->message, sizeof r->message);
    GLuint fs = vs ? compile_stage(GL_FRAGMENT_SHADER, "#define BZ_FRAGMENT 1\n", r->message, sizeof r->message) : 0;
    if (!vs || !fs) {
        // The vertex stage may have compiled before the fragment stage failed.
        if (vs) glDeleteShader(vs);
        return fail_init(r, gpu_init_shader);
    }
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only marks it; the program keeps it until the program itself
    // goes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        GLsizei n = 0;
        glGetProgramInfoLog(program, GLsizei(sizeof r->message), &n, r->message);
        return fail_init(r, gpu_init_shader);
    }
    glUseProgram(program);
    // These unit numbers must match gl_begin, which binds the linear sampler to unit 0 and the
    // point sampler to unit 1.
    glUniform1i(glGetUniformLocation(program, "s_linear"), 0);
    glUniform1i(glGetUniformLocation(program, "s_point"), 1);
    GLuint block = glGetUniformBlockIndex(program, "present_block");
    // The index is invalid when the linked program has no active block of this name, and then
    // gl_draw would have nowhere to send its constants.
    if (block == GL_INVALID_INDEX) return fail_init(r, gpu_init_other);
    glUniformBlockBinding(program, block, 0);

    glGenBuffers(1, &uniform_buffer);
    glBindBuffer(GL_UNIFORM_BUFFER, uniform_buffer);
    // Only the storage is reserved here; gl_draw fills it with exactly this many bytes.
    glBufferData(GL_UNIFORM_BUFFER, sizeof(present_constants), nullptr, GL_DYNAMIC_DRAW);
    // The core profile refuses to draw without a bound vertex array, even one that has no
    // attributes.
    glGenVertexArrays(1, &vertex_array);
    glGenSamplers(1, &sampler_linear);
    glGenSamplers(1, &sampler_point);
    make_sampler(sampler_linear, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
    make_sampler(sampler_point, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST);
    // OpenGL keeps an error until it is asked for, so this one test covers the setup calls above.
    if (glGetError() != GL_NO_ERROR) return fail_init(r, gpu_init_other);
    return 0;
}

// Deleting the context frees the objects in it, so their names are only set to zero. A repeated
// call, or one before gl_init, finds no context and just clears the same values again.
void gl_shutdown() {
    if (context) SDL_GL_DeleteContext(context);
    context = nullptr;
    program = vertex_array = uniform_buffer = frame_texture = sampler_linear = sampler_point = 0;
    tex_width = tex_height = 0;
}

// Unlike its neighbours this returns 1 for success and 0 for no context; client_size uses the 0 to
// fall back to the window's size.
int gl_drawable_size(int* w, int* h) {
    if (!context || !sdl_window) return 0;
    SDL_GL_GetDrawableSize(sdl_window, w, h);
    return 1;
}

// The default framebuffer follows the window by itself.
int gl_resize(int, int) { return context ? 0 : -1; }

int gl_upload(const uint32_t* pixels, int width, int height) {
    if (!context) return -1;
    // gl_begin leaves unit 1 active, so unit 0 is selected again before a texture is bound.
    glActiveTexture(GL_TEXTURE0);
    if (!frame_texture || tex_width != width || tex_height != height) {
        if (frame_texture) glDeleteTextures(1, &frame_texture);
        glGenTextures(1, &frame_texture);
        glBindTexture(GL_TEXTURE_2D, frame_texture);
        int levels = 1;
        // Counts the halvings of the longer side down to 1. For 384 by 240 the steps 384, 192, 96,
        // 48, 24, 12, 6, 3 give 9 levels, so the highest level is 8.
        for (int m = width > height ? width : height; m > 1; m >>= 1) levels++;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
        // Allocates level 0 without data. This format pair reads each uint32_t as 0xAARRGGBB,
        // whatever the machine's byte order.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        tex_width = width;
        tex_height = height;
    }
    glBindTexture(GL_TEXTURE_2D, frame_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    // The smaller levels do not follow level 0 by themselves, and both samplers use them when the
    // picture shrinks.
    glGenerateMipmap(GL_TEXTURE_2D);
    return glGetError() == GL_NO_ERROR ? 0 : -1;
}

int gl_begin(int width, int height) {
    if (!context) return -1;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    glBindVertexArray(vertex_array);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, uniform_buffer);
    // Bound again for each frame, since gl_upload may have replaced the texture with one of
    // another size.
    for (GLuint unit = 0; unit < 2; unit++) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, frame_texture);
        glBindSampler(unit, unit == 0 ? sampler_linear : sampler_point);
    }
    return 0;
}

// Each call overwrites the whole uniform block and draws one four-vertex strip, so several draws
// can follow one gl_begin. No vertex attributes are set up, so the shader has to produce the
// corners itself.
int gl_draw(const present_constants& c) {
    if (!context) return -1;
    glBindBuffer(GL_UNIFORM_BUFFER, uniform_buffer);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof c, &c);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    return 0;
}

// Needs width * height * 4 bytes in out and writes them as B, G, R, A. It must run before gl_swap,
// because the back buffer's content is undefined after a swap.
int gl_read_back(uint8_t* out, int width, int height) {
    if (!context) return -1;
    std::vector<uint8_t> rows(size_t(width) * size_t(height) * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    if (glGetError() != GL_NO_ERROR) return -1;
    // OpenGL reads bottom-up.
    size_t pitch = size_t(width) * 4;
    // With a height of 3, output row 0 comes from row 2 as read, row 1 from row 1 and row 2 from
    // row 0.
    for (int y = 0; y < height; y++)
        std::memcpy(out + size_t(y) * pitch, rows.data() + size_t(height - 1 - y) * pitch, pitch);
    return 0;
}

int gl_swap() {
    if (!context) return -1;
    // gl_begin and gl_draw do not check for errors themselves. One left by them is found here, and
    // the frame is then not shown.
    if (glGetError() != GL_NO_ERROR) return -1;
    SDL_GL_SwapWindow(sdl_window);
    return 0;
}

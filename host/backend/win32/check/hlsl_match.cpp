// Checks that present.hlsl computes what present.glsl computes. The HLSL, translated to
// GLSL through SPIR-V (glslangValidator, spirv-cross), and the GLSL itself draw the same
// frame with the same constants in an OpenGL 3.3 window; every filter, the blur pass and
// both texture widths must give the same pixels.
// Usage: bz-hlsl-match present.glsl hlsl_vertex.glsl hlsl_fragment.glsl
#include <SDL2/SDL.h>
#include <GL/glcorearb.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One list drives both the pointer declarations and the loading in main, so a function added here
// is declared, looked up by its exact name and counted as required.
#define BZ_GL_FUNCTIONS(X)                                                                                     \
    X(PFNGLGETERRORPROC, glGetError) X(PFNGLVIEWPORTPROC, glViewport) X(PFNGLCLEARCOLORPROC, glClearColor)   \
    X(PFNGLCLEARPROC, glClear) X(PFNGLCREATESHADERPROC, glCreateShader)                                       \
    X(PFNGLSHADERSOURCEPROC, glShaderSource) X(PFNGLCOMPILESHADERPROC, glCompileShader)                       \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv) X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                   \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram) X(PFNGLATTACHSHADERPROC, glAttachShader)                       \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram) X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                           \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog) X(PFNGLUSEPROGRAMPROC, glUseProgram)                   \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation) X(PFNGLUNIFORM1IPROC, glUniform1i)                   \
    X(PFNGLGETUNIFORMBLOCKINDEXPROC, glGetUniformBlockIndex)                                                  \
    X(PFNGLUNIFORMBLOCKBINDINGPROC, glUniformBlockBinding) X(PFNGLGENBUFFERSPROC, glGenBuffers)               \
    X(PFNGLBINDBUFFERPROC, glBindBuffer) X(PFNGLBUFFERDATAPROC, glBufferData)                                 \
    X(PFNGLBINDBUFFERBASEPROC, glBindBufferBase) X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)               \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray) X(PFNGLGENTEXTURESPROC, glGenTextures)                     \
    X(PFNGLBINDTEXTUREPROC, glBindTexture) X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                               \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri) X(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap)                   \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture) X(PFNGLGENSAMPLERSPROC, glGenSamplers)                         \
    X(PFNGLSAMPLERPARAMETERIPROC, glSamplerParameteri) X(PFNGLSAMPLERPARAMETERFPROC, glSamplerParameterf)     \
    X(PFNGLBINDSAMPLERPROC, glBindSampler) X(PFNGLDRAWARRAYSPROC, glDrawArrays)                               \
    X(PFNGLPIXELSTOREIPROC, glPixelStorei) X(PFNGLREADPIXELSPROC, glReadPixels) X(PFNGLFINISHPROC, glFinish)

#define BZ_GL_DECLARE(type, name) type name;
BZ_GL_FUNCTIONS(BZ_GL_DECLARE)

constexpr int W = 640, H = 480;

// A file that cannot be opened and an empty one both give an empty string, which main treats as
// unreadable.
std::string read_file(const char* path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The driver joins the parts in order, so the version line has to come first and the defines
// before the source that tests them. A null length array means each part ends at its terminating
// zero. Failure prints the driver's log and returns 0, which link accepts.
GLuint compile(GLenum kind, const std::vector<const char*>& parts) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, GLsizei(parts.size()), parts.data(), nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = "";
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::printf("shader compile: %s\n", log);
        return 0;
    }
    return s;
}

// Links a program and points its uniform block at binding 0 and its samplers at the
// units: 0 linear, 1 point (the unfiltered reads use unit 1 too).
GLuint link(GLuint vs, GLuint fs) {
    // A failed compile arrives here as 0 and leaves as 0, so main needs only one test per program.
    // Both stages have been compiled by then, so each has printed its own errors.
    if (!vs || !fs) return 0;
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = "";
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        std::printf("link: %s\n", log);
        return 0;
    }
    // glUniform1i below writes to the program in use, so this has to come before the sampler loop.
    glUseProgram(p);
    GLuint block = glGetUniformBlockIndex(p, "present_block");
    if (block == GL_INVALID_INDEX) {
        std::printf("no uniform block present_block\n");
        return 0;
    }
    glUniformBlockBinding(p, block, 0);
    // The table holds the sampler names of both programs, the long ones being those spirv-cross
    // gives to combined texture and sampler pairs. A name the program lacks, or does not use, has
    // location -1 and is skipped.
    const struct { const char* name; int unit; } samplers[] = {
        {"s_linear", 0}, {"s_point", 1},
        {"SPIRV_Cross_Combinedframe_textures_linear", 0}, {"SPIRV_Cross_Combinedframe_textures_point", 1},
        {"SPIRV_Cross_Combinedframe_textureSPIRV_Cross_DummySampler", 1},
    };
    for (const auto& s : samplers) {
        GLint at = glGetUniformLocation(p, s.name);
        if (at >= 0) glUniform1i(at, s.unit);
    }
    return p;
}

// Copied byte for byte into the uniform block: four groups of four floats, 64 bytes without
// padding, so the order and sizes must match present_block in both shaders.
struct constants {
    float rect[4], src[4], prm[4], uvx[4];
};

// A frame with smooth gradients, hard edges and doubled pixel pairs (a native-width picture).
std::vector<uint32_t> make_frame(int width) {
    std::vector<uint32_t> f(size_t(width) * 240);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < width; x++) {
            // X runs over 0 to 383 at either width, so both frames show the same picture. At 768
            // wide, x = 100 and 101 both give 50; at 384 wide, x = 50 alone gives 50.
            int X = x * 768 / width / 2;
            // The sine keeps this within 1 to 255, so the shifts below cannot spill into a
            // neighbouring channel.
            int r = int(128 + 127 * std::sin(X * 0.1));
            int g = int(128 + 127 * std::cos(y * 0.11));
            int b = ((X / 8 + y / 8) & 1) ? 230 : 20;
            if ((X / 24 + y / 20) % 5 == 0) r = g = b = 250;
            f[size_t(y) * size_t(width) + size_t(x)] = uint32_t(r << 16 | g << 8 | b);
        }
    return f;
}

// Draws one frame with the given program and returns its RGBA bytes, bottom row first. Both
// programs go through the same steps, so row order does not affect the comparison. The clear
// removes the previous draw from the area the picture leaves uncovered.
std::vector<uint8_t> draw(GLuint program, GLuint buffer, const constants& c) {
    glViewport(0, 0, W, H);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    glBindBuffer(GL_UNIFORM_BUFFER, buffer);
    glBufferData(GL_UNIFORM_BUFFER, sizeof c, &c, GL_DYNAMIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, buffer);
    // No vertex attributes are set up: the vertex stage has to work out the four corners from the
    // vertex number and rect.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glFinish();
    std::vector<uint8_t> px(size_t(W) * H * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

}  // namespace

// Status 0 means every comparison held, 1 that the shaders did not build or differ, 2 wrong
// arguments or unreadable sources, 3 that video, the context or an OpenGL function is unavailable.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s present.glsl hlsl_vertex.glsl hlsl_fragment.glsl\n", argv[0]);
        return 2;
    }
    std::string glsl = read_file(argv[1]), hv = read_file(argv[2]), hf = read_file(argv[3]);
    if (glsl.empty() || hv.empty() || hf.empty()) {
        std::printf("cannot read the shader sources\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::printf("no video: %s\n", SDL_GetError());
        return 3;
    }
    // SDL reads these attributes when it creates the window and context, so they are set before
    // both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("hlsl-match", 0, 0, W, H, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::printf("no OpenGL 3.3 context: %s\n", SDL_GetError());
        return 3;
    }
    bool loaded = true;
// The assignment stands left of the &&, so the remaining pointers are still looked up after one is
// missing. The lookup follows context creation, which also makes the context current.
#define BZ_GL_LOAD(type, name) loaded = (name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name))) && loaded;
    BZ_GL_FUNCTIONS(BZ_GL_LOAD)
    if (!loaded) {
        std::printf("missing OpenGL functions\n");
        return 3;
    }

    // One source file serves both stages; the define in front of it selects the part to compile.
    GLuint own = link(compile(GL_VERTEX_SHADER, {"#version 330 core\n", "#define BZ_VERTEX 1\n", glsl.c_str()}),
                      compile(GL_FRAGMENT_SHADER, {"#version 330 core\n", "#define BZ_FRAGMENT 1\n", glsl.c_str()}));
    GLuint from_hlsl = link(compile(GL_VERTEX_SHADER, {hv.c_str()}), compile(GL_FRAGMENT_SHADER, {hf.c_str()}));
    if (!own || !from_hlsl) {
        std::printf("FAILED: the shaders did not build\n");
        return 1;
    }

    GLuint vao, buffer, samplers[2];
    glGenVertexArrays(1, &vao);
    // A core profile refuses to draw without a bound vertex array object, even when it holds no
    // attributes.
    glBindVertexArray(vao);
    glGenBuffers(1, &buffer);
    glGenSamplers(2, samplers);
    for (int i = 0; i < 2; i++) {
        // Sampler objects override the texture's own filter settings, so one texture can be read
        // smoothly through unit 0 and unblended through unit 1.
        glSamplerParameteri(samplers[i], GL_TEXTURE_MIN_FILTER, i == 0 ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
        glSamplerParameteri(samplers[i], GL_TEXTURE_MAG_FILTER, i == 0 ? GL_LINEAR : GL_NEAREST);
        glSamplerParameteri(samplers[i], GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(samplers[i], GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glSamplerParameterf(samplers[i], GL_TEXTURE_MIN_LOD, 0.0f);
        glSamplerParameterf(samplers[i], GL_TEXTURE_MAX_LOD, 1000.0f);
    }

    // code, mip, brightness and blur fill prm in that order; out_w and out_h fill the second half
    // of src.
    struct case_t {
        const char* name;
        float code, mip, brightness, blur;
        float out_w, out_h;
    };
    // "CRT tall" changes only the output height the shader is told, 1600; the viewport stays 640 x
    // 480. The blur row is the one that uses a mip level, a brightness other than 1 and the wider
    // uv window.
    const case_t cases[] = {
        {"sharp", 0, 0, 1, 0, W, H},      {"smooth", 1, 0, 1, 0, W, H},     {"CRT", 2, 0, 1, 0, W, H},
        {"CRT tall", 2, 0, 1, 0, W, 1600}, {"nearest", 3, 0, 1, 0, W, H},  {"Cartoon HD", 10, 0, 1, 0, W, H},
        {"Cartoon HD+", 11, 0, 1, 0, W, H}, {"blur", 0, 3, 0.5f, 1, W, H},
    };
    int failed = 0;
    for (int width : {768, 384}) {
        std::vector<uint32_t> frame = make_frame(width);
        GLuint tex;
        glGenTextures(1, &tex);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
        // Each pixel is 0x00RRGGBB, which this format pair reads as blue in the lowest byte and
        // alpha in the highest, whatever the machine's byte order.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, 240, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, frame.data());
        // The minifying filters use mipmaps, and without the full chain the texture is incomplete:
        // filtered reads would give black in both programs, and the comparison would pass without
        // testing anything. The blur case asks for level 3, which is 96 x 30 for the 768-wide
        // frame.
        glGenerateMipmap(GL_TEXTURE_2D);
        for (GLuint unit = 0; unit < 2; unit++) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, tex);
            glBindSampler(unit, samplers[unit]);
        }
        for (const case_t& k : cases) {
            // A picture inset from the window's edges, and a uv window that reaches past the
            // texture's edges, as the blurred-sides pass uses.
            constants c = {{-0.9f, 0.95f, 0.85f, -0.9f},
                           {float(width), 240.0f, k.out_w, k.out_h},
                           {k.code, k.mip, k.brightness, k.blur},
                           {k.blur > 0.5f ? -0.1f : 0.0f, k.blur > 0.5f ? -0.05f : 0.0f, k.blur > 0.5f ? 1.2f : 1.0f,
                            k.blur > 0.5f ? 1.1f : 1.0f}};
            // The two draws can share one buffer because each uploads its constants and reads its
            // pixels back before returning.
            std::vector<uint8_t> a = draw(own, buffer, c), b = draw(from_hlsl, buffer, c);
            // Differences are counted per channel byte, alpha included, not per pixel. A frame has
            // 640 x 480 x 4 = 1,228,800 bytes, so the test below still accepts 614 bytes off by
            // more than 2 (614 x 2000 = 1,228,000) and fails at 615, however large the single
            // differences are.
            int worst = 0;
            size_t off = 0;
            for (size_t i = 0; i < a.size(); i++) {
                int d = std::abs(int(a[i]) - int(b[i]));
                if (d > worst) worst = d;
                if (d > 2) off++;
            }
            // Float evaluation order may move a rounding; a different formula moves whole areas.
            bool ok = worst <= 2 || off * 2000 < a.size();
            std::printf("%s: %s at %d wide: largest difference %d, %zu values off by more than 2\n",
                        ok ? "same" : "FAILED", k.name, width, worst, off);
            // A mismatch is only counted, so the remaining cases still run and print their own
            // lines.
            failed += !ok;
        }
    }
    std::printf("%s\n", failed ? "FAILED: the HLSL and the GLSL differ" : "passed: the HLSL computes what the GLSL does");
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return failed ? 1 : 0;
}

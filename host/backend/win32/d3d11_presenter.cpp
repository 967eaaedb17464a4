// The GPU presenter on Direct3D 11: a DXGI swap chain on the window (flip-discard with two
// buffers, else one discard buffer), the HLSL source of present.hlsl compiled at start-up,
// a mipmapped frame texture read through a linear and a point sampler, a 64-byte
// constant buffer, and screenshots through a CPU-readable staging copy. An adapter that
// draws on the CPU counts as no device.
#include <d3d11.h>
#include <d3dcompiler.h>
#include <dxgi.h>

#include <cstdio>
#include <cstring>

#include "host/backend/win32/win32_internal.h"

#include "present_hlsl.inc"

// Keeps one device, its swap chain and all pipeline objects in file-level pointers, where null
// means "not there" and makes the calls that need the object return -1. After d3d11_init, a frame
// goes through d3d11_upload when the picture changes, d3d11_begin to clear and bind, d3d11_draw
// with its constants, d3d11_read_back if a screenshot is wanted, and d3d11_swap. d3d11_resize
// replaces only what depends on the window size. No lock is taken and the immediate context is not
// thread-safe, so calls must come one at a time.
const char* d3d11_shader_source = present_hlsl_source;
// One less than the array size, so the closing zero of the text does not reach the compiler.
size_t d3d11_shader_size = sizeof present_hlsl_source - 1;

namespace {

ID3D11Device* device;
ID3D11DeviceContext* context;
IDXGISwapChain* swap_chain;
ID3D11RenderTargetView* target_view;
ID3D11Texture2D* frame_texture;
ID3D11ShaderResourceView* frame_view;
// Size of frame_texture, or 0 by 0 while there is none; d3d11_upload compares against it to decide
// whether the texture can be reused.
int tex_width, tex_height;
ID3D11VertexShader* vertex_shader;
ID3D11PixelShader* pixel_shader;
ID3D11Buffer* constant_buffer;
ID3D11SamplerState* sampler_linear;
ID3D11SamplerState* sampler_point;

// Clearing the pointer after the release makes a second call harmless, which lets d3d11_shutdown
// run on a half-built or already empty state.
template <class T> void release(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

}  // namespace

void d3d11_shutdown() {
    // Bound objects are also referenced by the context, so unbinding comes first; otherwise the
    // releases below would not be the last ones.
    if (context) context->ClearState();
    release(sampler_point);
    release(sampler_linear);
    release(constant_buffer);
    release(pixel_shader);
    release(vertex_shader);
    release(frame_view);
    release(frame_texture);
    release(target_view);
    release(swap_chain);
    release(context);
    release(device);
    tex_width = tex_height = 0;
}

namespace {

// Records the reason, then frees whatever d3d11_init had built so far. Only failure and error are
// written, so a device name or compiler message already in r survives for the caller.
int fail_init(gpu_init_result* r, gpu_init_failure kind, unsigned long error = 0) {
    r->failure = kind;
    r->error = error;
    d3d11_shutdown();
    return -1;
}

// Expects target_view to be null: an older view would be overwritten without being released. Used
// at start-up and again after each resize.
int make_target_view() {
    ID3D11Texture2D* back = nullptr;
    if (FAILED(swap_chain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&back)))) return -1;
    HRESULT hr = device->CreateRenderTargetView(back, nullptr, &target_view);
    // The view holds its own reference to the buffer. Keeping this one as well would make a later
    // ResizeBuffers fail.
    back->Release();
    return SUCCEEDED(hr) ? 0 : -1;
}

// Compiles one stage under the source name "present"; on failure leaves the compiler's
// text (or nothing) in message.
ID3DBlob* compile_stage(const char* entry, const char* target, char* message, size_t message_size) {
    ID3DBlob* code = nullptr;
    ID3DBlob* errors = nullptr;
    HRESULT hr = D3DCompile(d3d11_shader_source, d3d11_shader_size, "present", nullptr, nullptr, entry,
                            target, 0, 0, &code, &errors);
    if (FAILED(hr)) {
        if (errors) {
            // One log line: the compiler's text without its closing line breaks.
            const char* text = static_cast<const char*>(errors->GetBufferPointer());
            // The size counts bytes and can include a closing zero: "error\r\n" plus its zero is 8
            // bytes, and the loop below cuts n to 5.
            int n = int(errors->GetBufferSize());
            while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == 0)) n--;
            std::snprintf(message, message_size, "%.*s", n, text);
        }
        release(errors);
        release(code);
        return nullptr;
    }
    // A successful compile can still leave warnings here; they are dropped. The caller owns the
    // returned code.
    release(errors);
    return code;
}

HRESULT make_sampler(D3D11_FILTER filter, ID3D11SamplerState** out) {
    D3D11_SAMPLER_DESC d{};
    d.Filter = filter;
    d.AddressU = d.AddressV = d.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    // The zeroed description holds no valid comparison value, so one is set even though these
    // filters do not compare.
    d.ComparisonFunc = D3D11_COMPARISON_NEVER;
    d.MinLOD = 0.0f;
    // Left at zero, this would confine sampling to the largest mip level and the smaller ones
    // would never be used.
    d.MaxLOD = D3D11_FLOAT32_MAX;
    return device->CreateSamplerState(&d, out);
}

}  // namespace

int d3d11_init(gpu_init_result* r) {
    std::memset(r, 0, sizeof *r);
    // Starting from an empty state lets init be called again without leaking the earlier device.
    d3d11_shutdown();
    if (!win32_window) return fail_init(r, gpu_init_no_device, (unsigned long)E_HANDLE);
    RECT rc{};
    GetClientRect(win32_window, &rc);
    // A minimised window has a client area of 0 by 0, which becomes 1 by 1 here. As rc starts
    // zeroed, a failing GetClientRect gives the same size.
    UINT w = rc.right - rc.left < 1 ? 1 : UINT(rc.right - rc.left);
    UINT h = rc.bottom - rc.top < 1 ? 1 : UINT(rc.bottom - rc.top);

    DXGI_SWAP_CHAIN_DESC sd{};
    sd.BufferDesc.Width = w;
    sd.BufferDesc.Height = h;
    sd.BufferDesc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    sd.BufferDesc.RefreshRate.Numerator = 0;
    sd.BufferDesc.RefreshRate.Denominator = 0;
    // Flip-model swap chains do not accept multisampled buffers.
    sd.SampleDesc.Count = 1;
    sd.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    sd.OutputWindow = win32_window;
    sd.Windowed = TRUE;
    sd.BufferCount = 2;
    sd.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
    // Tried from first to last. The lowest, 10_0, still runs the vs_4_0 and ps_4_0 shaders
    // compiled below.
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0};
    D3D_FEATURE_LEVEL got;
    HRESULT hr = D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels, 3,
                                               D3D11_SDK_VERSION, &sd, &swap_chain, &device, &got, &context);
    if (FAILED(hr)) {
        // Systems without flip-model swap chains: one buffer with discard.
        sd.BufferCount = 1;
        sd.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
        hr = D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels, 3,
                                           D3D11_SDK_VERSION, &sd, &swap_chain, &device, &got, &context);
    }
    // If both attempts fail, the error reported is that of the second.
    if (FAILED(hr)) return fail_init(r, gpu_init_no_device, (unsigned long)hr);

    IDXGIAdapter* adapter = nullptr;
    IDXGIDevice* dxgi_device = nullptr;
    // The adapter is reached through the device's DXGI interface. If either step fails it stays
    // null, the device name stays empty and init goes on.
    if (SUCCEEDED(device->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(&dxgi_device)))) {
        dxgi_device->GetParent(__uuidof(IDXGIAdapter), reinterpret_cast<void**>(&adapter));
        dxgi_device->Release();
    }
    // A machine without a graphics driver gets a hardware device all the same: the basic
    // render driver, which draws on the CPU.
    DXGI_ADAPTER_DESC desc{};
    if (adapter && SUCCEEDED(adapter->GetDesc(&desc))) {
        char* name = r->device;
        size_t n = 0;
        // Stops one short of the array to leave room for the zero. Characters outside ASCII become
        // '?', so the name is plain text.
        for (; n + 1 < sizeof r->device && desc.Description[n]; n++)
            name[n] = desc.Description[n] < 0x80 ? char(desc.Description[n]) : '?';
        name[n] = 0;
        if (!gpu_software_allowed && is_software_renderer(name, desc.VendorId, desc.DeviceId)) {
            // The adapter is a local reference that fail_init does not know of, so it is released
            // by hand first.
            adapter->Release();
            return fail_init(r, gpu_init_no_device, gpu_error_software_device);
        }
    }
    // The front end switches fullscreen itself: DXGI leaves the window and Alt+Enter alone.
    if (adapter) {
        // The association only works on the factory that made the swap chain, hence the way up
        // through the adapter instead of a newly created factory.
        IDXGIFactory* factory = nullptr;
        if (SUCCEEDED(adapter->GetParent(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&factory)))) {
            factory->MakeWindowAssociation(win32_window, DXGI_MWA_NO_WINDOW_CHANGES | DXGI_MWA_NO_ALT_ENTER);
            factory->Release();
        }
        adapter->Release();
    }

    if (make_target_view() != 0) return fail_init(r, gpu_init_other);

    ID3DBlob* vs = compile_stage("vsmain", "vs_4_0", r->message, sizeof r->message);
    // Skipped when the vertex stage failed, so the message keeps that stage's text.
    ID3DBlob* ps = vs ? compile_stage("psmain", "ps_4_0", r->message, sizeof r->message) : nullptr;
    if (!vs || !ps) {
        // Only vs can be non-null here: ps is null whenever this branch is taken.
        release(vs);
        return fail_init(r, gpu_init_shader);
    }
    hr = device->CreateVertexShader(vs->GetBufferPointer(), vs->GetBufferSize(), nullptr, &vertex_shader);
    if (SUCCEEDED(hr))
        hr = device->CreatePixelShader(ps->GetBufferPointer(), ps->GetBufferSize(), nullptr, &pixel_shader);
    // The device has taken its own copy of the bytecode, so both blobs can go whether or not
    // creation succeeded.
    vs->Release();
    ps->Release();
    if (FAILED(hr)) return fail_init(r, gpu_init_other, (unsigned long)hr);

    D3D11_BUFFER_DESC bd{};
    // Direct3D wants a constant buffer size that is a multiple of 16, so present_constants must
    // keep to that when it grows.
    bd.ByteWidth = sizeof(present_constants);
    bd.Usage = D3D11_USAGE_DEFAULT;
    bd.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    hr = device->CreateBuffer(&bd, nullptr, &constant_buffer);
    if (SUCCEEDED(hr)) hr = make_sampler(D3D11_FILTER_MIN_MAG_MIP_LINEAR, &sampler_linear);
    if (SUCCEEDED(hr)) hr = make_sampler(D3D11_FILTER_MIN_MAG_MIP_POINT, &sampler_point);
    if (FAILED(hr)) return fail_init(r, gpu_init_other, (unsigned long)hr);
    // No frame texture exists yet, so d3d11_begin returns -1 until a first upload succeeds.
    return 0;
}

int d3d11_resize(int width, int height) {
    if (!swap_chain) return -1;
    // ResizeBuffers fails while anything still refers to a back buffer, so both the view and its
    // binding go first. If the resize then fails, target_view stays null and d3d11_begin refuses
    // to draw.
    release(target_view);
    context->OMSetRenderTargets(0, nullptr, nullptr);
    // Buffer count and format stay as they are.
    if (FAILED(swap_chain->ResizeBuffers(0, UINT(width), UINT(height), DXGI_FORMAT_UNKNOWN, 0))) return -1;
    return make_target_view();
}

// Takes tightly packed rows, top row first, 4 bytes a pixel in the order B, G, R, A. The texture
// is rebuilt only when the size changes.
int d3d11_upload(const uint32_t* pixels, int width, int height) {
    if (!device) return -1;
    if (!frame_texture || tex_width != width || tex_height != height) {
        release(frame_view);
        release(frame_texture);
        tex_width = tex_height = 0;
        D3D11_TEXTURE2D_DESC td{};
        td.Width = UINT(width);
        td.Height = UINT(height);
        // For 256 by 224 this gives 9 levels, from 256 by 224 down to 1 by 1.
        td.MipLevels = 0;  // the full chain
        td.ArraySize = 1;
        td.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
        td.SampleDesc.Count = 1;
        td.Usage = D3D11_USAGE_DEFAULT;
        // GenerateMips renders into the smaller levels, so the texture needs the render target
        // flag besides the shader one.
        td.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
        td.MiscFlags = D3D11_RESOURCE_MISC_GENERATE_MIPS;
        if (FAILED(device->CreateTexture2D(&td, nullptr, &frame_texture))) return -1;
        if (FAILED(device->CreateShaderResourceView(frame_texture, nullptr, &frame_view))) {
            release(frame_texture);
            return -1;
        }
        tex_width = width;
        tex_height = height;
    }
    // Fills only the largest level; GenerateMips then derives the others, so it has to follow
    // every upload.
    context->UpdateSubresource(frame_texture, 0, nullptr, pixels, UINT(width) * 4, 0);
    context->GenerateMips(frame_view);
    return 0;
}

int d3d11_begin(int width, int height) {
    if (!target_view || !frame_view) return -1;
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    context->ClearRenderTargetView(target_view, black);
    // Needed for every frame, as presenting a flip-model chain unbinds the back buffer.
    context->OMSetRenderTargets(1, &target_view, nullptr);
    D3D11_VIEWPORT vp = {0.0f, 0.0f, float(width), float(height), 0.0f, 1.0f};
    context->RSSetViewports(1, &vp);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    // With no layout and no vertex buffer, the vertex shader has to build its corners from system
    // values such as the vertex index.
    context->IASetInputLayout(nullptr);
    context->VSSetShader(vertex_shader, nullptr, 0);
    context->PSSetShader(pixel_shader, nullptr, 0);
    context->VSSetConstantBuffers(0, 1, &constant_buffer);
    context->PSSetConstantBuffers(0, 1, &constant_buffer);
    // The order fixes the shader's registers: linear in s0, point in s1.
    ID3D11SamplerState* samplers[2] = {sampler_linear, sampler_point};
    context->PSSetSamplers(0, 2, samplers);
    context->PSSetShaderResources(0, 1, &frame_view);
    return 0;
}

// Relies on the state bound by d3d11_begin. It can run several times in a frame, since each update
// takes effect in order with the draws around it.
int d3d11_draw(const present_constants& constants) {
    if (!context) return -1;
    context->UpdateSubresource(constant_buffer, 0, nullptr, &constants, 0, 0);
    // Four vertices as a strip make two triangles, one quad.
    context->Draw(4, 0);
    return 0;
}

// Call it after drawing and before d3d11_swap, because a discard chain does not keep the buffer's
// contents once presented. out must hold width * height * 4 bytes.
int d3d11_read_back(uint8_t* out, int width, int height) {
    if (!swap_chain) return -1;
    ID3D11Texture2D* back = nullptr;
    if (FAILED(swap_chain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&back)))) return -1;
    D3D11_TEXTURE2D_DESC td;
    back->GetDesc(&td);
    int rc = -1;
    // A size other than the back buffer's gives -1 and leaves out untouched.
    if (td.Width == UINT(width) && td.Height == UINT(height)) {
        td.MipLevels = 1;
        td.ArraySize = 1;
        td.SampleDesc.Count = 1;
        td.SampleDesc.Quality = 0;
        td.Usage = D3D11_USAGE_STAGING;
        // A staging texture may not have bind flags, and the description copied from the back
        // buffer carries some.
        td.BindFlags = 0;
        td.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        td.MiscFlags = 0;
        ID3D11Texture2D* staging = nullptr;
        if (SUCCEEDED(device->CreateTexture2D(&td, nullptr, &staging))) {
            context->CopyResource(staging, back);
            D3D11_MAPPED_SUBRESOURCE m;
            // Mapping for reading waits until the GPU has finished the copy.
            if (SUCCEEDED(context->Map(staging, 0, D3D11_MAP_READ, 0, &m))) {
                const size_t row = size_t(width) * 4;
                // Rows go one by one because the driver may pad them: at width 100 a row is 400
                // bytes, while RowPitch could be 512. The output has no padding.
                for (int y = 0; y < height; y++)
                    std::memcpy(out + size_t(y) * row, static_cast<const uint8_t*>(m.pData) + size_t(y) * m.RowPitch,
                                row);
                context->Unmap(staging, 0);
                rc = 0;
            }
            staging->Release();
        }
    }
    back->Release();
    return rc;
}

int d3d11_swap() {
    if (!swap_chain) return -1;
    // Interval 0 presents without waiting for the vertical blank, so pacing is up to the caller.
    // Success codes such as the one for a covered window count as 0.
    return FAILED(swap_chain->Present(0, 0)) ? -1 : 0;
}

// The present shader, HLSL form (compiled at start-up for vs_4_0 and ps_4_0): the same
// stages, constants and math for every filter as present.glsl. A change to one belongs
// in the other.

cbuffer present_block : register(b0) {
    float4 rect;  // x0, y0, x1, y1 in clip space
    float4 src;   // texture width, height, output width, height
    float4 prm;   // filter code, blur mip level, brightness, blur flag
    float4 uvx;   // uv offset x, y, uv scale x, y
};

// One texture through two samplers: s_linear (min, mag and mip linear) and s_point.
Texture2D frame_texture : register(t0);
SamplerState s_linear : register(s0);
SamplerState s_point : register(s1);

struct vs_out {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

vs_out vsmain(uint id : SV_VertexID) {
    vs_out o;
    float2 c = float2(float(id & 1), float(id >> 1));
    o.pos = float4(rect.x + (rect.z - rect.x) * c.x, rect.y + (rect.w - rect.y) * c.y, 0.0, 1.0);
    o.uv = uvx.xy + c * uvx.zw;
    return o;
}

float3 blur(float2 uv) {
    float2 step_uv = exp2(prm.y) / src.xy;
    float3 sum = float3(0.0, 0.0, 0.0);
    float wsum = 0.0;
    for (int y = -2; y <= 2; y++) {
        for (int x = -2; x <= 2; x++) {
            float w = exp(-float(x * x + y * y) / 4.0);
            sum += frame_texture.SampleLevel(s_linear, uv + float2(float(x), float(y)) * step_uv, prm.y).rgb * w;
            wsum += w;
        }
    }
    return sum / wsum * prm.z;
}

// Each source pixel stays flat; only its last 1/pre blends into the next.
float3 sharp(float2 uv) {
    float2 ts = src.xy;
    float2 scale = src.zw / ts;
    float2 pre = max(floor(scale), float2(1.0, 1.0));
    float2 texel = uv * ts;
    float2 cd = frac(texel) - 0.5;
    float2 rr = 0.5 - 0.5 / pre;
    float2 f = (cd - clamp(cd, -rr, rr)) * pre + 0.5;
    return frame_texture.SampleLevel(s_linear, (floor(texel) + f) / ts, 0.0).rgb;
}

// Catmull-Rom from nine bilinear taps.
float3 bicubic(float2 uv) {
    float2 ts = src.xy;
    float2 sp = uv * ts;
    float2 t1 = floor(sp - 0.5) + 0.5;
    float2 f = sp - t1;
    float2 w0 = f * (-0.5 + f * (1.0 - 0.5 * f));
    float2 w1 = 1.0 + f * f * (-2.5 + 1.5 * f);
    float2 w2 = f * (0.5 + f * (2.0 - 1.5 * f));
    float2 w3 = f * f * (-0.5 + 0.5 * f);
    float2 w12 = w1 + w2;
    float2 o12 = w2 / w12;
    float2 t0 = (t1 - 1.0) / ts;
    float2 t12 = (t1 + o12) / ts;
    float2 t3 = (t1 + 2.0) / ts;
    float3 c = float3(0.0, 0.0, 0.0);
    c += frame_texture.SampleLevel(s_linear, float2(t0.x, t0.y), 0.0).rgb * w0.x * w0.y;
    c += frame_texture.SampleLevel(s_linear, float2(t12.x, t0.y), 0.0).rgb * w12.x * w0.y;
    c += frame_texture.SampleLevel(s_linear, float2(t3.x, t0.y), 0.0).rgb * w3.x * w0.y;
    c += frame_texture.SampleLevel(s_linear, float2(t0.x, t12.y), 0.0).rgb * w0.x * w12.y;
    c += frame_texture.SampleLevel(s_linear, float2(t12.x, t12.y), 0.0).rgb * w12.x * w12.y;
    c += frame_texture.SampleLevel(s_linear, float2(t3.x, t12.y), 0.0).rgb * w3.x * w12.y;
    c += frame_texture.SampleLevel(s_linear, float2(t0.x, t3.y), 0.0).rgb * w0.x * w3.y;
    c += frame_texture.SampleLevel(s_linear, float2(t12.x, t3.y), 0.0).rgb * w12.x * w3.y;
    c += frame_texture.SampleLevel(s_linear, float2(t3.x, t3.y), 0.0).rgb * w3.x * w3.y;
    return saturate(c);
}

float3 crt(float2 uv, float column) {
    float ty = uv.y * src.y;
    float yc = floor(ty) + 0.5;
    float3 a = sharp(float2(uv.x, yc / src.y));
    float d = ty - yc;
    float lum = dot(a, float3(0.3, 0.6, 0.1));
    float width = 6.0 + (2.5 - 6.0) * lum;
    float beam = exp(-d * d * width * 4.0);
    float strength = saturate((src.w / src.y - 2.5) / 4.0);
    float3 c = a * (1.0 + (1.35 * beam - 1.0) * strength);
    int m = int(fmod(floor(column), 3.0));
    float3 mask = m == 0 ? float3(1.0, 0.85, 0.85) : (m == 1 ? float3(0.85, 1.0, 0.85) : float3(0.85, 0.85, 1.0));
    mask = lerp(mask, float3(1.0, 1.0, 1.0), 1.0 - strength);
    return saturate(c * mask * (1.0 + 0.1 * strength));
}

float cdist(float3 a, float3 b) {
    float3 d = a - b;
    return sqrt(dot(d * d, float3(0.30, 0.59, 0.11)));
}

float bspl(float x) {
    float ax = abs(x);
    if (ax < 1.0) return (4.0 - 6.0 * ax * ax + 3.0 * ax * ax * ax) / 6.0;
    if (ax < 2.0) return (2.0 - ax) * (2.0 - ax) * (2.0 - ax) / 6.0;
    return 0.0;
}

float3 cartoon(float2 uv, bool plus) {
    float2 ts = src.xy;
    float2 p = uv * ts - 0.5;
    float2 b = floor(p);
    float2 f = p - b;
    int2 size = int2(ts);
    int ni = f.x >= 0.5 ? 2 : 1;
    int nj = f.y >= 0.5 ? 2 : 1;

    float3 found[4];
    float3 wsum_c[4];
    float wsum[4];
    int count = 0;
    float total = 0.0;
    for (int k0 = 0; k0 < 4; k0++) {
        found[k0] = float3(0.0, 0.0, 0.0);
        wsum_c[k0] = float3(0.0, 0.0, 0.0);
        wsum[k0] = 0.0;
    }
    for (int j = 0; j < 4; j++) {
        for (int i = 0; i < 4; i++) {
            int2 at = clamp(int2(b) + int2(i - 1, j - 1), int2(0, 0), size - 1);
            float3 t = frame_texture.Load(int3(at, 0)).rgb;
            float w = bspl(f.x - float(i - 1)) * bspl(f.y - float(j - 1));
            if (i == ni && j == nj) w += 0.05;
            total += w;
            int best = 0;
            float bd = 1e9;
            for (int k = 0; k < 4; k++) {
                if (k < count) {
                    float dk = cdist(t, found[k]);
                    if (dk < bd) {
                        bd = dk;
                        best = k;
                    }
                }
            }
            if ((count == 0 || bd > 0.09) && count < 4) {
                best = count;
                found[count] = t;
                count++;
            }
            wsum[best] += w;
            wsum_c[best] += w * t;
        }
    }
    int a = 0;
    for (int k1 = 1; k1 < 4; k1++)
        if (k1 < count && wsum[k1] > wsum[a]) a = k1;
    int bb = a == 0 ? 1 : 0;
    for (int k2 = 0; k2 < 4; k2++)
        if (k2 < count && k2 != a && wsum[k2] > wsum[bb]) bb = k2;
    float3 A = found[a];
    float3 B = found[bb];
    if (plus) {
        A = wsum_c[a] / max(wsum[a], 0.00001);
        B = wsum_c[bb] / max(wsum[bb], 0.00001);
    }
    float share = wsum[a] / max(wsum[a] + wsum[bb], 0.00001);
    float e = clamp(0.75 * src.x / src.z, 0.03, 0.3);
    float3 edge = B + (A - B) * smoothstep(0.5 - e, 0.5 + e, share);
    float dist = cdist(A, B);
    float dominance = (wsum[a] + wsum[bb]) / max(total, 0.00001);
    float edge_k = smoothstep(0.10, 0.25, dist) * smoothstep(0.55, 0.75, dominance);
    float3 smooth_c = bicubic(uv);
    float3 c = smooth_c + (edge - smooth_c) * edge_k;
    if (plus) {
        float ink = 1.0 - saturate(abs(share - 0.5) / (2.5 * e));
        c = c * (1.0 - 0.30 * ink * ink * smoothstep(0.25, 0.55, dist) * edge_k);
        float l = dot(c, float3(0.30, 0.59, 0.11));
        c = l + (c - l) * 1.12;
    }
    return saturate(c);
}

float4 psmain(vs_out i) : SV_Target {
    float3 c;
    if (prm.w > 0.5) {
        c = blur(i.uv);
    } else {
        int code = int(prm.x);
        if (code == 0) c = sharp(i.uv);
        else if (code == 1) c = bicubic(i.uv);
        else if (code == 2) c = crt(i.uv, i.pos.x);
        else if (code == 10) c = cartoon(i.uv, false);
        else if (code == 11) c = cartoon(i.uv, true);
        else c = frame_texture.SampleLevel(s_point, i.uv, 0.0).rgb;
    }
    return float4(c, 1.0);
}

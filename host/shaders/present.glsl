// The present shader, GLSL 3.30 form of present.hlsl: the same stages, constants and
// math for every filter. The backend prepends "#version 330 core" and defines
// BZ_VERTEX or BZ_FRAGMENT to pick the stage.

layout(std140) uniform present_block {
    vec4 rect;  // x0, y0, x1, y1 in clip space
    vec4 src;   // texture width, height, output width, height
    vec4 prm;   // filter code, blur mip level, brightness, blur flag
    vec4 uvx;   // uv offset x, y, uv scale x, y
};

#ifdef BZ_VERTEX
out vec2 v_uv;

void main() {
    vec2 c = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    gl_Position = vec4(rect.x + (rect.z - rect.x) * c.x, rect.y + (rect.w - rect.y) * c.y, 0.0, 1.0);
    v_uv = uvx.xy + c * uvx.zw;
}
#endif

#ifdef BZ_FRAGMENT
in vec2 v_uv;
out vec4 o_color;

// One texture through two samplers: s_linear (min, mag and mip linear) and s_point.
uniform sampler2D s_linear;
uniform sampler2D s_point;

vec3 saturate3(vec3 v) { return clamp(v, 0.0, 1.0); }

vec3 blur(vec2 uv) {
    vec2 step = exp2(prm.y) / src.xy;
    vec3 sum = vec3(0.0);
    float wsum = 0.0;
    for (int y = -2; y <= 2; y++) {
        for (int x = -2; x <= 2; x++) {
            float w = exp(-float(x * x + y * y) / 4.0);
            sum += textureLod(s_linear, uv + vec2(float(x), float(y)) * step, prm.y).rgb * w;
            wsum += w;
        }
    }
    return sum / wsum * prm.z;
}

// Each source pixel stays flat; only its last 1/pre blends into the next.
vec3 sharp(vec2 uv) {
    vec2 ts = src.xy;
    vec2 scale = src.zw / ts;
    vec2 pre = max(floor(scale), vec2(1.0));
    vec2 texel = uv * ts;
    vec2 cd = fract(texel) - 0.5;
    vec2 rr = 0.5 - 0.5 / pre;
    vec2 f = (cd - clamp(cd, -rr, rr)) * pre + 0.5;
    return textureLod(s_linear, (floor(texel) + f) / ts, 0.0).rgb;
}

// Catmull-Rom from nine bilinear taps.
vec3 bicubic(vec2 uv) {
    vec2 ts = src.xy;
    vec2 sp = uv * ts;
    vec2 t1 = floor(sp - 0.5) + 0.5;
    vec2 f = sp - t1;
    vec2 w0 = f * (-0.5 + f * (1.0 - 0.5 * f));
    vec2 w1 = 1.0 + f * f * (-2.5 + 1.5 * f);
    vec2 w2 = f * (0.5 + f * (2.0 - 1.5 * f));
    vec2 w3 = f * f * (-0.5 + 0.5 * f);
    vec2 w12 = w1 + w2;
    vec2 o12 = w2 / w12;
    vec2 t0 = (t1 - 1.0) / ts;
    vec2 t12 = (t1 + o12) / ts;
    vec2 t3 = (t1 + 2.0) / ts;
    vec3 c = vec3(0.0);
    c += textureLod(s_linear, vec2(t0.x, t0.y), 0.0).rgb * w0.x * w0.y;
    c += textureLod(s_linear, vec2(t12.x, t0.y), 0.0).rgb * w12.x * w0.y;
    c += textureLod(s_linear, vec2(t3.x, t0.y), 0.0).rgb * w3.x * w0.y;
    c += textureLod(s_linear, vec2(t0.x, t12.y), 0.0).rgb * w0.x * w12.y;
    c += textureLod(s_linear, vec2(t12.x, t12.y), 0.0).rgb * w12.x * w12.y;
    c += textureLod(s_linear, vec2(t3.x, t12.y), 0.0).rgb * w3.x * w12.y;
    c += textureLod(s_linear, vec2(t0.x, t3.y), 0.0).rgb * w0.x * w3.y;
    c += textureLod(s_linear, vec2(t12.x, t3.y), 0.0).rgb * w12.x * w3.y;
    c += textureLod(s_linear, vec2(t3.x, t3.y), 0.0).rgb * w3.x * w3.y;
    return saturate3(c);
}

vec3 crt(vec2 uv, float column) {
    float ty = uv.y * src.y;
    float yc = floor(ty) + 0.5;
    vec3 a = sharp(vec2(uv.x, yc / src.y));
    float d = ty - yc;
    float lum = dot(a, vec3(0.3, 0.6, 0.1));
    float width = 6.0 + (2.5 - 6.0) * lum;
    float beam = exp(-d * d * width * 4.0);
    float strength = clamp((src.w / src.y - 2.5) / 4.0, 0.0, 1.0);
    vec3 c = a * (1.0 + (1.35 * beam - 1.0) * strength);
    int m = int(mod(floor(column), 3.0));
    vec3 mask = m == 0 ? vec3(1.0, 0.85, 0.85) : (m == 1 ? vec3(0.85, 1.0, 0.85) : vec3(0.85, 0.85, 1.0));
    mask = mix(mask, vec3(1.0), 1.0 - strength);
    return saturate3(c * mask * (1.0 + 0.1 * strength));
}

float cdist(vec3 a, vec3 b) {
    vec3 d = a - b;
    return sqrt(dot(d * d, vec3(0.30, 0.59, 0.11)));
}

float bspl(float x) {
    float ax = abs(x);
    if (ax < 1.0) return (4.0 - 6.0 * ax * ax + 3.0 * ax * ax * ax) / 6.0;
    if (ax < 2.0) return (2.0 - ax) * (2.0 - ax) * (2.0 - ax) / 6.0;
    return 0.0;
}

vec3 cartoon(vec2 uv, bool plus) {
    vec2 ts = src.xy;
    vec2 p = uv * ts - 0.5;
    vec2 b = floor(p);
    vec2 f = p - b;
    ivec2 size = ivec2(ts);
    int ni = f.x >= 0.5 ? 2 : 1;
    int nj = f.y >= 0.5 ? 2 : 1;

    vec3 found[4];
    vec3 wsum_c[4];
    float wsum[4];
    int count = 0;
    float total = 0.0;
    for (int k = 0; k < 4; k++) {
        found[k] = vec3(0.0);
        wsum_c[k] = vec3(0.0);
        wsum[k] = 0.0;
    }
    for (int j = 0; j < 4; j++) {
        for (int i = 0; i < 4; i++) {
            ivec2 at = clamp(ivec2(b) + ivec2(i - 1, j - 1), ivec2(0), size - 1);
            vec3 t = texelFetch(s_point, at, 0).rgb;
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
    for (int k = 1; k < 4; k++)
        if (k < count && wsum[k] > wsum[a]) a = k;
    int bb = a == 0 ? 1 : 0;
    for (int k = 0; k < 4; k++)
        if (k < count && k != a && wsum[k] > wsum[bb]) bb = k;
    vec3 A = found[a];
    vec3 B = found[bb];
    if (plus) {
        A = wsum_c[a] / max(wsum[a], 0.00001);
        B = wsum_c[bb] / max(wsum[bb], 0.00001);
    }
    float share = wsum[a] / max(wsum[a] + wsum[bb], 0.00001);
    float e = clamp(0.75 * src.x / src.z, 0.03, 0.3);
    vec3 edge = B + (A - B) * smoothstep(0.5 - e, 0.5 + e, share);
    float dist = cdist(A, B);
    float dominance = (wsum[a] + wsum[bb]) / max(total, 0.00001);
    float edge_k = smoothstep(0.10, 0.25, dist) * smoothstep(0.55, 0.75, dominance);
    vec3 smooth_c = bicubic(uv);
    vec3 c = smooth_c + (edge - smooth_c) * edge_k;
    if (plus) {
        float ink = 1.0 - clamp(abs(share - 0.5) / (2.5 * e), 0.0, 1.0);
        c = c * (1.0 - 0.30 * ink * ink * smoothstep(0.25, 0.55, dist) * edge_k);
        float l = dot(c, vec3(0.30, 0.59, 0.11));
        c = l + (c - l) * 1.12;
    }
    return saturate3(c);
}

void main() {
    vec3 c;
    if (prm.w > 0.5) {
        c = blur(v_uv);
    } else {
        int code = int(prm.x);
        if (code == 0) c = sharp(v_uv);
        else if (code == 1) c = bicubic(v_uv);
        else if (code == 2) c = crt(v_uv, gl_FragCoord.x);
        else if (code == 10) c = cartoon(v_uv, false);
        else if (code == 11) c = cartoon(v_uv, true);
        else c = textureLod(s_point, v_uv, 0.0).rgb;
    }
    o_color = vec4(c, 1.0);
}
#endif

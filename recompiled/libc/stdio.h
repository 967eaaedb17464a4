// The game module's streams, formatted output and C start-up: routine declarations, the
// stream record's layout and the pcs of the routines they call that other files hold.
#pragma once
#include "recompiled/libc/libc.h"

namespace game {
// Stream table and opening streams.
uint32_t _iobinit(uint32_t pc);
uint32_t find_free_iob(uint32_t pc);
uint32_t setup_iob(uint32_t pc);
uint32_t open_by_mode(uint32_t pc);
uint32_t fdopen(uint32_t pc);
uint32_t fopen(uint32_t pc);
uint32_t freopen(uint32_t pc);
// Buffered stream I/O.
uint32_t fread(uint32_t pc);
uint32_t fwrite(uint32_t pc);
uint32_t getc(uint32_t pc);
uint32_t ungetc(uint32_t pc);
uint32_t getw(uint32_t pc);
uint32_t fill_buffer(uint32_t pc);
uint32_t putc(uint32_t pc);
uint32_t putw(uint32_t pc);
uint32_t _tidyup(uint32_t pc);
uint32_t fclose(uint32_t pc);
uint32_t fflush(uint32_t pc);
uint32_t _flsbuf(uint32_t pc);
uint32_t _setbase(uint32_t pc);
uint32_t setbuf(uint32_t pc);
uint32_t ftell(uint32_t pc);
// Formatted output.
uint32_t printf(uint32_t pc);
uint32_t fprintf(uint32_t pc);
uint32_t sprintf(uint32_t pc);
uint32_t format_engine(uint32_t pc);
uint32_t _pf_put_file(uint32_t pc);
uint32_t _pf_put_string(uint32_t pc);
uint32_t _pf_conv_s(uint32_t pc);
uint32_t _pf_conv_c(uint32_t pc);
uint32_t _pf_conv_x(uint32_t pc);
uint32_t _pf_conv_o(uint32_t pc);
uint32_t _pf_conv_d(uint32_t pc);
uint32_t _pf_conv_u(uint32_t pc);
uint32_t _pf_digits10(uint32_t pc);
uint32_t _pf_float_sign(uint32_t pc);
uint32_t _pf_insert_point(uint32_t pc);
uint32_t _pf_strip_zeros(uint32_t pc);
uint32_t _pf_exponent(uint32_t pc);
uint32_t _pf_conv_e(uint32_t pc);
uint32_t _pf_conv_f(uint32_t pc);
uint32_t _pf_conv_g(uint32_t pc);
uint32_t _pf_fixed_layout(uint32_t pc);
uint32_t _pf_dtoa(uint32_t pc);
// C start-up.
uint32_t _cstart(uint32_t pc);
uint32_t _stkchec(uint32_t pc);
uint32_t write_error_line(uint32_t pc);
uint32_t copy_string(uint32_t pc);
uint32_t _initarg(uint32_t pc);
uint32_t init_static_data(uint32_t pc);
uint32_t set_stack_limits(uint32_t pc);
}  // namespace game

namespace bumper {
uint32_t _iobinit(uint32_t pc);
uint32_t _initarg(uint32_t pc);
uint32_t _stkchec(uint32_t pc);
uint32_t write_error_line(uint32_t pc);
uint32_t copy_string(uint32_t pc);
uint32_t set_stack_limits(uint32_t pc);
}  // namespace bumper

namespace stdio {

// guest_file: 28 bytes, big-endian.
constexpr uint32_t F_NEXT = 0, F_BASE = 4, F_END = 8, F_FLAGS = 12, F_PATH = 14, F_ONE = 16, F_SIZE = 18,
                   F_INPUT = 20, F_OUTPUT = 24, FILE_SIZE = 28;
// flags
constexpr uint16_t FL_READ = 0x0001, FL_WRITE = 0x0002, FL_UNBUF = 0x0004, FL_BUF = 0x0008, FL_EOF = 0x0010,
                   FL_ERROR = 0x0020, FL_LINE = 0x0040, FL_BLOCK = 0x0080, FL_WRITING = 0x0100,
                   FL_OWN = 0x0200, FL_READY = 0x8000;

// Game statics.
constexpr uint32_t IOB = 0x14e4, STDOUT = 0x1500, IOB_END = 0x1864;
constexpr uint32_t ERRNO = 0x000c;

// Entry pcs of the game's routines.
constexpr uint32_t FIND_FREE_IOB = 0x117d60, SETUP_IOB = 0x117d9c, OPEN_BY_MODE = 0x117e0c, FDOPEN = 0x117eea,
                   FOPEN = 0x117f06, FREOPEN = 0x117f40, IOBINIT = 0x119458;
constexpr uint32_t FREAD = 0x118a02, FWRITE = 0x118a42, GETC = 0x118a8a, UNGETC = 0x118ad0, GETW = 0x118b0c,
                   FILL_BUFFER = 0x118b44, PUTC = 0x118c1c, PUTW = 0x118cc6, TIDYUP = 0x118cee, FCLOSE = 0x118d18,
                   FFLUSH = 0x118d96, FLSBUF = 0x118dd4, SETBASE = 0x118e7a, SETBUF = 0x118f48, FTELL = 0x118fd0;
constexpr uint32_t STKCHEC = 0x100170;
// Routines other files hold (called through the index).
constexpr uint32_t GS_OPT = 0x119e56, OPEN = 0x11a000, CLOSE = 0x11a016, CREAT = 0x11a06e, READ = 0x11a0fa,
                   READLN = 0x11a11a, WRITE = 0x11a134, WRITELN = 0x11a14c, LSEEK = 0x11a164;
constexpr uint32_t MALLOC = 0x119616, FREE = 0x119858;

}  // namespace stdio

// The format engine's statics and pcs.
namespace pf {
constexpr uint32_t BUF = 0x12ba, BUF_SIZE = 512;  // the text buffer
constexpr uint32_t UPPER = 0x14ba, LEFT = 0x14bb, PLUS = 0x14bc, SPACE = 0x14bd, ALT = 0x14be, HASPREC = 0x14bf,
                   MOD = 0x14c0, PAD = 0x14c1, WIDTH = 0x14c2, PREC = 0x14c6, LIT = 0x14ca, TARGET = 0x14ce,
                   SCRATCH = 0x14d2, DVAL = 0x14dc, CONV_TABLE = 0x2218, CTYPE = 0x2299;
// Guest switch tables and digit sets in the module's code.
constexpr uint32_t FLAG_TABLE = 0x11813c, MODE_TABLE = 0x1182dc, UPPER_DIGITS = 0x1189e0, LOWER_DIGITS = 0x1189f1;
constexpr uint32_t PRINTF = 0x117f80, FPRINTF = 0x117fcc, SPRINTF = 0x118012, FORMAT_ENGINE = 0x118050,
                   PUT_FILE = 0x118354, PUT_STRING = 0x1183f4, CONV_S = 0x11846c, CONV_C = 0x1184a4,
                   CONV_X = 0x1184ca, CONV_O = 0x11853e, CONV_D = 0x118594, CONV_U = 0x1185e2, DIGITS10 = 0x118622,
                   FLOAT_SIGN = 0x118674, INSERT_POINT = 0x1186de, STRIP_ZEROS = 0x118708, EXPONENT = 0x118738,
                   CONV_E = 0x1187b6, CONV_F = 0x118816, CONV_G = 0x11886c, FIXED_LAYOUT = 0x118918,
                   PF_DTOA = 0x1189b6;
// Library routines the engine calls.
constexpr uint32_t LMUL = 0x119cdc, LDIV = 0x119d14, LMOD = 0x119d3e, UMOD = 0x119d46, UDIV = 0x119d4e,
                   STRLEN = 0x1190ac, TOLOWER = 0x119bfa, MEMCPY = 0x119b14, DTOA = 0x11a906, DNEG = 0x11b656;
// printf, fprintf and sprintf save D0, D1, D4 and A0.
constexpr uint16_t ENTRY_SAVES = 0x0113;
}  // namespace pf

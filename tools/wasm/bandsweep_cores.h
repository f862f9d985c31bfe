/* The tools' cores as the page calls them: four WebAssembly modules (wasm32-wasi, reactors: no
 * main; call _initialize once after instantiating, then the functions below), each loaded only
 * when asked for, from the page's folder cores/:
 *
 *   cores/bandsweep-raw.wasm     the converter: a pair of pictures, or one, to RAW pictures
 *   cores/bandsweep-record.wasm  the recorder: GIF and WebP from screens, the final PNG from
 *                                a screen, and the recorder's options checked by its rules
 *   cores/bandsweep-jpeg.wasm    the converter's JPEG decoder, for the converter's module
 *   cores/bandsweep-tiff.wasm    the converter's TIFF decoder (libtiff), likewise
 *
 * They give the same bytes as the native tools given the same pixels (bandsweep-raw pair and
 * to-raw from a picture of these pixels, bandsweep-record with these options); a JPEG or a TIFF
 * decoded by the third or the fourth and paired by the first gives bandsweep-raw pair's bytes
 * from the same file.
 *
 * Memory: the caller asks the module for room with bs_alloc, copies its input there, and gives
 * it back with bs_free once the call has returned. A call's results (one or more byte strings:
 * files) stay in the module's memory until the next call of any function below but bs_alloc,
 * bs_free and the three that read them (bs_output_count, bs_output_data, bs_output_size); copy
 * them out before.
 *
 * Errors: every call that works returns 0. Any other value is a failure: 1 for input the tool
 * itself refuses (the message says why, as the tool's one line would), 2 for running out of
 * memory or a library failing; bs_error then gives the message, UTF-8 ending in a zero byte,
 * valid until the next call. Nothing is thrown, nothing aborts on bad input, and no call reads
 * or writes a file, starts a thread or waits. One failure stops a call short: libpng's own
 * errors (it has no setjmp here) trap, the WebAssembly call ending in an "unreachable" trap
 * after bs_error has been given the message; the module is then in no state to go on, and the
 * caller loads it afresh.
 *
 * Numbers are 32-bit unsigned unless said otherwise; times are doubles holding whole
 * nanoseconds (exact up to 104 days), so that a Web Worker passes plain JavaScript numbers.
 */
#ifndef BANDSWEEP_CORES_H
#define BANDSWEEP_CORES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Both modules. */
uint8_t* bs_alloc(uint32_t size); /* null when there is no room */
void bs_free(uint8_t* pointer);   /* a null pointer is fine */
uint32_t bs_output_count(void);
const uint8_t* bs_output_data(uint32_t index);
uint32_t bs_output_size(uint32_t index);
const char* bs_error(void);

enum {
  BS_OK = 0,
  BS_REFUSED = 1, /* bad input: bs_error says what, as the tool would */
  BS_FAILED = 2,  /* out of memory, or a library failed */
};

/* cores/bandsweep-raw.wasm: pictures are 8-bit RGBA, width x height x 4 bytes, rows top to
 * bottom, alpha not premultiplied, stored as their orientation tag (1 to 8) says: 1 when
 * already upright, as a browser's decoder gives a photo; as cores/bandsweep-jpeg.wasm gives it
 * for a JPEG. fit: 0 cover, 1 contain, 2 stretch (the tool's --fit, default cover).
 * order: 0 luma, 1 none (--order, default luma). dither: 0 none, 1 diffusion (--dither),
 * 2 ordered (--dither=ordered). */
enum { BS_FIT_COVER = 0, BS_FIT_CONTAIN = 1, BS_FIT_STRETCH = 2 };
enum { BS_ORDER_LUMA = 0, BS_ORDER_NONE = 1 };
enum { BS_DITHER_NONE = 0, BS_DITHER_DIFFUSION = 1, BS_DITHER_ORDERED = 2 };

/* bandsweep-raw set (and pair, and to-raw, with as many pictures): outputs count RAW pictures
 * (64,800 bytes each), one palette for all. pictures: count entries of four 32-bit words each,
 * the rgba pointer, width, height and orientation, this last plus 256 times BS_DEPTH16_RGB or
 * BS_DEPTH16_RGBA for 16-bit sRGB as cores/bandsweep-jpeg.wasm gives a JPEG with a colour
 * profile (three or four 16-bit components a pixel, the alpha in 0 to 255). palette_kind: 0 a palette made for the pictures (palette
 * unused), 1 a named palette (palette: the name, as "vga", without a zero), 2 a palette file's
 * bytes (GIMP .gpl, JASC .pal or .hex), read as strictly as --palette reads a file. */
enum { BS_PALETTE_MADE = 0, BS_PALETTE_NAMED = 1, BS_PALETTE_FILE = 2 };
enum { BS_DEPTH8_RGBA = 0, BS_DEPTH16_RGB = 3, BS_DEPTH16_RGBA = 4 };
int32_t bs_raw_set(const uint32_t* pictures, uint32_t count, uint32_t fit, uint32_t order,
                   uint32_t dither, uint32_t palette_kind, const uint8_t* palette,
                   uint32_t palette_size);

/* cores/bandsweep-jpeg.wasm: a JPEG file's bytes decoded as bandsweep-raw decodes them for this
 * fit (BS_FIT_*): shrunk by 2, 4 or 8 while decoding where the fit lets it, stored as the file
 * stores it. Outputs two, the picture's width, height, orientation tag and depth (BS_DEPTH*:
 * four 32-bit little-endian words) and its pixels, to hand to bs_raw_set: 8-bit RGBA, opaque;
 * or, for a JPEG with a colour profile, 16-bit RGB in libvips' sRGB, the profile applied as the
 * native converter has libvips apply it (tools/raw/decode/colour_profile.h). Or none, for a JPEG
 * the converter turns to sRGB by other roads (CMYK, a profile libvips would not take as it stands),
 * which the caller decodes otherwise. Refused (BS_REFUSED): a damaged JPEG, cut short or of more
 * scans or pixels than the tool takes, the message as the tool's; a damaged one may also stop
 * the call as libpng's errors do (above). */
int32_t bs_jpeg_decode(const uint8_t* file, uint32_t size, uint32_t fit);

/* cores/bandsweep-jpeg.wasm: 8-bit pixels of 3 bands (RGB) or 4 (RGB and alpha), as a PNG
 * with a colour profile (iCCP) stores them, through that profile (its bytes, uncompressed) as
 * the native converter has libvips apply it: outputs one, 16-bit sRGB of as many bands
 * (BS_DEPTH16_RGB or BS_DEPTH16_RGBA for bs_raw_set); or none for a profile libvips would not
 * take as it stands, which the caller leaves to another decoder. */
int32_t bs_profile_apply(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t bands,
                         const uint8_t* profile, uint32_t profile_size);

/* cores/bandsweep-tiff.wasm: a TIFF file's bytes decoded as bandsweep-raw decodes them: the first
 * directory, stored as the file stores it. Outputs two or three: the picture's width, height and
 * orientation tag (three 32-bit little-endian words), its pixels (8-bit RGBA, alpha as stored),
 * to hand to bs_raw_set, and its colour profile's bytes when it has one (not applied: the native
 * converter applies it). Takes 8-bit grey, grey and alpha, RGB, RGBA, grey of 1, 2 or 4 bits
 * and palettes of 1 to 8 bits; uncompressed, LZW, Deflate, PackBits or CCITT fax; in strips or
 * tiles. Refused (BS_REFUSED), in one
 * line: a damaged TIFF ("damaged TIFF (...)"), one of more pixels than the tool takes, and one the
 * page does not decode ("a TIFF ..., which the page does not decode": 16-bit samples, JPEG inside,
 * planes stored apart, premultiplied alpha). libtiff's errors come back: no call stops short. */
int32_t bs_tiff_decode(const uint8_t* file, uint32_t size);

/* cores/bandsweep-heic.wasm: a HEIC file's bytes decoded as bandsweep-raw decodes them (libheif
 * with libde265): the primary image, turned and mirrored as the file says. Outputs two, as
 * bs_jpeg_decode's: width, height, orientation (always 1, upright) and depth, and the pixels:
 * 8-bit RGBA (alpha as stored), or for a HEIC with an ICC colour profile 16-bit sRGB of 3 or 4
 * bands, the profile applied as bs_profile_apply applies it. Refused (BS_REFUSED), in one line: a
 * damaged HEIC ("damaged HEIC (...)"), one of more pixels than the tool takes, one the page does
 * not decode ("a HEIC ..., which the page does not decode": more than 8 bits a sample, a codec
 * other than HEVC). libheif's errors come back: no call stops short. */
int32_t bs_heif_decode(const uint8_t* file, uint32_t size);

/* cores/bandsweep-record.wasm. */

/* An animation from screens the caller gives, as the recorder makes one from the screens of a
 * run: begin, add every screen with the time it shows from (nanoseconds since the first, never
 * decreasing; the first at 0), finish. Several may be under way at once, each by the number
 * (id) the caller gives it; begin with a number in use starts that one afresh; drop ends one
 * without a file (a run that failed).
 *   kind: 0 GIF, 1 WebP.
 *   width x height: the picture's size, as the recorder's --size, --scale, --aspect or --raw
 *     make it: width 320 x scale (scale 1 to 10), height 200 x scale (the screen as stored) or
 *     240 x scale (4:3); the recorder's default is 640 x 480.
 *   canvas_width x canvas_height: the whole output, the picture in its middle on black (--frame;
 *     up to 1920 each); the picture's own size for none.
 *   loop: --loop (0 for ever, up to 65535). hold_seconds: --hold (0 to 600, default 2).
 *   A screen: 64,000 colour indices, row by row, and the 768-byte palette of 8-bit red, green,
 *   blue (a RAW picture's palette, or the adapter's 6-bit table widened as the tools widen it).
 * finish's output is the whole file. */
enum { BS_GIF = 0, BS_WEBP = 1 };
int32_t bs_animation_begin(uint32_t id, uint32_t kind, uint32_t width, uint32_t height,
                           uint32_t canvas_width, uint32_t canvas_height, uint32_t loop,
                           double hold_seconds);
int32_t bs_animation_add(uint32_t id, const uint8_t* indices, const uint8_t* palette,
                         double time_ns);
int32_t bs_animation_finish(uint32_t id);
int32_t bs_animation_drop(uint32_t id);

/* bandsweep-record -o OUT.png: the final screen as a PNG, from that screen (64,000 indices and
 * the 768-byte palette, as for bs_animation_add).
 *   width x height: as for bs_animation_begin (--size and so on; the recorder's default 640 x
 *     480). The screen's own shape (height 200 x scale) is stated in a pHYs chunk.
 *   canvas_width x canvas_height: as for bs_animation_begin; on a canvas the PNG is truecolour.
 *   look: 0 sharp, an indexed PNG with the palette as its colour table; 1 crt, a truecolour PNG
 *     of the screen drawn with the CRT look (--look).
 * Output: the PNG file. */
enum { BS_LOOK_SHARP = 0, BS_LOOK_CRT = 1 };
int32_t bs_png(const uint8_t* indices, const uint8_t* palette, uint32_t width, uint32_t height,
               uint32_t canvas_width, uint32_t canvas_height, uint32_t look);

/* The recorder's options as a script gives them, checked by the recorder's own rules and said
 * in the script's words ("hold takes 0 to 600 seconds, not 700"): an unknown name, one the
 * output does not take, a value of the wrong type or out of range is refused.
 *   output: 0 GIF, 1 WebP, 2 MP4, 3 PNG (the final screen).
 *   options: one a line, name, a tab, the value's type (n number, t text, b true or false, o
 *     anything else), a tab, the value as text; ending in a zero byte.
 * Output: the settings with every default filled in, as JSON: every (0 tick, 1 square, 2 pass),
 * fps, speed, firstHoldSeconds, holdSeconds, loop, width, height, canvasWidth, canvasHeight (the
 * picture's canvas, --frame; the picture's own size without one), look. */
enum { BS_OUTPUT_GIF = 0, BS_OUTPUT_WEBP = 1, BS_OUTPUT_MP4 = 2, BS_OUTPUT_PNG = 3 };
int32_t bs_record_settings(uint32_t output, const char* options);

#ifdef __cplusplus
}
#endif

#endif

#include "tests/record/record_test_support.h"

#include <fcntl.h>
#include <png.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/support/paths.h"

extern char** environ;

namespace record_test {

Palette8 FirstPalette() {
  Palette8 palette;
  for (int k = 0; k < 256; ++k) {
    palette[3 * k] = static_cast<uint8_t>(k);
    palette[3 * k + 1] = static_cast<uint8_t>(255 - k);
    palette[3 * k + 2] = static_cast<uint8_t>(k * 37);
  }
  return palette;
}

Palette8 SecondPalette() {
  Palette8 palette;
  for (int k = 0; k < 256; ++k) {
    palette[3 * k] = static_cast<uint8_t>(k * 59);
    palette[3 * k + 1] = static_cast<uint8_t>(k);
    palette[3 * k + 2] = static_cast<uint8_t>(200);
  }
  return palette;
}

Pixels FirstPixels() {
  Pixels pixels(kPixels);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) pixels[y * kWidth + x] = static_cast<uint8_t>(x + 2 * y);
  }
  return pixels;
}

Pixels SecondPixels() {
  Pixels pixels(kPixels);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      pixels[y * kWidth + x] = static_cast<uint8_t>(x * 7 + y * 13 + 5);
    }
  }
  return pixels;
}

void WritePicture(const std::string& path, const Palette8& palette, const Pixels& pixels) {
  std::ofstream out(path, std::ios::binary);
  const std::string header(32, 'H');
  out.write(header.data(), 32);
  out.write(reinterpret_cast<const char*>(palette.data()), 768);
  out.write(reinterpret_cast<const char*>(pixels.data()),
            static_cast<std::streamsize>(pixels.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteTestPictures(const ScratchFolder& folder) {
  WritePicture(folder / "pic1.raw", FirstPalette(), FirstPixels());
  WritePicture(folder / "pic2.raw", SecondPalette(), SecondPixels());
}

Palette8 AsShown(const Palette8& palette) {
  Palette8 shown;
  for (size_t k = 0; k < palette.size(); ++k) {
    const int v = palette[k] >> 2;
    shown[k] = static_cast<uint8_t>((v << 2) | (v >> 4));
  }
  return shown;
}

RawFrame ReadRawFrame(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.size() != 800 + kPixels) throw std::runtime_error(path + ": not 64,800 bytes");
  RawFrame frame;
  frame.header.assign(bytes.begin(), bytes.begin() + 32);
  std::copy(bytes.begin() + 32, bytes.begin() + 800, frame.palette.begin());
  frame.pixels.assign(bytes.begin() + 800, bytes.end());
  return frame;
}

namespace {

// libpng reports errors by longjmp; nothing here needs unwinding.
bool ReadPngInto(FILE* file, PngImage& image, std::vector<uint8_t*>& rows_out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  image.bit_depth = png_get_bit_depth(png, info);
  image.colour_type = png_get_color_type(png, info);
  png_colorp entries = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &entries, &count) != 0) {
    for (int k = 0; k < count; ++k) {
      image.palette.push_back(entries[k].red);
      image.palette.push_back(entries[k].green);
      image.palette.push_back(entries[k].blue);
    }
  }
  png_uint_32 per_unit_x = 0, per_unit_y = 0;
  int unit = 0;
  if (png_get_pHYs(png, info, &per_unit_x, &per_unit_y, &unit) != 0) {
    image.pixels_per_unit_x = static_cast<int>(per_unit_x);
    image.pixels_per_unit_y = static_cast<int>(per_unit_y);
  }
  if (png_get_rowbytes(png, info) == static_cast<size_t>(image.width)) {
    image.indices.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    rows_out.resize(static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
      rows_out[static_cast<size_t>(y)] =
          image.indices.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width);
    }
    png_read_image(png, rows_out.data());
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

PngImage ReadPng(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw std::runtime_error("cannot open " + path);
  PngImage image;
  std::vector<uint8_t*> rows;
  const bool read = ReadPngInto(file, image, rows);
  std::fclose(file);
  if (!read) throw std::runtime_error(path + ": not a readable PNG");
  return image;
}

Result RunRecorder(const std::vector<std::string>& words, bool stderr_on_pty) {
  const std::string program = (testing_support::BuildDir() / "bandsweep-record").string();
  std::vector<std::string> all{program};
  all.insert(all.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (std::string& word : all) argv.push_back(word.data());
  argv.push_back(nullptr);

  int err_read = -1, err_write = -1;
  if (stderr_on_pty) {
    if (openpty(&err_read, &err_write, nullptr, nullptr, nullptr) != 0) {
      throw std::runtime_error("openpty failed");
    }
  } else {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    err_read = fds[0];
    err_write = fds[1];
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, err_write, 2);
  posix_spawn_file_actions_addclose(&actions, err_read);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(err_write);
  if (spawned != 0) throw std::runtime_error("cannot run " + program);

  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(err_read, buffer, sizeof buffer);
    if (got <= 0) break;  // a pty reports EIO once the other side is closed
    text.append(buffer, static_cast<size_t>(got));
  }
  close(err_read);
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), text};
}

std::vector<std::string> FileNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<uint8_t> Rgb(const Palette8& palette, const Pixels& pixels) {
  std::vector<uint8_t> rgb;
  rgb.reserve(pixels.size() * 3);
  for (uint8_t index : pixels) {
    rgb.insert(rgb.end(), {palette[3 * index], palette[3 * index + 1], palette[3 * index + 2]});
  }
  return rgb;
}

}  // namespace record_test

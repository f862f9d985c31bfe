#include "tests/raw/tool_support.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vips/vips8>

#include "tests/support/paths.h"
#include "tools/raw/vips_session.h"

namespace raw_testing {

raw::Rgb8 RgbPicture::At(int x, int y) const {
  const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return {p[0], p[1], p[2]};
}

RgbPicture Paint(int width, int height, const std::function<raw::Rgb8(int x, int y)>& colour) {
  RgbPicture picture{width, height, {}};
  picture.rgb.reserve(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const raw::Rgb8 c = colour(x, y);
      picture.rgb.insert(picture.rgb.end(), {c.r, c.g, c.b});
    }
  }
  return picture;
}

raw::RgbaImage Opaque(const RgbPicture& picture) {
  raw::RgbaImage image{picture.width, picture.height, {}};
  for (size_t i = 0; i < picture.rgb.size(); i += 3) {
    image.rgba.insert(image.rgba.end(),
                      {picture.rgb[i], picture.rgb[i + 1], picture.rgb[i + 2], 255});
  }
  return image;
}

void WritePng(const std::filesystem::path& path, const RgbPicture& picture) {
  WriteImage(path, picture);
}

void WriteImage(const std::filesystem::path& path, const RgbPicture& picture,
                const std::function<vips::VImage(vips::VImage)>& change) {
  raw::StartVips();
  try {
    vips::VImage image =
        vips::VImage::new_from_memory(const_cast<uint8_t*>(picture.rgb.data()), picture.rgb.size(),
                                      picture.width, picture.height, 3, VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    if (change) image = change(image);
    image.write_to_file(path.c_str());
  } catch (const vips::VError& error) {
    FAIL() << path << ": " << error.what();
  }
}

ToolRun RunTool(const std::vector<std::string>& words, const std::filesystem::path& folder) {
  const std::string tool = (testing_support::BuildDir() / "bandsweep-raw").string();
  std::vector<char*> argv{const_cast<char*>(tool.c_str())};
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipe_ends[1], STDERR_FILENO);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    if (chdir(folder.c_str()) != 0) _exit(126);
    execv(tool.c_str(), argv.data());
    _exit(127);
  }
  close(pipe_ends[1]);
  ToolRun run;
  char chunk[4096];
  ssize_t got;
  while ((got = read(pipe_ends[0], chunk, sizeof chunk)) > 0) run.error_output.append(chunk, got);
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

raw::RawPicture ReadRaw(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  EXPECT_EQ(bytes.size(), static_cast<size_t>(raw::kFileBytes)) << path;
  const auto picture = raw::DecodeRaw(bytes);
  return picture ? *picture : raw::RawPicture{};
}

RgbPicture Shown(const raw::RawPicture& picture) {
  return Paint(raw::kScreenWidth, raw::kScreenHeight, [&](int x, int y) {
    const raw::Rgb8 c = picture.palette[picture.pixels[y * raw::kScreenWidth + x]];
    return raw::Rgb8{raw::Shown(c.r), raw::Shown(c.g), raw::Shown(c.b)};
  });
}

double Psnr(const RgbPicture& a, const RgbPicture& b) {
  EXPECT_EQ(a.rgb.size(), b.rgb.size());
  double squares = 0;
  for (size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i) {
    const double d = a.rgb[i] - b.rgb[i];
    squares += d * d;
  }
  const double mean = squares / static_cast<double>(a.rgb.size());
  return mean == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mean);
}

std::map<std::string, std::vector<uint8_t>> Snapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = std::filesystem::relative(entry.path(), folder).string();
    if (!entry.is_regular_file()) {
      files[name + "/"] = {};
      continue;
    }
    files[name] = ReadBytes(entry.path());
  }
  return files;
}

namespace {

// libpng reports errors by a long jump; nothing here needs unwinding.
bool ReadPngInto(std::FILE* file, PngContents* out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) return false;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  out->width = static_cast<int>(png_get_image_width(png, info));
  out->height = static_cast<int>(png_get_image_height(png, info));
  out->bit_depth = png_get_bit_depth(png, info);
  out->colour_type = png_get_color_type(png, info);
  png_colorp palette = nullptr;
  int entries = 0;
  if (png_get_PLTE(png, info, &palette, &entries) & PNG_INFO_PLTE) {
    for (int i = 0; i < entries; ++i) {
      out->palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
    }
  }
  const size_t row_bytes = png_get_rowbytes(png, info);
  png_bytepp rows = png_get_rows(png, info);
  for (int y = 0; y < out->height; ++y) {
    out->pixels.insert(out->pixels.end(), rows[y], rows[y] + row_bytes);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

PngContents ReadPng(const std::filesystem::path& path) {
  PngContents contents;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  EXPECT_NE(file, nullptr) << path;
  if (file == nullptr) return contents;
  EXPECT_TRUE(ReadPngInto(file, &contents)) << path;
  std::fclose(file);
  return contents;
}

}  // namespace raw_testing

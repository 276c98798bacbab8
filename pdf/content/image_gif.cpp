// GIF through giflib, read record by record (never the whole file into giflib's own arrays): a
// canvas of the logical screen on which every image block is drawn in order at its position,
// clipped to the screen, its pixels taking their colours from the block's colour table or the
// global one. Indexes beyond the table are left unpainted. The canvas becomes 8-bit RGB.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "pdf/content/image_decoded.h"
#include "pdf/content/image_limits.h"

namespace veltrane::pdf {
namespace {

struct GifSource {
  std::string_view bytes;
  std::size_t at = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int size) {
  auto* source = static_cast<GifSource*>(gif->UserData);
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(size, 0)), source->bytes.size() - source->at);
  std::memcpy(out, source->bytes.data() + source->at, n);
  source->at += n;
  return static_cast<int>(n);
}

struct CloseGif {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

[[noreturn]] void Fail(const GifFileType* gif) {
  throw ImageDecodeError(std::string("a damaged GIF file: ") + (GifErrorString(gif->Error) ? GifErrorString(gif->Error) : "unreadable"));
}

void SkipExtension(GifFileType* gif) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) != GIF_OK) Fail(gif);
  while (block != nullptr)
    if (DGifGetExtensionNext(gif, &block) != GIF_OK) Fail(gif);
}

// The rows of an interlaced block in the order they are stored: the four passes.
std::vector<int> StoredRowOrder(int height, bool interlaced) {
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < height; y += kStep[pass]) order.push_back(y);
  return order;
}

void DrawBlock(GifFileType* gif, std::string& canvas) {
  const GifImageDesc& desc = gif->Image;
  if (desc.Width <= 0 || desc.Height <= 0) Fail(gif);
  CheckImageSize(static_cast<std::uint64_t>(desc.Width), static_cast<std::uint64_t>(desc.Height));
  const ColorMapObject* colours = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
  if (colours == nullptr || colours->Colors == nullptr) throw ImageDecodeError("a damaged GIF file: no colour table");
  const int screenW = gif->SWidth, screenH = gif->SHeight;
  std::vector<GifPixelType> line(static_cast<std::size_t>(desc.Width));
  for (int y : StoredRowOrder(desc.Height, desc.Interlace)) {
    if (DGifGetLine(gif, line.data(), desc.Width) != GIF_OK) Fail(gif);
    const long cy = static_cast<long>(desc.Top) + y;
    if (cy < 0 || cy >= screenH) continue;
    for (int x = 0; x < desc.Width; ++x) {
      const long cx = static_cast<long>(desc.Left) + x;
      if (cx < 0 || cx >= screenW || line[static_cast<std::size_t>(x)] >= colours->ColorCount) continue;
      const GifColorType& c = colours->Colors[line[static_cast<std::size_t>(x)]];
      char* pixel = canvas.data() + (static_cast<std::size_t>(cy) * static_cast<std::size_t>(screenW) + static_cast<std::size_t>(cx)) * 3;
      pixel[0] = static_cast<char>(c.Red), pixel[1] = static_cast<char>(c.Green), pixel[2] = static_cast<char>(c.Blue);
    }
  }
}

}  // namespace

DecodedImage DecodeGif(std::string_view bytes) {
  GifSource source;
  source.bytes = bytes;
  int error = 0;
  std::unique_ptr<GifFileType, CloseGif> gif(DGifOpen(&source, ReadFromMemory, &error));
  if (!gif) throw ImageDecodeError(std::string("a damaged GIF file: ") + (GifErrorString(error) ? GifErrorString(error) : "unreadable"));
  CheckImageSize(static_cast<std::uint64_t>(std::max(gif->SWidth, 0)), static_cast<std::uint64_t>(std::max(gif->SHeight, 0)));
  DecodedImage image;
  image.sourceKind = 2;
  image.width = gif->SWidth;
  image.height = gif->SHeight;
  image.compressAlways = true;
  // Parts no block covers stay white, the colour of the page under a watermark.
  std::string canvas(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3, '\xff');
  int blocks = 0;
  for (GifRecordType record = UNDEFINED_RECORD_TYPE; record != TERMINATE_RECORD_TYPE;) {
    if (DGifGetRecordType(gif.get(), &record) != GIF_OK) {
      if (blocks > 0) break;  // a file cut after its pictures still shows them
      Fail(gif.get());
    }
    if (record == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif.get()) != GIF_OK) Fail(gif.get());
      DrawBlock(gif.get(), canvas);
      ++blocks;
    } else if (record == EXTENSION_RECORD_TYPE) {
      SkipExtension(gif.get());
    }
  }
  if (blocks == 0) throw ImageDecodeError("a GIF file without pictures");
  image.strips.push_back({image.height, std::move(canvas)});
  return image;
}

}  // namespace veltrane::pdf

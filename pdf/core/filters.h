// Stream filters of the file layer: Flate (with the PNG and TIFF predictors), ASCII85, LZW and
// ASCIIHex. No filter raises: a damaged Flate stream gives its readable prefix, errors give empty
// data, and filters this layer does not handle (image codecs) pass the data through.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veltrane::pdf {

class TPDFStream;
class TPDFDictionary;

struct TPredictorParams {
  int Predictor = 1;  // 1 none, 2 TIFF, 10 and above PNG
  int Colors = 1;
  int BitsPerComponent = 8;
  int Columns = 1;
  int EarlyChange = 1;
};

// Reads the parameters from a decode-parameters dictionary (nullptr gives the defaults).
TPredictorParams ReadPredictorParams(const TPDFDictionary* parms);

std::string Inflate(std::string_view data);
std::string InflatePredicted(std::string_view data, const TPredictorParams& params);
std::string ApplyPredictor(std::string data, const TPredictorParams& params);
// zlib framing at the default level; empty input gives empty output.
std::string Deflate(std::string_view data);
std::string ASCII85Decode(std::string_view data);
std::string ASCIIHexDecode(std::string_view data);
std::string LZWDecode(std::string_view data, int earlyChange);

// The stream's stored bytes with its /Filter chain applied in order.
std::string DecodeStreamData(const TPDFStream& stream);

// Upper bound for the output of one filter; decoding stops there (a guard against
// decompression bombs). The default is 1 GiB; the fuzz targets lower it.
void SetDecodeLimit(std::size_t bytes);
std::size_t DecodeLimit();

}  // namespace veltrane::pdf

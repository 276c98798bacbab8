// TPDFEngine: document information, custom entries and the header version.
#include <array>
#include <string_view>

#include "pdf/content/engine.h"
#include "pdf/content/pdf_text.h"
#include "platform/code_page.h"

namespace veltrane::pdf {
namespace {

// The array is indexed by the information index. Slot 0 is empty because index 0 stands for the
// header version. CreationDate and ModDate (7 and 8) can be read here, but SetInformation stops at
// 6.
constexpr std::array<const char*, 9> kInfoKeys = {
    "",         "Author",  "Title",    "Subject",     "Keywords",
    "Creator",  "Producer", "CreationDate", "ModDate"};
// These are the only header versions that index 0 accepts; any other text returns 0 without an
// error code.
constexpr std::array<std::string_view, 6> kSettableVersions = {"1.0", "1.1", "1.2",
                                                               "1.3", "1.4", "1.5"};
// The keys are enclosed in slashes so that IsStandardKey matches whole names only: "Title" finds
// "/Title/", while "Titl" finds nothing.
constexpr std::string_view kStandardKeys = "/Author/Title/Subject/Keywords/Creator/Producer/";

// These codes go into lastError_ for the caller to read.
constexpr int kErrorEncrypted = 201;
constexpr int kErrorBadIndex = 202;

bool IsStandardKey(const std::string& key) {
  return kStandardKeys.find("/" + key + "/") != std::string_view::npos;
}

}  // namespace

std::string TPDFEngine::ToStoredText(const std::string& text) {
  // Text already in PDF Unicode form is stored unchanged; any other text goes through
  // InfoTextToStored.
  return IsPDFUnicode(text) ? text : InfoTextToStored(text);
}

std::string TPDFEngine::FromStoredText(const std::string& stored) {
  // Unicode entries are narrowed from UTF-16 to Windows-1252; the others are converted back by
  // InfoTextFromStored.
  if (IsPDFUnicode(stored)) return platform::Utf16ToWin1252(FromPDFUnicode(stored));
  return InfoTextFromStored(stored);
}

int TPDFEngine::StoreInfoEntry(const std::string& key, const std::string& text) {
  Doc().SetInfoEntry(key, text);
  // Success means the entry now holds exactly what was asked: the stored form, or nothing.
  TPDFObject* value = Doc().InfoDict()->GetValue(key, true);
  // Empty text counts as success only when the entry is gone afterwards.
  if (text.empty()) return value == nullptr ? 1 : 0;
  TPDFString* stored = value ? value->AsString() : nullptr;
  // A value that is not a string, or a string that differs from the stored form of `text`, counts
  // as failure.
  return stored && stored->Value == ToStoredText(text) ? 1 : 0;
}

int TPDFEngine::SetInformation(int index, const std::string& text) {
  // The error code is reset on every call, so a 0 return with lastError_ 0 means the version text
  // was rejected.
  lastError_ = 0;
  if (Doc().EncryptionMode() != 0) {
    lastError_ = kErrorEncrypted;
    return 0;
  }
  if (index < 0 || index > 6) {
    lastError_ = kErrorBadIndex;
    return 0;
  }
  if (index == 0) {
    for (std::string_view version : kSettableVersions) {
      if (text == version) {
        Doc().SetVersion(text);
        return 1;
      }
    }
    return 0;
  }
  return StoreInfoEntry(kInfoKeys[static_cast<size_t>(index)], text);
}

int TPDFEngine::SetInformationUtf8(int index, std::string_view text) {
  // Index 0 and negative indices go straight through, so a negative index still records
  // kErrorBadIndex.
  if (index < 1) return SetInformation(index, std::string(text));
  const std::string stored = pdf::ToPDFText(text);
  // The 8-bit entry point stores InfoTextToStored of its argument; hand it the text whose
  // stored form is exactly these PDFDocEncoding bytes.
  return SetInformation(index, IsPDFUnicode(stored) ? stored : InfoTextFromStored(stored));
}

// Index 0 gives the header version, 1 to 8 give the entries named in kInfoKeys, and anything else
// gives an empty string.
std::string TPDFEngine::GetInformation(int index) {
  if (index == 0) return Doc().Version();
  if (index < 1 || index > 8) return "";
  return Doc().GetInfoEntry(kInfoKeys[static_cast<size_t>(index)]);
}

std::string TPDFEngine::GetInformationUtf8(int index) {
  if (index < 1 || index > 8) return index == 0 ? Doc().Version() : "";
  const char* key = kInfoKeys[static_cast<size_t>(index)];
  // Encrypted documents are read through GetInfoEntry. All other documents read the raw value,
  // which may be a string or a stream, and convert it themselves.
  if (Doc().EncryptionMode() != 0) return platform::Win1252ToUtf8(Doc().GetInfoEntry(key));
  TPDFObject* value = Doc().InfoDict()->GetValue(key, true);
  std::string stored;
  if (TPDFString* s = value ? value->AsString() : nullptr) stored = s->Value;
  else if (TPDFStream* st = value ? value->AsStream() : nullptr) stored = st->Decoded();
  if (IsPDFUnicode(stored)) return platform::Utf16ToUtf8(FromPDFUnicode(stored));
  return platform::Win1252ToUtf8(InfoTextFromStored(stored));
}

int TPDFEngine::SetCustomInformation(const std::string& key, const std::string& value) {
  lastError_ = 0;
  // A standard key is rejected before the encryption check and without an error code, so such keys
  // have to go through SetInformation.
  if (key.empty() || IsStandardKey(key)) return 0;
  if (Doc().EncryptionMode() != 0) {
    lastError_ = kErrorEncrypted;
    return 0;
  }
  return StoreInfoEntry(key, value);
}

std::string TPDFEngine::GetCustomInformation(const std::string& key) {
  if (key.empty() || IsStandardKey(key)) return "";
  return Doc().GetInfoEntry(key);
}

std::string TPDFEngine::ToPDFUnicode(std::u16string_view text) { return pdf::ToPDFUnicode(text); }

}  // namespace veltrane::pdf

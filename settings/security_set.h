#pragma once
// Conversion, print, page-setup, start-up and hot-directory options.

#include "settings/base_settings.h"

namespace veltrane::settings {

class TSecuritySet : public TBaseSettings {
 public:
  TSecuritySet();
  ~TSecuritySet() override { SaveOnDestroy(); }
  const std::vector<PropertyInfo>& Properties() const override;

  bool hDeleteSourceAfter = false;  // hot directory: delete the source after a good conversion
  bool cmisBackup = true;
  std::string hloadpdfpath;         // folder last used to add documents
  uint16_t cmbackupop = 1;
  std::string cmbackuppath;
  std::string hSaveallpdfpath;      // output folder last chosen; folder of the merged output
  int32_t hJpegQ = 60;
  std::string hAppPath;
  int32_t hResampleWidth = 500;
  int32_t hResampleHeight = 380;
  int32_t hBookmarkLevel = 3;       // headings of outline level < hBookmarkLevel + 2 are collected
  bool hBookmarkEanbled = false;
  int32_t hTimeout = 60;            // seconds to wait for the virtual printer
  bool usehotdir = false;
  std::string hdIndir;
  std::string hdoutDir;
  std::string hdlogfile;
  bool hdincludesub = false;
  int32_t hGutterPostion = 0;
  int32_t hOrientation = 1;
  int32_t hMulitplepages = 0;
  int32_t hPrintFrom = 1;
  int32_t hPrintTo = 1;
  int32_t hPapersize = 7;
  int32_t hFirstpage = 0;
  int32_t hOtherpage = 0;
  int32_t hSectionstart = 0;
  int32_t hVerticalalignment = 0;
  bool hPagerange = false;
  bool hSuppressendnotes = false;
  bool hDifferentoddandeven = false;
  bool hDifferentfirstpage = false;
  bool hifPagerange = false;
  int32_t hmargtop = 0;
  int32_t hmargleft = 0;
  int32_t hmargright = 0;
  int32_t hmargbottom = 0;
  int32_t hGutter = 0;
  int32_t hPaperwidth = 595;
  int32_t hPaperHeight = 842;
  int32_t hHeader = 0;
  int32_t hFooter = 0;
  int32_t hPrint = 0;               // 0 all pages in range, 1 odd only, 2 even only
  int32_t hAutoRuntype = 0;         // 0 wizard, 1 batch mode, 2 hot-directory mode started
  bool hAutoRun = false;            // start at logon
  bool hCompactOutput = false;      // save the output with object streams (smaller, PDF 1.5 up)
};

}  // namespace veltrane::settings

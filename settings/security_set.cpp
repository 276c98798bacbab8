/*
 * Lists TSecuritySet's fields for TBaseSettings: Properties returns one static table, built on
 * first use, holding the base properties followed by a name and member pointer for each field, in
 * declaration order.
 */
#include "settings/security_set.h"

namespace veltrane::settings {

// Defaulted; unlike TMergeSetting's constructor it calls no Exclude.
TSecuritySet::TSecuritySet() = default;

const std::vector<PropertyInfo>& TSecuritySet::Properties() const {
  using C = TSecuritySet;
  // Initialised once by the lambda, even with concurrent first callers, and shared by every
  // TSecuritySet.
  static const std::vector<PropertyInfo> table = [] {
    // Starting from the vector BaseProperties returns keeps the base entries ahead of this class's
    // fields.
    auto t = BaseProperties();
    // Each quoted name matches its member's identifier letter for letter. cmisBackup and
    // cmbackuppath appear under the same names in TpdfWatermarkSettings, so keep both spellings in
    // step when changing one.
    t.insert(t.end(), {
        Prop("hDeleteSourceAfter", &C::hDeleteSourceAfter),
        Prop("cmisBackup", &C::cmisBackup),
        Prop("hloadpdfpath", &C::hloadpdfpath),
        Prop("cmbackupop", &C::cmbackupop),
        Prop("cmbackuppath", &C::cmbackuppath),
        Prop("hSaveallpdfpath", &C::hSaveallpdfpath),
        Prop("hJpegQ", &C::hJpegQ),
        Prop("hAppPath", &C::hAppPath),
        Prop("hResampleWidth", &C::hResampleWidth),
        Prop("hResampleHeight", &C::hResampleHeight),
        Prop("hBookmarkLevel", &C::hBookmarkLevel),
        Prop("hBookmarkEanbled", &C::hBookmarkEanbled),
        Prop("hTimeout", &C::hTimeout),
        Prop("usehotdir", &C::usehotdir),
        Prop("hdIndir", &C::hdIndir),
        Prop("hdoutDir", &C::hdoutDir),
        Prop("hdlogfile", &C::hdlogfile),
        Prop("hdincludesub", &C::hdincludesub),
        Prop("hGutterPostion", &C::hGutterPostion),
        Prop("hOrientation", &C::hOrientation),
        Prop("hMulitplepages", &C::hMulitplepages),
        Prop("hPrintFrom", &C::hPrintFrom),
        Prop("hPrintTo", &C::hPrintTo),
        Prop("hPapersize", &C::hPapersize),
        Prop("hFirstpage", &C::hFirstpage),
        Prop("hOtherpage", &C::hOtherpage),
        Prop("hSectionstart", &C::hSectionstart),
        Prop("hVerticalalignment", &C::hVerticalalignment),
        Prop("hPagerange", &C::hPagerange),
        Prop("hSuppressendnotes", &C::hSuppressendnotes),
        Prop("hDifferentoddandeven", &C::hDifferentoddandeven),
        Prop("hDifferentfirstpage", &C::hDifferentfirstpage),
        Prop("hifPagerange", &C::hifPagerange),
        Prop("hmargtop", &C::hmargtop),
        Prop("hmargleft", &C::hmargleft),
        Prop("hmargright", &C::hmargright),
        Prop("hmargbottom", &C::hmargbottom),
        Prop("hGutter", &C::hGutter),
        Prop("hPaperwidth", &C::hPaperwidth),
        Prop("hPaperHeight", &C::hPaperHeight),
        Prop("hHeader", &C::hHeader),
        Prop("hFooter", &C::hFooter),
        Prop("hPrint", &C::hPrint),
        Prop("hAutoRuntype", &C::hAutoRuntype),
        Prop("hAutoRun", &C::hAutoRun),
        Prop("hCompactOutput", &C::hCompactOutput),
    });
    // The finished vector initialises the static; it is not modified afterwards.
    return t;
  }();
  // A reference to the static, valid for the rest of the program.
  return table;
}

}  // namespace veltrane::settings

// TPDFSecurity in the registry group kSecurityKey; passwords pass through the text codec.
#include "platform/registry.h"
#include "postprocess/security.h"
#include "settings/text_codec.h"

namespace veltrane::postprocess {

bool TPDFSecurity::LoadFromRegistry() {
  platform::Registry registry(platform::Hive::CurrentUser);
  if (!registry.OpenKeyReadOnly(kSecurityKey)) return false;
  // Reading stops at the first missing value; the later members keep what they had.
  auto flag = [&](const char* name, auto apply) {
    auto value = registry.ReadDWord(name);
    if (value) apply(*value != 0);
    return value.has_value();
  };
  auto number = [&](const char* name, int& member) {
    auto value = registry.ReadDWord(name);
    if (value) member = static_cast<int>(*value);
    return value.has_value();
  };
  auto password = [&](const char* name, std::string& member, bool& unreadable) {
    auto value = registry.ReadString(name);
    if (!value) return false;
    // A value that does not decode stays marked: Apply must not protect with an empty password.
    auto plain = settings::TryDecodeText(*value);
    unreadable = !plain;
    member = plain.value_or(std::string());
    return true;
  };
  const bool complete = flag("Security", [this](bool v) { SecurityOn = v; }) &&
         flag("OpenDocument", [this](bool v) { OpenPasswordOn = v; }) &&
         password("OpenPassword", OpenPassword, openPasswordUnreadable_) &&
         flag("Permission", [this](bool v) { PermissionsOn = v; }) &&
         password("PermissionPassword", PermissionsPassword, permissionsPasswordUnreadable_) && number("PrintAllow", PrintAllow) &&
         number("ChangesAllow", ChangeRights) &&
         flag("CopyContent", [this](bool v) { SetCopyContent(v); });
  // Added after the others: settings stored without it keep level 2 and still count as whole.
  if (complete) number("EncryptionLevel", EncryptionLevel);
  return complete;
}

bool TPDFSecurity::SaveToRegistry() const {
  platform::Registry registry(platform::Hive::CurrentUser);
  if (!registry.OpenKey(kSecurityKey, true)) return false;
  return registry.WriteDWord("Security", SecurityOn) &&
         registry.WriteDWord("OpenDocument", OpenPasswordOn) &&
         registry.WriteString("OpenPassword", settings::EncodeText(OpenPassword)) &&
         registry.WriteDWord("Permission", PermissionsOn) &&
         registry.WriteString("PermissionPassword", settings::EncodeText(PermissionsPassword)) &&
         registry.WriteDWord("PrintAllow", static_cast<uint32_t>(PrintAllow)) &&
         registry.WriteDWord("ChangesAllow", static_cast<uint32_t>(ChangeRights)) &&
         registry.WriteDWord("CopyContent", copyContent_) &&
         registry.WriteDWord("EncryptionLevel", static_cast<uint32_t>(EncryptionLevel));
}

}  // namespace veltrane::postprocess
